// Contacts as vCards (versions 3.0 and 4.0; 2.1 cards are read as well, with
// their quoted-printable values and character sets). A file holds any number of cards, each from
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

#include "tools/korvadir/charset.h"
#include "tools/korvadir/contact.h"
#include "tools/korvadir/linereader.h"

namespace korva {

enum class VcardVersion { V3, V4 };

// The PRODID of the cards korvadir writes with a UID.
constexpr const char* kVcardProductId = "-//KORVA//korvadir//EN";

// Reads every card of the input, handing each to `take` as its END:VCARD is
// read. Values are decoded (quoted-printable, base64) and converted from the
// character set they name (CHARSET=); undeclared text that is not UTF-8 is
// read as windows-1252. Refuses text outside the cards, a line that is not a
// property, and a card without its end, with the line where that is.
bool ReadVcards(LineReader& lines, Charsets& charsets, const ContactSink& take, InputError& error);

// The same for a text in memory.
bool ImportVcards(std::string_view text, std::vector<Contact>& contacts, InputError& error);

// One card per entry, UTF-8, CR LF line ends, lines folded at 75 bytes.
std::string ExportVcards(const std::vector<DirEntry>& entries, VcardVersion version);

// One entry's card with its UID and korvadir's PRODID, as a file of a vdir holds it.
std::string VcardOfEntry(const DirEntry& entry, VcardVersion version, const std::string& uid);

// True when a line is BEGIN:VCARD.
bool BeginsCard(std::string_view line);

}  // namespace korva
