#include "tools/korvadir/dirtool.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "tools/korvadir/csvformat.h"
#include "tools/korvadir/vcard.h"

namespace korva {

namespace {

std::string Failed(const std::string& path, int number) {
  return path + ": " + ErrorDescription(number);
}

// vCards when the first line that is not blank begins one, CSV otherwise.
InputFormat DetectedFormat(LineReader& lines) {
  std::string_view line;
  while (lines.Next(line)) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    lines.Unread();
    return BeginsCard(line) ? InputFormat::Vcard : InputFormat::Csv;
  }
  return InputFormat::Csv;
}

std::string Entries(int64_t n) {
  return std::to_string(n) + (n == 1 ? " entry" : " entries");
}

std::string LimitMessage(const std::string& path, int64_t records, int adding) {
  const std::string limit = " the " + std::to_string(kMaxRecordCount) +
                            " records (the header and " + Entries(kMaxRecordCount - 1) +
                            ") a directory file can hold";
  if (records <= 1) return Entries(adding) + " would pass" + limit;
  return path + " holds " + Entries(records - 1) + "; " + std::to_string(adding) +
         " more would pass" + limit;
}

// The records an import adds, after the room kept for a new file's header.
std::string_view NewRecords(const ImportedEntries& add) {
  return std::string_view(add.records).substr(std::min<size_t>(add.records.size(), kRecordSize));
}

// Appends the records at the end of the file's whole records, over any
// partial record there (as the program adds an entry), and flushes them. A
// write that fails, or stops part-way, puts the file back as it was, so no
// entry of this import stays behind.
int AppendRecords(const HostFile& file, int64_t length, std::string_view records) {
  const int64_t end = length / kRecordSize * kRecordSize;
  return file.WriteOrUndo(end, records.data(), records.size(), true);
}

// Times a file is opened and locked again while another program keeps
// putting files of its own in its place, before the import gives up.
constexpr int kLockAttempts = 5;

// Opens the existing file the path names and takes its lock. The lock is the
// file's, not the name's: when another program has put a file of its own in
// its place meanwhile, that one is opened again, so that the records land in
// the file the name stands for. FileNotFound when there is none.
int LockNamedFile(const std::string& path, HostFile& file, const ImportHooks& hooks,
                  std::string& failure) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    int e = file.OpenHost(path, FileMode::Update);
    if (e == err::FileNotFound) return e;
    if (e == 0) {
      file.SetWriteStop(hooks.stop);
      if (hooks.beforeLock) hooks.beforeLock();
      e = file.TryLock();
    }
    if (e != 0) {
      failure = e == err::FileAlreadyOpen
                    ? path +
                          " is in use by another program (a KORVA that has it open, or another "
                          "korvadir); close it there, or try again when it is done"
                    : Failed(path, e);
      return e;
    }
    if (file.IsNamedBy(path)) return 0;
  }
  failure = path + " keeps being replaced by another program; nothing was imported";
  return err::FileAlreadyOpen;
}

bool AppendToExisting(const std::string& path, HostFile& file, const ImportedEntries& add,
                      ImportReport& report, std::string& failure) {
  int64_t length = 0;
  Record header{};
  size_t got = 0;
  int e = file.Length(length);
  if (e == 0) e = file.ReadAt(0, header.data(), header.size(), got);
  if (e != 0) {
    failure = Failed(path, e);
    return false;
  }
  if (got < header.size() || !HoldsIdentification(header)) {
    failure = path + " is not a KORVA directory file";
    return false;
  }
  const int64_t records = length / kRecordSize;
  if (records + add.offered > kMaxRecordCount) {
    failure = LimitMessage(path, records, add.offered);
    return false;
  }
  if ((e = AppendRecords(file, length, NewRecords(add))) != 0) {
    failure = Failed(path, e);
    return false;
  }
  report.added = add.count;
  report.entries = static_cast<int>(records - 1) + report.added;
  return true;
}

bool CreateWithEntries(const std::string& path, ImportedEntries& add, WriteStop* stop,
                       ImportReport& report, std::string& failure) {
  if (1 + add.offered > kMaxRecordCount) {
    failure = LimitMessage(path, 1, add.offered);
    return false;
  }
  const Record header = NewHeaderRecord();
  add.records.resize(std::max<size_t>(add.records.size(), kRecordSize));
  add.records.replace(0, kRecordSize, reinterpret_cast<const char*>(header.data()), kRecordSize);
  if (int e = CreateWholeFile(path, add.records, stop)) {
    // The file itself is missing, as it should be: the folder it goes in is.
    failure =
        e == err::FileNotFound ? "the folder of " + path + " does not exist" : Failed(path, e);
    return false;
  }
  report.created = true;
  report.added = report.entries = add.count;
  return true;
}

