// A contact as address books hold it, in UTF-8, and its translation to and
// from a directory entry of code page 437 text fields.
//
// Text coming in is put in Unicode normal form C and converted to code page
// 437. A character that has no code there is replaced (by its base letter or
// a plain ASCII form where there is an obvious one, otherwise by '?') and
// counted; line breaks and tabs become blanks; a field longer than 32
// characters keeps its first 32 and is counted.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/dirfile.h"

namespace korva {

struct Contact {
  int line = 0;  // where it begins in its input
  std::string name;
  std::string addr[3];
  std::string phone;
  std::string note;
  bool windows1252 = false;    // text that was not UTF-8 was read as windows-1252
  std::string unknownCharset;  // a character set its text named that iconv does not know
};

// Where a reader hands each contact it has read.
using ContactSink = std::function<void(Contact&)>;

// What an import had to change to fit the directory file.
struct TextCounts {
  int replaced = 0;  // characters without a code page 437 form
  int cut = 0;       // fields longer than 32 characters
};

// A refused input: the line where the fault is, and what it is.
struct InputError {
  int line = 0;
  std::string message;
};

// UTF-8 text as code page 437 bytes, composed first (normal form C). Bytes
// that are not UTF-8 count as characters without a form. A byte-order mark
// at the start is dropped.
std::string Utf8ToCp437(std::string_view text, int& replaced);

// Text from outside as it can be shown on a terminal: the code page 437 form
// of `utf8`, as UTF-8 again; no control character stays one.
std::string PrintableText(std::string_view utf8);

DirEntry EntryFromContact(const Contact& contact, TextCounts& counts);
Contact ContactFromEntry(const DirEntry& entry);

// "Family, Given Middle" as a directory keeps people's names; the family name
// alone when there is no given name; empty without a family name.
std::string PersonName(const std::string& family, const std::string& given,
                       const std::string& middle);

// A postal address in the parts address books keep.
struct PostalAddress {
  std::string poBox, extended, street;  // street may hold several lines
  std::string locality, region, postalCode, country;
};

// Lays an address out on the three address lines: the street lines, the
// lines of the extended address (some cards put the whole address there) and
// the post-office box, then "locality region code", then the country. Lines
// beyond the third are joined to it with ", ".
void SetAddressLines(Contact& contact, const PostalAddress& address);

// Text lines joined with blanks between non-empty ones.
std::string JoinWords(const std::vector<std::string>& words);

}  // namespace korva
