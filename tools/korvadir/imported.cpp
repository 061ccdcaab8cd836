/*
 * Gathers contacts as encoded records in one string and tallies what was skipped or changed on the
 * way. AddImported takes them one at a time: it encodes each, turns away those without a name,
 * number or address and, when asked for new ones only, those already known, and appends the rest.
 * AddKnownEntries has to run first for a file's existing entries to count as known. WarningLines
 * turns the tallies into sentences; all of this state lives in the ImportedEntries passed in.
 */
#include "tools/korvadir/imported.h"

#include "platform/cp437.h"

namespace korva {

namespace {

// Entries a warning names before "and N more".
constexpr size_t kMentions = 3;

ConcernNote& NoteOf(ImportedEntries& imported, Concern concern) {
  return imported.notes.concerns[static_cast<size_t>(concern)];
}

// Counts an entry in a concern; `text` says what names it in a warning.
void Note(ImportedEntries& imported, Concern concern, int count, int line, const Field& text) {
  ConcernNote& note = NoteOf(imported, concern);
  note.count += count;
  ++note.entries;
  if (note.first.size() < kMentions) {
    note.first.push_back(
        {imported.place + "line " + std::to_string(line), Cp437ToUtf8(FieldText(text))});
  }
}

// The note does not count: a contact with only a note is skipped, and AddImported then names it in
// the warning by that note.
bool HasNameNumberOrAddress(const DirEntry& e) {
  for (const Field* f : {&e.Name, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone}) {
    if (!FieldText(*f).empty()) return true;
  }
  return false;
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// ": line 3 (Smith, Ann), line 9 (Lee, Bo), and 4 more"
std::string Mentions(const ConcernNote& note) {
  std::string out;
  for (const Mention& m : note.first) {
    out += out.empty() ? ": " : ", ";
    out += m.place;
    if (!m.text.empty()) out += " (" + m.text + ")";
  }
  // `entries` goes on counting after the mentions stop, so 7 entries with 3 mentioned give "and 4
  // more".
  const int more = note.entries - static_cast<int>(note.first.size());
  if (more > 0) out += ", and " + std::to_string(more) + " more";
  return out;
}

}  // namespace

// The key is made of the encoded fields, not the contact's text, so two names that differ only
// after the 32nd character, where they are cut, count as the same.
std::string EntryKey(const DirEntry& entry) {
  std::string key;
  for (const Field* f :
       {&entry.Name, &entry.Addr1, &entry.Addr2, &entry.Addr3, &entry.Phone, &entry.Note}) {
    key.append(f->data(), f->size());
  }
  return key;
}

void AddKnownEntries(ImportedEntries& imported, const std::vector<DirEntry>& entries) {
  for (const DirEntry& e : entries) imported.known.insert(EntryKey(e));
}

void AddImported(ImportedEntries& imported, const Contact& contact) {
  TextCounts counts;
  const DirEntry entry = EntryFromContact(contact, counts);
  const int line = contact.line;
  if (!HasNameNumberOrAddress(entry)) {
    Note(imported, Concern::Skipped, 1, line, entry.Note);
    return;
  }
  // The insert both looks up and remembers, so a repeat within the input is skipped like one
  // already in the file. Without `onlyNew` the set is not touched and repeats are added.
  if (imported.onlyNew && !imported.known.insert(EntryKey(entry)).second) {
    Note(imported, Concern::AlreadyThere, 1, line, entry.Name);
    return;
  }
  // Changes to the text are tallied only after both skips, so a contact that was turned away adds
  // nothing to these warnings.
  if (counts.replaced > 0) Note(imported, Concern::Replaced, counts.replaced, line, entry.Name);
  if (counts.cut > 0) Note(imported, Concern::Cut, counts.cut, line, entry.Name);
  if (contact.windows1252) Note(imported, Concern::Windows1252, 1, line, entry.Name);
  if (!contact.unknownCharset.empty()) {
    ConcernNote& note = NoteOf(imported, Concern::UnknownCharset);
    if (note.detail.empty()) note.detail = PrintableText(contact.unknownCharset);
    Note(imported, Concern::UnknownCharset, 1, line, entry.Name);
  }
  // `offered` goes on rising where `count` stops, so storing can refuse the whole import instead
  // of writing its first part: 40,000 offered fails the check against 32,767 records.
  ++imported.offered;
  if (imported.count >= kMaxRecordCount - 1) return;  // no file holds more; only counted
  // The first record's space is kept for a header: CreateWithEntries writes one over it, and
  // NewRecords leaves it out when appending to an existing file.
  if (imported.records.empty()) imported.records.assign(kRecordSize, '\0');
  const Record record = EncodeEntry(entry);
  imported.records.append(reinterpret_cast<const char*>(record.data()), record.size());
  ++imported.count;
}

std::vector<std::string> WarningLines(const ImportedEntries& imported) {
  const auto note = [&](Concern c) -> const ConcernNote& {
    return imported.notes.concerns[static_cast<size_t>(c)];
  };
  const char* one = imported.cards ? "card" : "row";
  const char* many = imported.cards ? "cards" : "rows";
  std::vector<std::string> lines;
  if (int before = imported.notes.linesBeforeHeader; before > 0) {
    lines.push_back(Plural(before, "line", "lines") + " before the header row (line " +
                    std::to_string(before + 1) + ") skipped");
  }
  if (int own = imported.notes.ownCards; own > 0) {
    lines.push_back(Plural(own, "card", "cards") +
                    " that this directory file's export wrote skipped: they are its entries");
  }
  if (const ConcernNote& n = note(Concern::Skipped); n.entries > 0) {
    lines.push_back(Plural(n.entries, one, many) + " without a name, number or address skipped" +
                    Mentions(n));
  }
  if (const ConcernNote& n = note(Concern::AlreadyThere); n.entries > 0) {
    lines.push_back(Plural(n.entries, one, many) +
                    " skipped, the directory file holding the same entry already" + Mentions(n));
  }
  if (const ConcernNote& n = note(Concern::Windows1252); n.entries > 0) {
    lines.push_back("text of " + Plural(n.entries, "entry", "entries") +
                    " was not UTF-8 and was read as windows-1252" + Mentions(n));
  }
  if (const ConcernNote& n = note(Concern::UnknownCharset); n.entries > 0) {
    lines.push_back("the character set \"" + n.detail + "\" is unknown here; text of " +
                    Plural(n.entries, "entry", "entries") +
                    " that named one was read as UTF-8 or windows-1252" + Mentions(n));
  }
  // `count` is of characters here, `entries` of entries: 2 replaced in one entry and 3 in another
  // read as 5 characters in 2 entries.
  if (const ConcernNote& n = note(Concern::Replaced); n.entries > 0) {
    lines.push_back(Plural(n.count, "character", "characters") +
                    " without a code page 437 form replaced, in " +
                    Plural(n.entries, "entry", "entries") + Mentions(n));
  }
  if (const ConcernNote& n = note(Concern::Cut); n.entries > 0) {
    lines.push_back(Plural(n.count, "field", "fields") +
                    " longer than 32 characters cut to 32, in " +
                    Plural(n.entries, "entry", "entries") + Mentions(n));
  }
  return lines;
}

}  // namespace korva
