// libFuzzer target: any bytes as vCard input. Reading must neither crash nor
// hang, and whatever comes in must go out and come back as the same entries.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/korvadir/csvformat.h"
#include "tools/korvadir/vcard.h"

namespace {

using namespace korva;

std::vector<DirEntry> NonEmptyEntries(const std::vector<Contact>& contacts) {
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

bool SameFields(const DirEntry& a, const DirEntry& b) {
  return a.Name == b.Name && a.Addr1 == b.Addr1 && a.Addr2 == b.Addr2 && a.Addr3 == b.Addr3 &&
         a.Phone == b.Phone && a.Note == b.Note;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Contact> contacts, again;
  InputError error;
  if (!ImportVcards(text, contacts, error)) return 0;
  const std::vector<DirEntry> entries = NonEmptyEntries(contacts);
  if (!ImportVcards(ExportVcards(entries, VcardVersion::V4), again, error)) std::abort();
  const std::vector<DirEntry> back = NonEmptyEntries(again);
  if (back.size() != entries.size()) std::abort();
  for (size_t i = 0; i < back.size(); ++i) {
    if (!SameFields(entries[i], back[i])) std::abort();
  }
  return 0;
}
