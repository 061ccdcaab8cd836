/*
 * Converts between a directory file's bytes and its entries, and lists entries as text. Reading
 * takes the bytes only when their first record identifies a directory file, then decodes the
 * records after it. Writing encodes the entries in the order given, behind a header record for a
 * new file.
 */
#include "tools/korvadir/entries.h"

#include <cstring>

#include "tools/korvadir/contact.h"

namespace korva {

bool EntriesFromBytes(std::string_view bytes, std::vector<DirEntry>& entries) {
  entries.clear();
  if (bytes.size() < static_cast<size_t>(kRecordSize)) return false;
  Record record;
  std::memcpy(record.data(), bytes.data(), kRecordSize);
  if (!HoldsIdentification(record)) return false;
  // The division drops a partial record at the end: three and a half records' worth gives 3, the
  // header and two entries. The size check above keeps this at least 1, so `records - 1` cannot
  // wrap.
  const size_t records = bytes.size() / kRecordSize;
  entries.reserve(records - 1);
  for (size_t r = 1; r < records; ++r) {
    std::memcpy(record.data(), bytes.data() + r * kRecordSize, kRecordSize);
    entries.push_back(DecodeEntry(record));
  }
  return true;
}

std::string RecordBytes(const std::vector<DirEntry>& entries) {
  std::string bytes;
  bytes.reserve(entries.size() * kRecordSize);
  for (const DirEntry& e : entries) {
    const Record r = EncodeEntry(e);
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return bytes;
}

std::string NewDirectoryBytes(const std::vector<DirEntry>& entries) {
  const Record header = NewHeaderRecord();
  return std::string(reinterpret_cast<const char*>(header.data()), header.size()) +
         RecordBytes(entries);
}

namespace {

// One line of the listing, without trailing blanks.
void AppendLine(std::string& out, std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out += line + "\n";
}

}  // namespace

std::string ListingText(const std::vector<DirEntry>& entries, size_t first) {
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Contact c = ContactFromEntry(entries[i]);
    // A blank line goes before an entry numbered above 1, so a part listed from `first` 4097 is
    // set off from the one before.
    if (first + i > 1) out += '\n';
    AppendLine(out, "Entry " + std::to_string(first + i));
    AppendLine(out, "Name:  " + c.name);
    AppendLine(out, "Addr:  " + c.addr[0]);
    AppendLine(out, "       " + c.addr[1]);
    AppendLine(out, "       " + c.addr[2]);
    AppendLine(out, "Phone: " + c.phone);
    AppendLine(out, "Note:  " + c.note);
  }
  return out;
}

}  // namespace korva
