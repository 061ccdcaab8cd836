#include "tools/korvadir/vdir.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/upper.h"

namespace korva {

namespace {

constexpr std::string_view kCardExtension = ".vcf";
// A card file larger than this is no card the export wrote, nor one a
// server made of it.
constexpr int64_t kLargestCard = int64_t{16} << 20;

// FNV-1a: a hash that stays the same from run to run and machine to machine.
uint64_t StableHash(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string Hex(uint64_t value, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

// "korva-" and the hash of the directory file's name (upper case, without
// its folder): the start of the UIDs of its cards.
std::string UidPrefix(const std::string& dirFile) {
  const size_t slash = dirFile.rfind('/');
  const std::string name =
      UpperCase(slash == std::string::npos ? dirFile : dirFile.substr(slash + 1));
  return "korva-" + Hex(StableHash(name) & 0xFFFFFFFFu, 8) + "-";
}

std::string InFolder(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool IsCardFile(const FolderEntry& f) {
  return f.regular && f.name.size() > kCardExtension.size() && f.name.ends_with(kCardExtension);
}

std::string Stem(const std::string& fileName) {
  return fileName.substr(0, fileName.size() - kCardExtension.size());
}

// True when a card's text has the UID property `uid`.
bool HoldsUid(const std::string& text, const std::string& uid) {
  for (size_t at = text.find("UID:" + uid); at != std::string::npos;
       at = text.find("UID:" + uid, at + 1)) {
    const size_t end = at + 4 + uid.size();
    const bool lineStart = at == 0 || text[at - 1] == '\n';
    const bool lineEnd = end == text.size() || text[end] == '\r' || text[end] == '\n';
    if (lineStart && lineEnd) return true;
  }
  return false;
}

int ReadCardFile(const std::string& path, std::string& bytes) {
  HostFile file;
  int64_t length = 0;
  int e = file.OpenHost(path, FileMode::Read);
  if (e == 0) e = file.Length(length);
  if (e != 0) return e;
  if (length > kLargestCard) {
    bytes.clear();  // not one of ours, whatever it holds
    return 0;
  }
  bytes.resize(static_cast<size_t>(length));
  size_t got = 0;
  e = file.ReadAt(0, bytes.data(), bytes.size(), got);
  bytes.resize(got);
  return e;
}

// A file's bytes as the line reader takes them.
class FileSource : public InputSource {
 public:
  explicit FileSource(const HostFile& file) : file_(file) {}
  long Read(char* buffer, size_t size) override {
    size_t got = 0;
    if (file_.ReadAt(offset_, buffer, size, got) != 0) return -1;
    offset_ += static_cast<int64_t>(got);
    return static_cast<long>(got);
  }

 private:
  const HostFile& file_;
  int64_t offset_ = 0;
};

bool HasText(const DirEntry& e) {
  for (const Field* f : {&e.Name, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone, &e.Note}) {
    if (!FieldText(*f).empty()) return true;
  }
  return false;
}

// A path goes into a message as printable text: a card's file name is another
// program's choice.
std::string Failed(const std::string& path, int e) {
  return PrintableText(path) + ": " + ErrorDescription(e);
}

// The new cards of an export, written beside their names and then renamed
// into place together; any left unrenamed are removed.
struct PendingCards {
  std::vector<std::pair<std::string, std::string>> renames;  // temporary file, card file
  size_t done = 0;
  ~PendingCards() {
    for (size_t i = done; i < renames.size(); ++i) RemoveHostFile(renames[i].first);
  }
};

// Writes the card of one entry unless its file holds the same text, or is no
// file this export may replace (then a warning says so).
bool WriteCard(const std::string& dir, const FolderEntry* existing, const std::string& uid,
               const std::string& text, PendingCards& pending, VdirExport& report,
               std::string& failure) {
  const std::string path = InFolder(dir, uid + std::string(kCardExtension));
  if (existing != nullptr) {
    std::string old;
    if (!existing->regular) {
      report.warnings.push_back(
          PrintableText(path) +
          " is not a regular file; it is left alone and its entry has no card");
      return true;
    }
    if (int e = ReadCardFile(path, old)) {
      failure = Failed(path, e);
      return false;
    }
    if (old == text) {
      ++report.unchanged;
      return true;
    }
    if (!HoldsUid(old, uid)) {
      report.warnings.push_back(PrintableText(path) +
                                " does not hold the UID its name says; it is left alone");
      return true;
    }
    ++report.changed;
  } else {
    ++report.added;
  }
  std::string temporary;
  if (int e = WriteTemporaryFile(dir, text, temporary)) {
    failure = Failed(dir, e);
    return false;
  }
  pending.renames.emplace_back(temporary, path);
  return true;
}

// Removes the cards this file's export wrote whose entries are gone.
bool RemoveGoneCards(const std::string& dir, const std::vector<FolderEntry>& listing,
                     const std::string& prefix, const std::unordered_set<std::string>& kept,
                     VdirExport& report, std::string& failure) {
  for (const FolderEntry& f : listing) {
    if (!IsCardFile(f) || !f.name.starts_with(prefix) || kept.count(f.name) > 0) continue;
    const std::string path = InFolder(dir, f.name);
    std::string old;
    int e = ReadCardFile(path, old);
    if (e == 0 && !HoldsUid(old, Stem(f.name))) {
      report.warnings.push_back(PrintableText(path) +
                                " does not hold the UID its name says; it is left alone");
      continue;
    }
    if (e == 0) e = RemoveHostFile(path);
    if (e != 0) {
      failure = Failed(path, e);
      return false;
    }
    ++report.removed;
  }
  return true;
}

// Reads the cards of one file as an import does.
bool ReadCards(const std::string& dir, const FolderEntry& f, ImportedEntries& imported,
               std::string& failure) {
  const std::string card = InFolder(dir, f.name);
  HostFile file;
  if (int e = file.OpenHost(card, FileMode::Read)) {
    failure = Failed(card, e);
    return false;
  }
  FileSource source(file);
  imported.place = PrintableText(f.name) + " ";
  return ReadContacts(source, InputFormat::Vcard, PrintableText(card), imported, failure);
}

// The entries the cards of the folder that the export did not write stand for.
std::unordered_set<std::string> OthersEntries(const std::string& dir,
                                              const std::vector<FolderEntry>& listing,
                                              const std::string& prefix, VdirExport& report) {
  ImportedEntries others;
  others.onlyNew = true;  // `known` gathers every entry read
  for (const FolderEntry& f : listing) {
    if (!IsCardFile(f) || f.name.starts_with(prefix)) continue;
    std::string failure;
    if (!ReadCards(dir, f, others, failure)) {
      report.warnings.push_back(failure + "; its contact is not matched with the entries");
    }
  }
  return std::move(others.known);
}

// The hashes of the entries the cards of other programs gave, on every
// import and export so far, one a line.
std::string SeenFile(const std::string& dir, const std::string& prefix) {
  return InFolder(dir, "." + prefix + "seen");
}

std::string KeyHash(const std::string& entryKey) {
  return Hex(StableHash(entryKey), 16);
}

std::unordered_set<std::string> ReadSeen(const std::string& dir, const std::string& prefix) {
  std::unordered_set<std::string> seen;
  std::string text;
  if (ReadCardFile(SeenFile(dir, prefix), text) != 0) return seen;  // none yet
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (end - start == 16) seen.insert(text.substr(start, 16));
    start = end + 1;
  }
  return seen;
}

// Adds the entries of other programs' cards to those seen, and keeps them
// (written beside the file's name and renamed into place). A warning says
// when they could not be kept.
void RememberSeen(const std::string& dir, const std::string& prefix,
                  const std::unordered_set<std::string>& others,
                  std::unordered_set<std::string>& seen, std::vector<std::string>& warnings) {
  const size_t before = seen.size();
  for (const std::string& key : others) seen.insert(KeyHash(key));
  if (seen.size() == before) return;
  std::vector<std::string> sorted(seen.begin(), seen.end());
  std::sort(sorted.begin(), sorted.end());
  std::string text;
  for (const std::string& hash : sorted) text += hash + "\n";
  const std::string path = SeenFile(dir, prefix);
  std::string temporary;
  int e = WriteTemporaryFile(dir, text, temporary);
  if (e == 0) e = SyncHostFile(temporary);
  if (e == 0) e = RenameHostFile(temporary, path);
  if (e == 0) return;
  if (!temporary.empty()) RemoveHostFile(temporary);
  warnings.push_back(Failed(path, e) +
                     "; an entry from a card changed or removed on the phone may be sent back");
}

// Makes the folder unless it is there, and lists it.
bool OpenFolder(const std::string& dir, std::vector<FolderEntry>& listing, std::string& failure) {
  int e = MakeFolder(dir);
  if (e == 0) e = ListFolder(dir, listing);
  if (e != 0) failure = Failed(dir, e);
  return e == 0;
}

// Every new card on disk, then each takes its name.
bool PutCardsInPlace(const std::string& dir, PendingCards& pending, std::string& failure) {
  for (const auto& [temporary, card] : pending.renames) {
    if (int e = SyncHostFile(temporary)) {
      failure = Failed(dir, e);
      return false;
    }
  }
  for (; pending.done < pending.renames.size(); ++pending.done) {
    const auto& [temporary, card] = pending.renames[pending.done];
    if (int e = RenameHostFile(temporary, card)) {
      failure = Failed(card, e);
      return false;
    }
  }
  return true;
}

// The folders of a listing that has no card files, as vdirsyncer makes for an
// account of several address books (one folder each); empty when there is a
// card or no folder.
std::string FoldersInsteadOfCards(const std::vector<FolderEntry>& listing) {
  std::string names;
  for (const FolderEntry& f : listing) {
    if (IsCardFile(f)) return "";
    if (!f.folder || f.name.starts_with('.')) continue;
    names += (names.empty() ? "" : ", ") + PrintableText(f.name);
  }
  return names;
}

}  // namespace

std::vector<std::string> EntryUids(const std::string& dirFile,
                                   const std::vector<DirEntry>& entries) {
  const std::string prefix = UidPrefix(dirFile);
  std::unordered_map<std::string, int> seen;
  std::vector<std::string> uids;
  uids.reserve(entries.size());
  for (const DirEntry& e : entries) {
    const std::string name = FieldText(e.Name);
    uids.push_back(prefix + Hex(StableHash(name), 16) + "-" + std::to_string(++seen[name]));
  }
  return uids;
}

bool ExportVdir(const std::string& path, const std::string& dir, VdirExport& report,
                std::string& failure, VcardVersion version) {
  report = VdirExport{};
  std::vector<DirEntry> entries;
  if (!ReadDirectory(path, entries, failure)) return false;
  std::vector<FolderEntry> listing;
  if (!OpenFolder(dir, listing, failure)) return false;
  std::unordered_map<std::string, const FolderEntry*> present;
  for (const FolderEntry& f : listing) present[f.name] = &f;
  const std::string prefix = UidPrefix(path);
  const std::unordered_set<std::string> others = OthersEntries(dir, listing, prefix, report);
  std::unordered_set<std::string> seen = ReadSeen(dir, prefix);
  RememberSeen(dir, prefix, others, seen, report.warnings);
  const std::vector<std::string> uids = EntryUids(path, entries);
  std::unordered_set<std::string> kept;
  PendingCards pending;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!HasText(entries[i])) continue;
    const std::string name = uids[i] + std::string(kCardExtension);
    const auto found = present.find(name);
    if (found == present.end() && others.count(EntryKey(entries[i])) > 0) {
      ++report.others;
      continue;
    }
    if (found == present.end() && seen.count(KeyHash(EntryKey(entries[i]))) > 0) {
      ++report.changedOrGone;
      continue;
    }
    kept.insert(name);
    if (!WriteCard(dir, found == present.end() ? nullptr : found->second, uids[i],
                   VcardOfEntry(entries[i], version, uids[i]), pending, report, failure)) {
      return false;
    }
  }
  if (!PutCardsInPlace(dir, pending, failure)) return false;
  if (!RemoveGoneCards(dir, listing, prefix, kept, report, failure)) return false;
  if (int e = SyncFolder(dir)) {
    failure = Failed(dir, e);
    return false;
  }
  return true;
}

bool ImportVdir(const std::string& path, const std::string& dir, ImportReport& report,
                std::string& failure) {
  report = ImportReport{};
  std::vector<FolderEntry> listing;
  if (int e = ListFolder(dir, listing)) {
    failure = Failed(dir, e);
    return false;
  }
  ImportedEntries imported;
  imported.onlyNew = true;
  HostFile probe;
  if (probe.OpenHost(path, FileMode::Read) != err::FileNotFound) {
    std::vector<DirEntry> entries;
    if (!ReadDirectory(path, entries, failure)) return false;
    AddKnownEntries(imported, entries);
  }
  const std::string prefix = UidPrefix(path);
  std::vector<std::string> passedOver;
  for (const FolderEntry& f : listing) {
    if (!IsCardFile(f)) continue;
    ImportedEntries check;  // a file is read whole first, so that none of a bad one comes in
    std::string why;
    if (f.name.starts_with(prefix)) {
      ++imported.notes.ownCards;  // the file's own entries
    } else if (!ReadCards(dir, f, check, why)) {
      // One bad card, which the next sync may bring mended, keeps no other out.
      passedOver.push_back(why + "; the file was passed over");
    } else if (!ReadCards(dir, f, imported, failure)) {
      return false;
    }
  }
  if (!StoreImported(path, imported, report, failure)) return false;
  report.warnings.insert(report.warnings.end(), passedOver.begin(), passedOver.end());
  if (std::string folders = FoldersInsteadOfCards(listing); !folders.empty()) {
    report.warnings.push_back(PrintableText(dir) + " holds no cards (.vcf files) but folders: " +
                              folders + "; each may be an address book of its own, to be named");
  }
  VdirExport unread;  // cards that cannot be read were refused above
  std::unordered_set<std::string> seen = ReadSeen(dir, prefix);
  RememberSeen(dir, prefix, OthersEntries(dir, listing, prefix, unread), seen, report.warnings);
  return true;
}

}  // namespace korva
