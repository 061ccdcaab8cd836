// Directory files: fixed 194-byte records, record 1 the header that identifies
// the file, every further record one entry. The open directory lives in
// `DirectoryState`.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/programsearch.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "ui/ui.h"

namespace korva {

constexpr int kRecordSize = 194;
constexpr int kFieldSize = 32;
constexpr int kMaxRecordCount = 32767;  // RecordCount is a 16-bit count

// A text field: 32 bytes, left-aligned, padded with blanks.
using Field = std::array<char, kFieldSize>;
using Record = std::array<uint8_t, kRecordSize>;

// Laid out in memory as the record is on disk (on a little-endian host), so a
// block of records is read straight into an array of entries. `DirEntry e;`
// leaves it unset, as for any plain record: BlankEntry() gives a new one.
struct DirEntry {
  Field Name, Addr1, Addr2, Addr3, Phone, Note;
  int16_t Reserved;  // kept as found; a new entry stores 0
};

// The entries in memory: an array like a vector (its room reserved at once,
// growing by a copy), whose elements made without a value are left unset
// until filled, and which can take a file's records where they lie instead of
// reading them (ViewRecords).
class EntryArray {
 public:
  EntryArray() = default;
  EntryArray(const EntryArray&) = delete;
  EntryArray& operator=(const EntryArray&) = delete;
  EntryArray(EntryArray&& other) noexcept;
  EntryArray& operator=(EntryArray&& other) noexcept;
  ~EntryArray();

  size_t size() const { return size_; }
  DirEntry* data() { return data_; }
  const DirEntry* data() const { return data_; }
  DirEntry& operator[](size_t k) { return data_[k]; }
  const DirEntry& operator[](size_t k) const { return data_[k]; }

  void clear() { size_ = 0; }
  void reserve(size_t room);
  // New elements are left unset.
  void resize(size_t count);
  void resize(size_t count, const DirEntry& value);
  void assign(size_t count, const DirEntry& value);
  void push_back(const DirEntry& entry);

  // Makes the array the file's first `count` records, taken where they lie
  // (see ViewFileInBlock): nothing is read until an entry is looked at, and an
  // entry written here is copied, never written to the file. Only for an
  // array with room for them; false when the records cannot be taken so, the
  // array then empty, its room kept.
  bool ViewRecords(const HostFile& file, size_t count);

