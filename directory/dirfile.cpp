#include "directory/dirfile.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/errors.h"
#include "ui/beeps.h"

namespace korva {

Field BlankField() {
  Field f;
  f.fill(' ');
  return f;
}

void SetField(Field& field, const std::string& text) {
  field.fill(' ');
  std::copy_n(text.begin(), std::min<size_t>(text.size(), kFieldSize), field.begin());
}

std::string FieldText(const Field& field) {
  return std::string(FieldView(field));
}

std::string FieldBytes(const Field& field) {
  return std::string(field.begin(), field.end());
}

std::string_view FieldView(const Field& field) {
  // Eight bytes at a time from the end: whole words of blanks are passed at
  // once, and in the last word that is not, the blanks after its last other
  // byte are counted.
  static_assert(kFieldSize % 8 == 0);
  constexpr uint64_t kBlanks = 0x2020202020202020u;
  for (size_t end = kFieldSize; end > 0; end -= 8) {
    uint64_t word;
    std::memcpy(&word, field.data() + end - 8, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const uint64_t others = word ^ kBlanks;  // the last byte in memory is the highest
    if (others != 0) return std::string_view(field.data(), end - __builtin_clzll(others) / 8);
  }
  return std::string_view(field.data(), 0);
}

static_assert(sizeof(DirEntry) == kRecordSize && offsetof(DirEntry, Note) == 5 * kFieldSize &&
              offsetof(DirEntry, Reserved) == 6 * kFieldSize);
static_assert(std::is_trivially_default_constructible_v<DirEntry>);

DirEntry DecodeEntry(const Record& record) {
  DirEntry e;
  DecodeEntryInto(record.data(), e);
  return e;
}

void DecodeEntryInto(const uint8_t* record, DirEntry& e) {
  Field* fields[] = {&e.Name, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone, &e.Note};
  for (int i = 0; i < 6; ++i) std::memcpy(fields[i]->data(), record + i * kFieldSize, kFieldSize);
  e.Reserved = static_cast<int16_t>(record[192] | (record[193] << 8));
}

Record EncodeEntry(const DirEntry& e) {
  Record record{};
  const Field* fields[] = {&e.Name, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone, &e.Note};
  for (int i = 0; i < 6; ++i)
    std::memcpy(record.data() + i * kFieldSize, fields[i]->data(), kFieldSize);
  const uint16_t reserved = static_cast<uint16_t>(e.Reserved);
  record[192] = static_cast<uint8_t>(reserved & 0xFF);
  record[193] = static_cast<uint8_t>(reserved >> 8);
  return record;
}

EntryArray::EntryArray(EntryArray&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

EntryArray& EntryArray::operator=(EntryArray&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) FreeLarge(data_, capacity_ * sizeof(DirEntry));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

EntryArray::~EntryArray() {
  if (data_ != nullptr) FreeLarge(data_, capacity_ * sizeof(DirEntry));
}

void EntryArray::reserve(size_t room) {
  if (room <= capacity_) return;
  // Small pages: the entries are mostly a file's records seen in place, and a
  // huge page would make the first touch of a block that the view then
  // replaces clear 2 MB.
  auto* grown = static_cast<DirEntry*>(AllocateLarge(room * sizeof(DirEntry), false));
  if (size_ > 0) std::memcpy(grown, data_, size_ * sizeof(DirEntry));
  if (data_ != nullptr) FreeLarge(data_, capacity_ * sizeof(DirEntry));
  data_ = grown;
  capacity_ = room;
}

void EntryArray::resize(size_t count) {
  if (count > capacity_) reserve(std::max(count, capacity_ * 2));
  size_ = count;
}

void EntryArray::resize(size_t count, const DirEntry& value) {
  const DirEntry fill = value;  // value may be an element, moved by the growth
  const size_t from = size_;
  resize(count);
  for (size_t k = from; k < count; ++k) data_[k] = fill;
}

void EntryArray::assign(size_t count, const DirEntry& value) {
  const DirEntry fill = value;
  clear();
  resize(count, fill);
}

void EntryArray::push_back(const DirEntry& entry) {
  resize(size_ + 1, entry);
}

bool EntryArray::ViewRecords(const HostFile& file, size_t count) {
  size_ = 0;
  if (!kEntriesAreRecords || count > capacity_ || data_ == nullptr) return false;
  // A file that no longer holds them all is read instead, so that the records
  // it lost are found and reported.
  int64_t length = 0;
  if (file.Length(length) != 0 || length < static_cast<int64_t>(count * kRecordSize)) return false;
  if (!ViewFileInBlock(data_, capacity_ * sizeof(DirEntry), file, count * kRecordSize)) {
    return false;
  }
  size_ = count;
  return true;
}

}  // namespace korva

namespace korva {

bool HoldsIdentification(const Record& header) {
  static constexpr char kId[] = "KORVA6";
  const auto begin = header.begin(), end = header.begin() + kFieldSize;
  return std::search(begin, end, kId, kId + 6) != end;
}

Record NewHeaderRecord() {
  Record header;
  header.fill(' ');
  const char* texts[] = {kIdText, kIdLine2, kIdLine3};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(header.data() + i * kFieldSize, texts[i], std::strlen(texts[i]));
  }
  return header;
}

DirEntry BlankEntry() {
  DirEntry e;
  for (Field* f : {&e.Name, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone, &e.Note}) f->fill(' ');
  e.Reserved = 0;
  return e;
}

namespace {

// Opens the file for writing (for reading only when the user may not write
// it: writing it later fails) and takes its lock, into `opened`.
int OpenLocked(Ui& ui, const std::string& fileName, HostFile& opened, bool& browseOnly) {
  int e = OpenFile(ui.os, fileName, FileMode::Random, opened);
  if (e == err::PermissionDenied) e = OpenFile(ui.os, fileName, FileMode::Read, opened);
  // Held for as long as the file is open here, so that two programs never
  // both write it and lose each other's saves.
  if (e == 0) browseOnly = opened.TryLock() == err::FileAlreadyOpen;
  return e;
}

// Makes `fileName` the open file: the one open already when the name still
// stands for it (its lock taken now if another program held it before), or
// the file the name stands for now, locked before the old one is let go.
int TakeFile(Ui& ui, DirectoryState& dir, const std::string& fileName) {
  std::string host;
  if (int e = MapName(ui.os, fileName, host)) return e;
  if (dir.file.IsNamedBy(host)) {
    if (dir.BrowseOnly) dir.BrowseOnly = dir.file.TryLock() == err::FileAlreadyOpen;
    return 0;
  }
  HostFile opened;
  bool browseOnly = false;
  if (int e = OpenLocked(ui, fileName, opened, browseOnly)) return e;
  dir.file = std::move(opened);
  dir.BrowseOnly = browseOnly;
  return 0;
}

}  // namespace

int16_t OpenDirectoryFile(Ui& ui, DirectoryState& dir, const std::string& fileName) {
  int e = FileExists(ui.os, fileName) ? TakeFile(ui, dir, fileName) : err::FileNotFound;
  dir.RecordBuffer.fill(0);
  size_t got = 0;
  int64_t length = 0;
  if (e == 0) e = dir.file.ReadAt(0, dir.RecordBuffer.data(), kRecordSize, got);
  if (e == 0) e = dir.file.Length(length);
  if (e != 0) {
    dir.file.Close();
    if (e != err::FileNotFound) Trap(ui, e);
    return static_cast<int16_t>(e);
  }
  dir.FileName = fileName;
  dir.FileLength = length;
  const int64_t records = length / kRecordSize;
  dir.FileRecords = static_cast<int32_t>(std::min<int64_t>(records, INT32_MAX));
  dir.RecordCount = static_cast<int16_t>(std::min<int64_t>(records, kMaxRecordCount));
  if (dir.RecordCount < 1 || !HoldsIdentification(dir.RecordBuffer)) return err::NotDirectoryFile;
  return 0;
}

int16_t CreateDirectoryFile(Ui& ui, DirectoryState& dir, const std::string& pathAndName) {
  dir.file.Close();
  int e = OpenFile(ui.os, pathAndName + ".DIR", FileMode::Random, dir.file);
  if (e != 0) {
    Trap(ui, e);
    return static_cast<int16_t>(e);
  }
  dir.BrowseOnly = dir.file.TryLock() == err::FileAlreadyOpen;
  dir.FileName = pathAndName + ".DIR";
  dir.FileLength = 0;
  dir.file.Length(dir.FileLength);  // 0 when unknown: the next write then finds it changed
  dir.RecordBuffer = NewHeaderRecord();
  if (WriteRecord(ui, dir, 1)) return 0;
  // A file the disk could not take the header of is not left behind empty:
  // under its name every later open would find no directory file, and the
  // name could not be created again.
  int64_t length = -1;
  std::string host;
  if (dir.FileLength == 0 && dir.file.Length(length) == 0 && length == 0 &&
      MapName(ui.os, dir.FileName, host) == 0 && dir.file.IsNamedBy(host)) {
    RemoveFile(ui.os, dir.FileName);
  }
  dir.file.Close();
  return ui.trap.ErrCode;
}

bool ReadRecord(Ui& ui, DirectoryState& dir, int recNo) {
  dir.RecordBuffer.fill(' ');
  size_t got = 0;
  int e =
      dir.file.ReadAt(int64_t{recNo - 1} * kRecordSize, dir.RecordBuffer.data(), kRecordSize, got);
  if (e == 0 && got < kRecordSize) e = err::InputPastEnd;
  if (e != 0) {
    dir.RecordBuffer.fill(' ');
    Trap(ui, e);
    return false;
  }
  return true;
}

bool WriteRecord(Ui& ui, DirectoryState& dir, int recNo) {
  const int64_t at = int64_t{recNo - 1} * kRecordSize;
  // A full disk takes part of a record: the file is cut back, so that its
  // length stays a whole number of records.
  int e = dir.file.WriteOrUndo(at, dir.RecordBuffer.data(), kRecordSize, false);
  if (e != 0) {
    Trap(ui, e);
    return false;
  }
  dir.FileLength = std::max(dir.FileLength, at + kRecordSize);
  return true;
}

bool FileUnchanged(Ui& ui, DirectoryState& dir) {
  std::string host;
  int64_t length = -1;
  const bool same = MapName(ui.os, dir.FileName, host) == 0 && dir.file.IsNamedBy(host) &&
                    dir.file.Length(length) == 0 && length == dir.FileLength;
  if (!same) {
    dir.ChangedBehind = true;
    ErrorBeep(ui);
  }
  return same;
}

}  // namespace korva
