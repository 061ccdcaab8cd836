/*
 * Turns vCard text into contacts, and directory entries back into vCard text. On import,
 * LogicalLines joins continued lines, ParseProperty splits each one, and TakeProperty gathers the
 * wanted values, still escaped, in a Card; at END:VCARD, ContactFromCard chooses among them and
 * unescapes. Splitting comes before unescaping, or an escaped separator would cut a value in two.
 * Export runs the other way: AppendCard escapes the fields and AppendLine folds the lines. Lines
 * without continuations are views into the input, which must outlive them.
 */
#include "tools/korvadir/vcard.h"

#include <algorithm>
#include <cstdlib>

#include "platform/upper.h"

namespace korva {

namespace {

// One property after its continuation lines are joined, with the line where it began.
struct LogicalLine {
  int number = 0;
  std::string_view first;  // the physical line it begins with, in the input
  std::string joined;      // with its continuations, when it has any
  bool continued = false;
  // A line without continuations is read in place, without a copy. The view of a joined line does
  // not survive a further Continue.
  std::string_view text() const { return continued ? std::string_view(joined) : first; }
};

// ParseProperty fills all but params, which stay empty until ReadParams runs; HasParam and
// RankedValue find nothing before that. paramText points into the parsed line, which must still
// exist then.
struct Property {
  std::string name;            // upper case, without its group ("item1.")
  std::string_view paramText;  // ";..." between the name and the ':'
  std::vector<std::pair<std::string, std::string>> params;  // key upper case
  std::string value;
};

// A value that may come several times, with its preference: 1 is the most
// preferred, 100 says nothing.
struct Ranked {
  std::string value;
  int rank = 100;
  bool faxOrPager = false;
  bool uri = false;   // VALUE=uri
  bool text = false;  // VALUE=text
};

// What one card has given so far, with text escapes still in place. The has flags record that a
// property was seen, even with an empty value.
struct Card {
  int begun = 0;
  std::string fn, n, org, note;
  bool hasFn = false, hasN = false, hasOrg = false, hasNote = false;
  bool version4 = false;  // where a TEL is a URI unless it says otherwise
  std::vector<Ranked> tels, adrs, emails;
};

// Equality without regard to case, so "vCard" matches "VCARD".
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The part of a line before its first ':' outside double quotes (npos when none).
size_t ValueColon(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // A colon inside quotes belongs to a parameter: in ADR;LABEL="a:b":;;x the colon at index 12
    // is passed over and 15 is returned.
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// A 2.1 quoted-printable value ends its line with '=' where it goes on.
bool SoftBreak(std::string_view line) {
  if (line.empty() || line.back() != '=') return false;
  const size_t colon = ValueColon(line);
  // The encoding must be named before the colon; a base64 value may also end in '=' and must not
  // swallow the next line.
  return colon != std::string::npos &&
         UpperCase(std::string(line.substr(0, colon))).find("QUOTED-PRINTABLE") !=
             std::string::npos;
}

// Copies the line out of the input at its first continuation; later ones append to that copy.
// dropLast removes the '=' of a soft break, so the text must not be empty then.
void Continue(LogicalLine& line, std::string_view more, bool dropLast) {
  if (!line.continued) line.joined = line.first;
  line.continued = true;
  if (dropLast) line.joined.pop_back();
  line.joined += more;
}

std::vector<LogicalLine> LogicalLines(std::string_view text) {
  std::vector<LogicalLine> lines;
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::string_view physical = text.substr(pos, end - pos);
    // Counts physical lines, so an error can name the line of the input where a joined property
    // began.
    ++number;
    // CR LF is one line end; a CR or LF alone is one as well.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
      pos = end + 2;
    } else {
      pos = std::min(end + 1, text.size());
    }
    const bool folded = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    // An indented line after an empty one, or at the very start, has nothing to continue and
    // stands as a line of its own.
    if (folded && !lines.empty() && !lines.back().text().empty()) {
      // Only the first blank marks the fold; further blanks belong to the value.
      Continue(lines.back(), physical.substr(1), false);
    } else if (!lines.empty() && SoftBreak(lines.back().text())) {
      Continue(lines.back(), physical, true);
    } else {
      lines.push_back({number, physical, {}, false});
    }
  }
  return lines;
}

// Pieces of `text` between unescaped separators, still escaped.
std::vector<std::string> SplitUnescaped(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;  // the escaped character is never a separator
    } else if (text[i] == separator) {
      pieces.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last piece is added even when empty, so there is at least one and callers may take [0]
  // unchecked. "a\;b;c" gives "a\;b" and "c"; "a;" gives "a" and "".
  pieces.emplace_back(text.substr(std::min(start, text.size())));
  return pieces;
}

// Undoes the escapes of a text value: \n is a line break, \, \; and \\ the
// character itself; any other escaped character stands for itself too.
std::string Unescape(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += (text[i] == 'n' || text[i] == 'N') ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// The values of a list (comma-separated) component, unescaped, joined by `glue`.
std::string ListText(std::string_view component, const char* glue) {
  std::string out;
  // Split first, then unescaped: "a\,b,,c" with a blank as glue becomes "a,b c", the escaped comma
  // kept and the empty value left out.
  for (const std::string& piece : SplitUnescaped(component, ',')) {
    const std::string value = Unescape(piece);
    if (value.empty()) continue;
    if (!out.empty()) out += glue;
    out += value;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = UpperChar(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes =XX escapes (quoted-printable, and %XX in a URI with `mark` '%').
std::string DecodeHex(std::string_view text, char mark) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A mark without two hex digits after it is copied as plain text.
    if (text[i] == mark && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      // "=4A" gives 4 * 16 + 10 = 74, the letter J. Characters of several bytes come out one byte
      // at a time.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Unquoted(std::string_view v) {
  // The length test keeps a single quote character from counting as both the opening and the
  // closing one.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// Reads a property's name and value; its parameters are read only for the
// properties an entry takes (ReadParams), photos and the like are passed over.
bool ParseProperty(std::string_view line, Property& p) {
  const size_t colon = ValueColon(line);
  if (colon == std::string::npos) return false;
  size_t nameEnd = line.find(';');
  // Covers a line without ';', where find gives npos, and one whose first ';' is in the value.
  // Either way the name ends at the colon and paramText is empty.
  if (nameEnd > colon) nameEnd = colon;
  std::string_view name = Trimmed(line.substr(0, nameEnd));
  // Drops the group, so "item1.TEL" is read as TEL.
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  if (name.empty()) return false;
  p.name = UpperCase(std::string(name));
  p.paramText = line.substr(nameEnd, colon - nameEnd);
  p.params.clear();
  p.value = line.substr(colon + 1);
  return true;
}

// Relies on paramText being empty or beginning with ';'. Each round takes that ';' and the text up
// to the next one outside quotes.
void ReadParams(Property& p) {
  std::string_view rest = p.paramText;
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the ';' before each parameter
    size_t end = 0;
    for (bool quoted = false; end < rest.size() && (quoted || rest[end] != ';'); ++end) {
      if (rest[end] == '"') quoted = !quoted;
    }
    const std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end);
    const size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      // A parameter without '=', as in "TEL;HOME;FAX:", is kept as a TYPE. TakeProperty therefore
      // looks for QUOTED-PRINTABLE under TYPE too.
      p.params.emplace_back("TYPE", Unquoted(Trimmed(piece)));
    } else {
      p.params.emplace_back(UpperCase(std::string(Trimmed(piece.substr(0, eq)))),
                            Unquoted(Trimmed(piece.substr(eq + 1))));
    }
  }
}

// The key must be given in upper case, as ReadParams stores it; the value matches in either case.
// Lists are split here, so FAX is found in TYPE="work,fax" as well as in a TYPE of its own.
bool HasParam(const Property& p, const char* key, const char* value) {
  for (const auto& [k, v] : p.params) {
    if (k != key) continue;
    const std::string_view values = v;
    for (size_t start = 0; start <= values.size();) {
      const size_t comma = std::min(values.find(',', start), values.size());
      if (SameText(Trimmed(values.substr(start, comma - start)), value)) return true;
      start = comma + 1;
    }
  }
  return false;
}

Ranked RankedValue(const Property& p) {
  Ranked r;
  r.value = p.value;
  for (const auto& [k, v] : p.params) {
    if (k == "PREF") {
      const int n = std::atoi(v.c_str());
      // atoi gives 0 for text that is no number, and the range test passes over it. Of several
      // PREF values the lowest counts.
      if (n >= 1 && n < r.rank) r.rank = n;
    }
  }
  // TYPE=pref carries no number and is ranked like PREF=1.
  if (HasParam(p, "TYPE", "PREF")) r.rank = std::min(r.rank, 1);
  r.faxOrPager = HasParam(p, "TYPE", "FAX") || HasParam(p, "TYPE", "PAGER");
  r.uri = HasParam(p, "VALUE", "URI");
  r.text = HasParam(p, "VALUE", "TEXT");
  return r;
}

// The most preferred value, faxes and pagers only when there is nothing else.
const Ranked* Best(const std::vector<Ranked>& values) {
  const Ranked* best = nullptr;
  for (const Ranked& r : values) {
    // The kind is weighed before the rank: a fax of rank 1 loses to a plain number of rank 100.
    // With kind and rank equal the earlier value stays, as the comparison is strict.
    if (best == nullptr || (best->faxOrPager && !r.faxOrPager) ||
        (best->faxOrPager == r.faxOrPager && r.rank < best->rank)) {
      best = &r;
    }
  }
  return best;
}

bool Wanted(const std::string& name) {
  for (const char* n : {"FN", "N", "ORG", "NOTE", "TEL", "ADR", "EMAIL"}) {
    if (name == n) return true;
  }
  return false;
}

// Stores a property in the card. Later steps need the order here: parameters first, then the
// encoding, then the value.
void TakeProperty(Card& card, Property& p) {
  // Only noted here and used at the end of the card, so VERSION may also come after a TEL.
  if (p.name == "VERSION") card.version4 = Trimmed(p.value) == "4.0";
  if (!Wanted(p.name)) return;
  ReadParams(p);
  // Base64 stands for binary data, which no text field of an entry can take.
  if (HasParam(p, "ENCODING", "B") || HasParam(p, "ENCODING", "BASE64")) return;
  if (HasParam(p, "ENCODING", "QUOTED-PRINTABLE") || HasParam(p, "TYPE", "QUOTED-PRINTABLE")) {
    p.value = DecodeHex(p.value, '=');
  }
  auto once = [&](bool& has, std::string& into) {
    // The first occurrence counts, even an empty one; a later FN or NOTE does not replace it.
    if (!has) into = p.value;
    has = true;
  };
  if (p.name == "FN") once(card.hasFn, card.fn);
  if (p.name == "N") once(card.hasN, card.n);
  if (p.name == "ORG") once(card.hasOrg, card.org);
  if (p.name == "NOTE") once(card.hasNote, card.note);
  if (p.name == "TEL") card.tels.push_back(RankedValue(p));
  if (p.name == "ADR") card.adrs.push_back(RankedValue(p));
  if (p.name == "EMAIL") card.emails.push_back(RankedValue(p));
}

// A tel: URI as a number to dial: an extension follows the number after a
// comma, the modem's pause.
std::string PhoneFromUri(std::string_view uri) {
  if (uri.size() >= 4 && SameText(uri.substr(0, 4), "tel:")) uri.remove_prefix(4);
  std::vector<std::string> parts = SplitUnescaped(uri, ';');
  std::string number = DecodeHex(parts[0], '%');
  for (size_t i = 1; i < parts.size(); ++i) {
    // "tel:+1-555-0100;ext=22" becomes "+1-555-0100,22". Other parameters of the URI and an empty
    // ext are left out.
    if (parts[i].size() > 4 && SameText(std::string_view(parts[i]).substr(0, 4), "ext=")) {
      number += "," + DecodeHex(std::string_view(parts[i]).substr(4), '%');
    }
  }
  return number;
}

// The number of a TEL: a URI when it says so, or in a 4.0 card where that is
// the default and the value has the tel: scheme; text otherwise.
std::string PhoneText(const Ranked& tel, bool version4) {
  const std::string_view v = tel.value;
  const bool telScheme = v.size() >= 4 && SameText(v.substr(0, 4), "tel:");
  if (tel.uri || (version4 && !tel.text && telScheme)) return PhoneFromUri(v);
  return Unescape(v);
}

PostalAddress AddressOf(const std::string& adr) {
  std::vector<std::string> c = SplitUnescaped(adr, ';');
  // Makes all seven components present: missing ones are empty, surplus ones dropped.
  c.resize(7);
  PostalAddress a;
  a.poBox = ListText(c[0], ", ");
  a.extended = ListText(c[1], ", ");
  // Several street values stay on separate lines, where the other components are joined on one.
  a.street = ListText(c[2], "\n");
  a.locality = ListText(c[3], ", ");
  a.region = ListText(c[4], ", ");
  a.postalCode = ListText(c[5], ", ");
  a.country = ListText(c[6], ", ");
  return a;
}

Contact ContactFromCard(const Card& card) {
  Contact c;
  std::vector<std::string> n = SplitUnescaped(card.n, ';');
  n.resize(3);
  const std::string given = ListText(n[1], " "), middle = ListText(n[2], " ");
  // Only the first component of ORG, the organization itself, is used; its units are left out.
  const std::string org = ListText(SplitUnescaped(card.org, ';')[0], " ");
  bool orgUsed = false;
  // The name comes from N, then FN, then the given names alone, then the organization; each is
  // tried only while the name is still empty.
  c.name = PersonName(ListText(n[0], " "), given, middle);
  if (c.name.empty()) c.name = Unescape(card.fn);
  if (c.name.empty()) c.name = JoinWords({given, middle});
  if (c.name.empty()) {
    c.name = org;
    // Keeps the organization from appearing again as the note. A card with only ORG:Museum;Archive
    // and an EMAIL gets the name "Museum" and the e-mail address as its note.
    orgUsed = true;
  }
  if (const Ranked* adr = Best(card.adrs)) SetAddressLines(c, AddressOf(adr->value));
  if (const Ranked* tel = Best(card.tels)) c.phone = PhoneText(*tel, card.version4);
  c.note = Unescape(card.note);
  // A card without a note of its own takes the organization, and failing that the preferred e-mail
  // address.
  if (c.note.empty() && !orgUsed && org != c.name) c.note = org;
  if (const Ranked* email = Best(card.emails); c.note.empty() && email) {
    c.note = Unescape(email->value);
  }
  return c;
}

bool IsBlank(std::string_view line) {
  return Trimmed(line).empty();
}

// The value counts as well as the name: BEGIN:VEVENT is no marker, and inside a card it is passed
// over like any unknown property.
bool IsMarker(const Property& p, const char* name) {
  return p.name == name && SameText(Trimmed(p.value), "VCARD");
}

}  // namespace

bool LooksLikeVcard(std::string_view text) {
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first property's name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Looks at the first 4,096 bytes only, so detection stays cheap on large input. The first line
  // that is not blank decides.
  for (const LogicalLine& line : LogicalLines(text.substr(0, 4096))) {
    if (IsBlank(line.text())) continue;
    Property p;
    return ParseProperty(line.text(), p) && IsMarker(p, "BEGIN");
  }
  return false;
}

// Stops at the first error. Cards completed before it are already in contacts, so the list is to
// be used only after true. Text without a single card gives true and an empty list.
bool ImportVcards(std::string_view text, std::vector<Contact>& contacts, InputError& error) {
  contacts.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Card card;
  bool inCard = false;
  for (const LogicalLine& line : LogicalLines(text)) {
    if (IsBlank(line.text())) continue;
    Property p;
    if (!ParseProperty(line.text(), p)) {
      error = {line.number, inCard ? "not a vCard property (no ':' after its name)"
                                   : "text outside a card, where BEGIN:VCARD was expected"};
      return false;
    }
    if (IsMarker(p, "BEGIN")) {
      if (inCard) {
        error = {line.number,
                 "a card begins inside the card begun on line " + std::to_string(card.begun)};
        return false;
      }
      // Starts from an empty card, so nothing of the one before carries over.
      card = Card{};
      card.begun = line.number;
      inCard = true;
    } else if (!inCard) {
      error = {line.number, "text outside a card, where BEGIN:VCARD was expected"};
      return false;
    } else if (IsMarker(p, "END")) {
      contacts.push_back(ContactFromCard(card));
      inCard = false;
    } else {
      TakeProperty(card, p);
    }
  }
  if (inCard) {
    // The end of the input says little about which card is open, so the error names the line where
    // it began.
    error = {card.begun, "the card begun on this line has no END:VCARD"};
    return false;
  }
  return true;
}

namespace {

// Puts a backslash before the characters SplitUnescaped and Unescape treat specially. One pass is
// enough, and the added backslashes are not escaped again.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    out += c;
  }
  return out;
}

// Appends a content line, folded so that no line passes 75 bytes and no
// character is split.
void AppendLine(std::string& out, const std::string& line) {
  size_t width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool startsCharacter = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    size_t length = 1;
    if (startsCharacter) {
      while (i + length < line.size() &&
             (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) {
        ++length;
      }
      // Tested once per character, with its full length. At width 74 a one-byte character still
      // fits, making 75; one of two bytes would make 76 and moves to the next line.
      if (width + length > 75) {
        out += "\r\n ";
        // The blank that begins the continuation counts towards its 75 bytes.
        width = 1;
      }
    }
    out += line[i];
    ++width;
  }
  out += "\r\n";
}

void AppendCard(std::string& out, const Contact& c, VcardVersion version) {
  AppendLine(out, "BEGIN:VCARD");
  AppendLine(out, version == VcardVersion::V4 ? "VERSION:4.0" : "VERSION:3.0");
  AppendLine(out, "FN:" + Escaped(c.name));
  // A stored "Family, Given Middle" is divided at the first ", " into "Family" and "Given Middle";
  // a name without one goes whole into the family part.
  const size_t comma = c.name.find(", ");
  const std::string family = comma == std::string::npos ? c.name : c.name.substr(0, comma);
  const std::string given = comma == std::string::npos ? "" : c.name.substr(comma + 2);
  AppendLine(out, "N:" + Escaped(family) + ";" + Escaped(given) + ";;;");
  // Cuts empty lines at the end only. An empty line between two others stays, so the later one
  // keeps its place.
  int lines = 3;
  while (lines > 0 && c.addr[lines - 1].empty()) --lines;
  if (lines > 0) {
    std::string street;
    // The "\\n" is a backslash and an n, the escape Unescape turns back into a line break. It is
    // added outside Escaped, which would double its backslash.
    for (int i = 0; i < lines; ++i) street += (i > 0 ? "\\n" : "") + Escaped(c.addr[i]);
    AppendLine(out, "ADR:;;" + street + ";;;;");
  }
  if (!c.phone.empty()) {
    // With VALUE=text, PhoneText unescapes the number on the way back, even one that begins with
    // "tel:".
    AppendLine(out, (version == VcardVersion::V4 ? "TEL;VALUE=text:" : "TEL:") + Escaped(c.phone));
  }
  if (!c.note.empty()) AppendLine(out, "NOTE:" + Escaped(c.note));
  AppendLine(out, "END:VCARD");
}

}  // namespace

std::string ExportVcards(const std::vector<DirEntry>& entries, VcardVersion version) {
  std::string out;
  for (const DirEntry& e : entries) AppendCard(out, ContactFromEntry(e), version);
  return out;
}

}  // namespace korva
