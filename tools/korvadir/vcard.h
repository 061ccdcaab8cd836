// Contacts as vCards (versions 3.0 and 4.0; 2.1 cards are read as well, with
// their quoted-printable values). A file holds any number of cards, each from
// BEGIN:VCARD to END:VCARD, one property a line; a line that begins with a
// blank or a tab continues the one before it.
//
// The name comes from N ("Family, Given Middle"), or FN when N has no family
// name, or ORG; the address from the preferred ADR (or the first); the phone
// from the preferred TEL that is not a fax or a pager (or the first); the note
// from NOTE, or ORG when that is not the name, or EMAIL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/korvadir/contact.h"

namespace korva {

enum class VcardVersion { V3, V4 };

// Reads every card of `text`. Refuses text outside the cards, a line that is
// not a property, and a card without its end, with the line where that is.
bool ImportVcards(std::string_view text, std::vector<Contact>& contacts, InputError& error);

// One card per entry, UTF-8, CR LF line ends, lines folded at 75 bytes.
std::string ExportVcards(const std::vector<DirEntry>& entries, VcardVersion version);

// True when the text's first line that is not blank is BEGIN:VCARD.
bool LooksLikeVcard(std::string_view text);

}  // namespace korva