 private:
  DirEntry* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

struct IndexEntry {
  Field Key;          // the entry's Name as stored
  int16_t RecNo = 0;  // its record number, entry index + 1
};
using IndexArray = std::vector<IndexEntry, LargeArrayAllocator<IndexEntry>>;

// The clipboard and stack of deleted entries: slots 1..DeletedCount, slot 0 the
// work slot a restore is edited from.
struct DeletedStack {
  std::array<DirEntry, 11> slots{};
  int16_t DeletedCount = 0;
};

// An entry the editor could not save because another program had changed the
// directory file; it is offered again once the file has been read anew.
struct UnsavedEntry {
  bool held = false;
  int16_t entry = 0;  // the entry it was to replace; 0 for a new one
  DirEntry typed{};   // what the user typed
  DirEntry before{};  // that entry as it was when the user began
};

// What the selected number is when it is no entry of the directory.
constexpr int16_t kSelectedTypedNumber = -1;  // typed at the keyboard, or kept from a deleted entry
constexpr int16_t kSelectedNewEntry = -2;     // the entry being typed in, blank at first
constexpr int16_t kSelectedRestoredEntry = -3;  // the deleted entry being restored

struct DirectoryState {
  // Open from validation until replaced by another file: a rewrite puts its
  // new file in its place, and a reload of the same file keeps it, lock and all.
  HostFile file;
  Record RecordBuffer{};    // every record is read and written through it
  int16_t RecordCount = 0;  // records in the file, header included
  int16_t SizeLimit = 501;  // the largest RecordCount held, header included
  // Numbered from 1, element 0 unused: Entries[k] is file record k + 1.
  EntryArray Entries;
  // The list of names shows element r's Key (see DisplayNames).
  IndexArray SortIndex;
  // The entry of the selected number (1 and up), 0 for none, or one of the
  // kSelected... values below.
  int16_t SelectedEntry = 0;
  // Records of the file beyond RecordCount that the 16-bit count cannot hold.
  int32_t FileRecords = 0;
  // Entries whose record could not be read; they are held blank.
  int32_t UnreadableRecords = 0;
  // Another program (a second KORVA, an import) holds the file's lock: it is
  // shown for browsing, and nothing in it is changed from here.
  bool BrowseOnly = false;
  // The file as this program last read or wrote it: its name (with ".DIR") and
  // length. Nothing is written while the name stands for another file or the
  // length differs: another program has changed the file, and it is read again.
  std::string FileName;
  int64_t FileLength = 0;
  // A change was not written for that reason: the next screen says so.
  bool ChangedBehind = false;
  UnsavedEntry Unsaved;
};

Field BlankField();
// Stores a text: padded with blanks, or its first 32 characters.
void SetField(Field& field, const std::string& text);
// The field's text without its trailing blanks.
std::string FieldText(const Field& field);
// The same text as a view of the field.
std::string_view FieldView(const Field& field);
// All 32 bytes, the trailing blanks kept (a printed column keeps its width).
std::string FieldBytes(const Field& field);

DirEntry DecodeEntry(const Record& record);
// The same from kRecordSize bytes where they lie, into an entry in place.
void DecodeEntryInto(const uint8_t* record, DirEntry& entry);
// True when a record's bytes are an entry's memory as they stand, so that
// records may be read straight into entries.
constexpr bool kEntriesAreRecords = std::endian::native == std::endian::little;
Record EncodeEntry(const DirEntry& entry);
DirEntry BlankEntry();

// True when a first record identifies a directory file: "KORVA6" anywhere in
// its first field.
bool HoldsIdentification(const Record& header);
// The first record of a new directory file.
Record NewHeaderRecord();

// FileExists, shared with the launcher, is in base/programsearch.h.

// Opens and validates a directory file (the full name with ".DIR"). Returns 0
// with the file open, record 1 in RecordBuffer and RecordCount set; otherwise
// an error number, err::NotDirectoryFile for a file that is not one. The open
// file holds the lock that keeps other programs from writing it; when another
// program holds that lock, the file opens with BrowseOnly set. The file open
// already is kept when the name still stands for it, so its lock is never let
// go; a new file is locked before the old one is closed.
int16_t OpenDirectoryFile(Ui& ui, DirectoryState& dir, const std::string& fileName);

// Creates `pathAndName` + ".DIR" with its header record and leaves it open.
// Returns 0 or an error number.
int16_t CreateDirectoryFile(Ui& ui, DirectoryState& dir, const std::string& pathAndName);

// Reads file record `recNo` into RecordBuffer (blank when it cannot be read)
// and writes RecordBuffer as record `recNo`; a write that fails part-way
// leaves the file as it was. Failures go through the error trap; they return
// false.
bool ReadRecord(Ui& ui, DirectoryState& dir, int recNo);
bool WriteRecord(Ui& ui, DirectoryState& dir, int recNo);

// True when no other program has changed the open file since this one last
// read or wrote it: its name still stands for it, and it has the length this
// program left it with. Otherwise sets ChangedBehind and sounds the error tone.
bool FileUnchanged(Ui& ui, DirectoryState& dir);

// What the message line says when a change was not written for that reason.
constexpr const char* kChangedBehindMessage =
    "Another program changed the directory file: it has been read again";

// The header's identification texts.
constexpr const char* kIdText = "KORVA60 DIRECTORY";
constexpr const char* kIdLine2 = "For ID purposes only";
constexpr const char* kIdLine3 = "Do not change or delete";

}  // namespace korva
