// What both importers' fuzz targets check: any bytes are read without a crash
// or a hang, and whatever comes in goes out and comes back as the same entries.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/korvadir/contact.h"

namespace korva::fuzz {

inline std::vector<DirEntry> NonEmptyEntries(const std::vector<Contact>& contacts) {
  std::vector<DirEntry> entries;
  TextCounts counts;
  for (const Contact& c : contacts) {
    DirEntry e = EntryFromContact(c, counts);
    const Contact shown = ContactFromEntry(e);
    if ((shown.name + shown.addr[0] + shown.addr[1] + shown.addr[2] + shown.phone + shown.note)
            .empty()) {
      continue;  // a CSV row without text is passed over on the way back
    }
    entries.push_back(e);
  }
  return entries;
}

inline bool SameFields(const DirEntry& a, const DirEntry& b) {
  return a.Name == b.Name && a.Addr1 == b.Addr1 && a.Addr2 == b.Addr2 && a.Addr3 == b.Addr3 &&
         a.Phone == b.Phone && a.Note == b.Note;
}

using ImportFn = bool (*)(std::string_view, std::vector<Contact>&, InputError&);

// Imports `text`; what came in is exported by `exportText`, imported again and
// compared; a difference aborts, as the fuzzer wants.
template <class Export>
int RoundTrip(std::string_view text, ImportFn import, Export exportText) {
  std::vector<Contact> contacts, again;
  InputError error;
  if (!import(text, contacts, error)) return 0;
  const std::vector<DirEntry> entries = NonEmptyEntries(contacts);
  if (!import(exportText(entries), again, error)) std::abort();
  const std::vector<DirEntry> back = NonEmptyEntries(again);
  if (back.size() != entries.size()) std::abort();
  for (size_t i = 0; i < back.size(); ++i) {
    if (!SameFields(entries[i], back[i])) std::abort();
  }
  return 0;
}

}  // namespace korva::fuzz
