#include "tools/korvadir/dirtool.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "tools/korvadir/csvformat.h"
#include "tools/korvadir/entries.h"
#include "tools/korvadir/vcard.h"

namespace korva {

namespace {

std::string Failed(const std::string& path, int number) {
  return path + ": " + ErrorDescription(number);
}

bool ReadWhole(const HostFile& file, std::string& bytes, int& e) {
  int64_t length = 0;
  if ((e = file.Length(length)) != 0) return false;
  bytes.resize(static_cast<size_t>(length));
  size_t got = 0;
  if ((e = file.ReadAt(0, bytes.data(), bytes.size(), got)) != 0) return false;
  bytes.resize(got);
  return true;
}

bool ParseInput(std::string_view input, InputFormat format, std::vector<Contact>& contacts,
                std::string& failure) {
  if (format == InputFormat::Detect) {
    format = LooksLikeVcard(input) ? InputFormat::Vcard : InputFormat::Csv;
  }
  InputError error;
  const bool ok = format == InputFormat::Vcard ? ImportVcards(input, contacts, error)
                                               : ImportCsv(input, contacts, error);
  if (!ok) {
    failure = std::string(format == InputFormat::Vcard ? "vCard" : "CSV") + " input, line " +
              std::to_string(error.line) + ": " + error.message;
  }
  return ok;
}

std::string LimitMessage(const std::string& path, int64_t records, size_t adding) {
  return path + " holds " + std::to_string(records) + " records (the header included); " +
         std::to_string(adding) + " more would pass the " + std::to_string(kMaxRecordCount) +
         " records a directory file can hold";
}

// Appends the records at the end of the file's whole records, over any
// partial record there (as the program adds an entry), and flushes them. A
// write that fails, or stops part-way, puts the file back as it was, so no
// entry of this import stays behind.
int AppendRecords(const HostFile& file, int64_t length, const std::string& records) {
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
                    ? path + " is open in KORVA; close it there (or choose another directory) first"
                    : Failed(path, e);
      return e;
    }
    if (file.IsNamedBy(path)) return 0;
  }
  failure = path + " keeps being replaced by another program; nothing was imported";
  return err::FileAlreadyOpen;
}

bool AppendToExisting(const std::string& path, HostFile& file, const std::vector<DirEntry>& add,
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
  if (records + static_cast<int64_t>(add.size()) > kMaxRecordCount) {
    failure = LimitMessage(path, records, add.size());
    return false;
  }
  if ((e = AppendRecords(file, length, RecordBytes(add))) != 0) {
    failure = Failed(path, e);
    return false;
  }
  report.added = static_cast<int>(add.size());
  report.entries = static_cast<int>(records - 1) + report.added;
  return true;
}

bool CreateWithEntries(const std::string& path, const std::vector<DirEntry>& add, WriteStop* stop,
                       ImportReport& report, std::string& failure) {
  if (1 + add.size() > static_cast<size_t>(kMaxRecordCount)) {
    failure = LimitMessage(path, 1, add.size());
    return false;
  }
  if (int e = CreateWholeFile(path, NewDirectoryBytes(add), stop)) {
    failure = Failed(path, e);
    return false;
  }
  report.created = true;
  report.added = report.entries = static_cast<int>(add.size());
  return true;
}

bool Exists(const std::string& path) {
  HostFile probe;
  return probe.OpenHost(path, FileMode::Read) != err::FileNotFound;
}

}  // namespace

std::string DirectoryPath(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (Exists(name) || last.find('.') != std::string::npos || last.empty()) return name;
  return name + ".DIR";
}

bool ReadDirectory(const std::string& path, std::vector<DirEntry>& entries, std::string& failure) {
  HostFile file;
  std::string bytes;
  int e = file.OpenHost(path, FileMode::Read);
  if (e == 0 && !ReadWhole(file, bytes, e)) {
    failure = Failed(path, e);
    return false;
  }
  if (e != 0) {
    failure = Failed(path, e);
    return false;
  }
  if (!EntriesFromBytes(bytes, entries)) {
    failure = path + " is not a KORVA directory file";
    return false;
  }
  return true;
}

bool ImportContacts(const std::string& path, std::string_view input, InputFormat format,
                    ImportReport& report, std::string& failure, const ImportHooks& hooks) {
  report = ImportReport{};
  std::vector<Contact> contacts;
  if (!ParseInput(input, format, contacts, failure)) return false;
  std::vector<DirEntry> add;
  add.reserve(contacts.size());
  for (const Contact& c : contacts) add.push_back(EntryFromContact(c, report.counts));

  HostFile file;
  const int e = LockNamedFile(path, file, hooks, failure);
  if (e == err::FileNotFound) return CreateWithEntries(path, add, hooks.stop, report, failure);
  if (e != 0) return false;
  return AppendToExisting(path, file, add, report, failure);
}

}  // namespace korva