// Any result but "not found" counts as existing, so a file that is there but cannot be opened
// keeps its name and gets its own error later.
bool Exists(const std::string& path) {
  HostFile probe;
  return probe.OpenHost(path, FileMode::Read) != err::FileNotFound;
}

}  // namespace

// Adds ".DIR" to a bare name with no such file: "work/HOME" becomes "work/HOME.DIR". Only the last
// part is searched for a dot, so "a.b/HOME" gets the ending too, while "work/" stays as it is.
std::string DirectoryPath(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (Exists(name) || last.find('.') != std::string::npos || last.empty()) return name;
  return name + ".DIR";
}

bool ReadDirectoryInParts(const std::string& path,
                          const std::function<bool(const std::vector<DirEntry>&)>& take,
                          std::string& failure) {
  constexpr size_t kPart = 4096;  // entries read at a time
  HostFile file;
  std::string bytes(kPart * kRecordSize, '\0');
  size_t got = 0;
  int e = file.OpenHost(path, FileMode::Read);
  if (e == 0) e = file.ReadAt(0, bytes.data(), kRecordSize, got);
  if (e != 0) {
    failure = Failed(path, e);
    return false;
  }
  Record header;
  std::memcpy(header.data(), bytes.data(), std::min<size_t>(got, kRecordSize));
  if (got < header.size() || !HoldsIdentification(header)) {
    failure = path + " is not a KORVA directory file";
    return false;
  }
  std::vector<DirEntry> entries;
  for (int64_t offset = kRecordSize;; offset += static_cast<int64_t>(got)) {
    if ((e = file.ReadAt(offset, bytes.data(), bytes.size(), got)) != 0) {
      failure = Failed(path, e);
      return false;
    }
    entries.resize(got / kRecordSize);  // a partial record at the end is no entry
    for (size_t i = 0; i < entries.size(); ++i) {
      DecodeEntryInto(reinterpret_cast<const uint8_t*>(bytes.data()) + i * kRecordSize, entries[i]);
    }
    if (!entries.empty() && !take(entries)) return true;
    if (got < bytes.size()) return true;
  }
}

bool ReadDirectory(const std::string& path, std::vector<DirEntry>& entries, std::string& failure) {
  entries.clear();
  return ReadDirectoryInParts(
      path,
      [&](const std::vector<DirEntry>& part) {
        entries.insert(entries.end(), part.begin(), part.end());
        return true;
      },
      failure);
}

bool ReadContacts(InputSource& input, InputFormat format, const std::string& label,
                  ImportedEntries& imported, std::string& failure) {
  LineReader lines(input);
  Charsets charsets;
  if (format == InputFormat::Detect) format = DetectedFormat(lines);
  imported.cards = format == InputFormat::Vcard;
  const ContactSink take = [&](Contact& c) { AddImported(imported, c); };
  InputError error;
  const bool ok = imported.cards
                      ? ReadVcards(lines, charsets, take, error)
                      : ReadCsv(lines, charsets, take, imported.notes.linesBeforeHeader, error);
  const std::string name = !label.empty() ? label : imported.cards ? "vCard input" : "CSV input";
  if (lines.Failed()) {
    failure = name + " could not be read";
    return false;
  }
  if (!ok) failure = name + ", line " + std::to_string(error.line) + ": " + error.message;
  return ok;
}

bool StoreImported(const std::string& path, ImportedEntries& imported, ImportReport& report,
                   std::string& failure, const ImportHooks& hooks) {
  report.warnings = WarningLines(imported);
  HostFile file;
  const int e = LockNamedFile(path, file, hooks, failure);
  if (e == err::FileNotFound) return CreateWithEntries(path, imported, hooks.stop, report, failure);
  if (e != 0) return false;
  return AppendToExisting(path, file, imported, report, failure);
}

bool ImportContacts(const std::string& path, InputSource& input, InputFormat format,
                    ImportReport& report, std::string& failure, const ImportHooks& hooks) {
  report = ImportReport{};
  ImportedEntries imported;
  return ReadContacts(input, format, "", imported, failure) &&
         StoreImported(path, imported, report, failure, hooks);
}

bool ImportContacts(const std::string& path, std::string_view input, InputFormat format,
                    ImportReport& report, std::string& failure, const ImportHooks& hooks) {
  TextSource source(input);
  return ImportContacts(path, source, format, report, failure, hooks);
}

std::string NothingImported(const std::string& path) {
  return "nothing was imported; " + path + (Exists(path) ? " is as it was" : " was not made");
}

}  // namespace korva
