#include "tools/korvadir/vcard.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/upper.h"
#include "tools/korvadir/charset.h"

namespace korva {

namespace {

// The properties an entry takes something from, those that shape a card,
// and all the others.
enum class Name { Other, Fn, N, Org, Note, Tel, Adr, Email, Begin, End, Version };

// A property line once its continuation lines are joined.
struct Property {
  std::string_view name;  // as written, without its group ("item1.")
  Name kind = Name::Other;
  std::string_view paramText;  // ";..." between the name and the ':'
  std::string_view value;      // the line's, or its decoded text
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

struct Card {
  int begun = 0;
  std::string fn, n, org, note;
  bool hasFn = false, hasN = false, hasOrg = false, hasNote = false;
  bool version4 = false;  // where a TEL is a URI unless it says otherwise
  bool windows1252 = false;
  std::string unknownCharset;
  // The most preferred of each so far (see Prefer).
  Ranked tel, adr, email;
  bool hasTel = false, hasAdr = false, hasEmail = false;

  // Empties the card for the next one; its strings keep their room.
  void Clear(int line) {
    begun = line;
    for (std::string* s : {&fn, &n, &org, &note, &unknownCharset}) s->clear();
    hasFn = hasN = hasOrg = hasNote = version4 = windows1252 = false;
    hasTel = hasAdr = hasEmail = false;
  }
};

// Equality without regard to case, so "vCard" matches "VCARD".
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

// SameText where `upper` is in upper case already, as the names of the format are.
bool SameAsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (UpperChar(text[i]) != upper[i]) return false;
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

bool MentionsQuotedPrintable(std::string_view nameAndParams) {
  return UpperCase(std::string(nameAndParams)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// A base64 value: ENCODING=b, ENCODING=BASE64, or 2.1's bare BASE64.
bool MentionsBase64(std::string_view nameAndParams) {
  const std::string_view params =
      nameAndParams.substr(std::min(nameAndParams.find(';'), nameAndParams.size()));
  for (size_t i = 0; i < params.size(); ++i) {
    if (UpperChar(params[i]) != 'B') continue;
    if (SameAsUpper(params.substr(i, 6), "BASE64")) return true;
    const bool alone = i + 1 == params.size() || params[i + 1] == ';';
    if (alone && i >= 9 && SameAsUpper(params.substr(i - 9, 10), "ENCODING=B")) return true;
  }
  return false;
}

// A line of base64 text alone. vCard 2.1 lets a base64 value go on over
// lines that do not begin with a blank, up to a blank line; such a line has
// no ':', so it is never a property of its own.
bool IsBase64Text(std::string_view line) {
  if (line.empty()) return false;
  for (char c : line) {
    const bool digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '+' || c == '/' || c == '=';
    if (!digit) return false;
  }
  return true;
}

// A 2.1 quoted-printable value ends its line with '=' where it goes on.
bool SoftBreak(std::string_view line) {
  if (line.empty() || line.back() != '=') return false;
  const size_t colon = ValueColon(line);
  return colon != std::string::npos && MentionsQuotedPrintable(line.substr(0, colon));
}

// The name of the property a line holds, without its group.
std::string_view PropertyName(std::string_view beforeColon) {
  std::string_view name = Trimmed(beforeColon.substr(0, beforeColon.find(';')));
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  return name;
}

constexpr std::pair<std::string_view, Name> kNames[] = {
    {"FN", Name::Fn},           {"N", Name::N},         {"ORG", Name::Org},
    {"NOTE", Name::Note},       {"TEL", Name::Tel},     {"ADR", Name::Adr},
    {"EMAIL", Name::Email},     {"BEGIN", Name::Begin}, {"END", Name::End},
    {"VERSION", Name::Version},
};

Name NameOf(std::string_view name) {
  for (const auto& [text, kind] : kNames) {
    if (SameAsUpper(name, text)) return kind;
  }
  return Name::Other;
}

bool IsContactProperty(Name name) {
  return name != Name::Other && name != Name::Begin && name != Name::End && name != Name::Version;
}

// Pieces of a value between separators; those past the 16th are dropped
// (no component an entry takes comes after the seventh).
struct Pieces {
  std::array<std::string_view, 16> piece;
  size_t count = 0;
  std::string_view operator[](size_t i) const { return i < count ? piece[i] : std::string_view(); }
};

// Pieces of `text` between unescaped separators, still escaped.
Pieces SplitUnescaped(std::string_view text, char separator) {
  Pieces pieces;
  size_t start = 0;
  for (size_t i = 0; i < text.size() && pieces.count + 1 < pieces.piece.size(); ++i) {
    if (text[i] == '\\') {
      ++i;  // the escaped character is never a separator
    } else if (text[i] == separator) {
      pieces.piece[pieces.count++] = text.substr(start, i - start);
      start = i + 1;
    }
  }
  if (pieces.count + 1 == pieces.piece.size()) {
    text = text.substr(0, std::min(text.find(separator, start), text.size()));
  }
  pieces.piece[pieces.count++] = text.substr(std::min(start, text.size()));
  return pieces;
}

// Appends a text value with its escapes undone: \n is a line break, \, \;
// and \\ the character itself; any other escaped character stands for itself too.
void AppendUnescaped(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t escape = std::min(text.find('\\', i), text.size());
    out.append(text.substr(i, escape - i));
    if (escape + 1 >= text.size()) {
      out.append(text.substr(escape));  // a backslash at the very end stays
      return;
    }
    const char c = text[escape + 1];
    out += (c == 'n' || c == 'N') ? '\n' : c;
    i = escape + 2;
  }
}

std::string Unescape(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  AppendUnescaped(out, text);
  return out;
}

// The values of a list (comma-separated) component, unescaped, joined by
// `glue`, into `out`.
void SetListText(std::string& out, std::string_view component, std::string_view glue) {
  out.clear();
  size_t start = 0;
  for (size_t i = 0; i <= component.size(); ++i) {
    if (i < component.size() && component[i] == '\\') {
      ++i;
    } else if (i == component.size() || component[i] == ',') {
      const std::string_view piece = component.substr(start, i - start);
      start = i + 1;
      if (piece.empty()) continue;
      if (!out.empty()) out += glue;
      AppendUnescaped(out, piece);
    }
  }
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

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The bytes of a base64 value; blanks in it are passed over, it ends at '='.
std::string Base64Decoded(std::string_view text) {
  std::string out;
  uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    if (c == '=') break;
    const int digit = Base64Digit(c);
    if (digit < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(digit);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return out;
}

std::string_view Unquoted(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

// Reads a property's name and value; its parameters are read only for the
// properties an entry takes (ReadParams).
bool ParseProperty(std::string_view line, Property& p, size_t colon = std::string::npos) {
  if (colon == std::string::npos) colon = ValueColon(line);
  if (colon == std::string::npos) return false;
  const size_t nameEnd = std::min(line.find(';'), colon);
  p.name = PropertyName(line.substr(0, nameEnd));
  if (p.name.empty()) return false;
  p.kind = NameOf(p.name);
  p.paramText = line.substr(nameEnd, colon - nameEnd);
  p.value = line.substr(colon + 1);
  return true;
}

// What the parameters of a property say, read in one pass.
struct Params {
  bool base64 = false, quotedPrintable = false;
  std::string_view charset;
  int rank = 100;  // PREF=n, or 1 for TYPE=pref
  bool faxOrPager = false;
  bool uri = false;   // VALUE=uri
  bool text = false;  // VALUE=text
};

// One value of a parameter (TYPE and others may list several).
void TakeParamValue(Params& params, std::string_view key, std::string_view value) {
  if (SameText(key, "ENCODING") || SameText(key, "TYPE")) {
    params.base64 = params.base64 || SameText(value, "B") || SameText(value, "BASE64");
    params.quotedPrintable = params.quotedPrintable || SameText(value, "QUOTED-PRINTABLE");
  }
  if (SameText(key, "TYPE")) {
    if (SameText(value, "PREF")) params.rank = std::min(params.rank, 1);
    params.faxOrPager = params.faxOrPager || SameText(value, "FAX") || SameText(value, "PAGER");
  } else if (SameText(key, "VALUE")) {
    params.uri = params.uri || SameText(value, "URI");
    params.text = params.text || SameText(value, "TEXT");
  } else if (SameText(key, "PREF")) {
    const int n = std::atoi(std::string(value).c_str());
    if (n >= 1 && n < params.rank) params.rank = n;
  } else if (SameText(key, "CHARSET") && params.charset.empty()) {
    params.charset = value;
  }
}

// Reads ";KEY=value,value;..." (a bare value is a TYPE, as 2.1 writes them).
Params ReadParams(std::string_view rest) {
  Params params;
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the ';' before each parameter
    size_t end = 0;
    for (bool quoted = false; end < rest.size() && (quoted || rest[end] != ';'); ++end) {
      if (rest[end] == '"') quoted = !quoted;
    }
    const std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end);
    const size_t eq = piece.find('=');
    const std::string_view key =
        eq == std::string_view::npos ? "TYPE" : Trimmed(piece.substr(0, eq));
    const std::string_view values =
        Unquoted(Trimmed(eq == std::string_view::npos ? piece : piece.substr(eq + 1)));
    for (size_t start = 0; start <= values.size();) {
      const size_t comma = std::min(values.find(',', start), values.size());
      TakeParamValue(params, key, Trimmed(values.substr(start, comma - start)));
      start = comma + 1;
    }
  }
  return params;
}

// The value as UTF-8 text: base64 or quoted-printable undone, then converted
// from the character set it names; undeclared bytes that are not UTF-8 are
// read as windows-1252, the set such programs write.
// `decoded` and `converted` hold the value where it had to change.
void DecodeValue(Property& p, const Params& params, Card& card, Charsets& charsets,
                 std::string& decoded, std::string& converted) {
  if (params.base64) {
    decoded = Base64Decoded(p.value);
    p.value = decoded;
  } else if (params.quotedPrintable) {
    decoded = DecodeHex(p.value, '=');
    p.value = decoded;
  }
  if (!params.charset.empty() && !NamesUtf8(params.charset)) {
    if (charsets.ToUtf8(params.charset, p.value, converted)) {
      p.value = converted;
      return;
    }
    if (card.unknownCharset.empty()) card.unknownCharset = params.charset;
  }
  if (!IsUtf8(p.value)) {
    charsets.ToUtf8("WINDOWS-1252", p.value, converted);
    p.value = converted;
    card.windows1252 = true;
  }
}

// Keeps the value when it is preferred to the one held: the first of the
// lowest rank, faxes and pagers only when there is nothing else.
void KeepIfPreferred(Ranked& best, bool& has, const Property& p, const Params& params) {
  if (has && !(best.faxOrPager && !params.faxOrPager) &&
      !(best.faxOrPager == params.faxOrPager && params.rank < best.rank)) {
    return;
  }
  has = true;
  best.value = p.value;
  best.rank = params.rank;
  best.faxOrPager = params.faxOrPager;
  best.uri = params.uri;
  best.text = params.text;
}

// Where a card keeps the text of a property it takes once.
struct Scratch {
  std::string decoded, converted;
};

void TakeProperty(Card& card, Property& p, Charsets& charsets, Scratch& scratch) {
  if (p.kind == Name::Version) card.version4 = Trimmed(p.value) == "4.0";
  if (!IsContactProperty(p.kind)) return;
  const Params params = ReadParams(p.paramText);
  DecodeValue(p, params, card, charsets, scratch.decoded, scratch.converted);
  auto once = [&](bool& has, std::string& into) {
    if (!has) into = p.value;
    has = true;
  };
  switch (p.kind) {
    case Name::Fn:
      return once(card.hasFn, card.fn);
    case Name::N:
      return once(card.hasN, card.n);
    case Name::Org:
      return once(card.hasOrg, card.org);
    case Name::Note:
      return once(card.hasNote, card.note);
    case Name::Tel:
      return KeepIfPreferred(card.tel, card.hasTel, p, params);
    case Name::Adr:
      return KeepIfPreferred(card.adr, card.hasAdr, p, params);
    case Name::Email:
      return KeepIfPreferred(card.email, card.hasEmail, p, params);
    default:
      return;
  }
}

// A tel: URI as a number to dial: an extension follows the number after a
// comma, the modem's pause.
std::string PhoneFromUri(std::string_view uri) {
  if (uri.size() >= 4 && SameText(uri.substr(0, 4), "tel:")) uri.remove_prefix(4);
  const Pieces parts = SplitUnescaped(uri, ';');
  std::string number = DecodeHex(parts[0], '%');
  for (size_t i = 1; i < parts.count; ++i) {
    if (parts[i].size() > 4 && SameText(parts[i].substr(0, 4), "ext=")) {
      number += "," + DecodeHex(parts[i].substr(4), '%');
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

void SetAddress(PostalAddress& a, const std::string& adr) {
  const Pieces c = SplitUnescaped(adr, ';');
  SetListText(a.poBox, c[0], ", ");
  SetListText(a.extended, c[1], "\n");
  SetListText(a.street, c[2], "\n");
  SetListText(a.locality, c[3], ", ");
  SetListText(a.region, c[4], ", ");
  SetListText(a.postalCode, c[5], ", ");
  SetListText(a.country, c[6], ", ");
}

// The parts of a name, kept from card to card.
struct NameParts {
  std::string family, given, middle, org;
  PostalAddress address;
};

// Fills `c` from a card, every field of it.
void FillContact(const Card& card, Contact& c, NameParts& parts) {
  c.line = card.begun;
  c.windows1252 = card.windows1252;
  c.unknownCharset = card.unknownCharset;
  const Pieces n = SplitUnescaped(card.n, ';');
  SetListText(parts.family, n[0], " ");
  SetListText(parts.given, n[1], " ");
  SetListText(parts.middle, n[2], " ");
  SetListText(parts.org, SplitUnescaped(card.org, ';')[0], " ");
  bool orgUsed = false;
  c.name = PersonName(parts.family, parts.given, parts.middle);
  if (c.name.empty()) c.name = Unescape(card.fn);
  if (c.name.empty()) c.name = JoinWords({parts.given, parts.middle});
  if (c.name.empty()) {
    c.name = parts.org;
    orgUsed = true;
  }
  for (std::string& line : c.addr) line.clear();
  if (card.hasAdr) {
    SetAddress(parts.address, card.adr.value);
    SetAddressLines(c, parts.address);
  }
  c.phone.clear();
  if (card.hasTel) c.phone = PhoneText(card.tel, card.version4);
  c.note.clear();
  AppendUnescaped(c.note, card.note);
  if (c.note.empty() && !orgUsed && parts.org != c.name) c.note = parts.org;
  if (c.note.empty() && card.hasEmail) AppendUnescaped(c.note, card.email.value);
}

bool IsBlank(std::string_view line) {
  return Trimmed(line).empty();
}

bool IsMarker(const Property& p, Name name) {
  return p.kind == name && SameAsUpper(Trimmed(p.value), "VCARD");
}

// Reads cards from physical lines: joins each property's continuation lines
// (folding, and the soft line breaks of quoted-printable values), then takes
// the property into the card it belongs to. A property no entry takes keeps
// only its name and parameters, so a photo costs no memory.
class CardReader {
 public:
  CardReader(Charsets& charsets, const ContactSink& take) : charsets_(charsets), take_(take) {}

  bool Line(std::string_view physical, int number, InputError& error) {
    const bool folded = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    // After a soft line break the next line is the value's text, a blank
    // that begins it included: no folding.
    if (pending_ && softBreak_) {
      if (!passing_) line_.pop_back();  // the '=' that breaks the line
      Append(physical);
    } else if (pending_ && folded && !line_.empty()) {
      Append(physical.substr(1));
    } else if (pending_ && base64_ && IsBase64Text(physical)) {
      Append(physical);
    } else {
      if (pending_ && !TakeLine(error)) return false;
      Start(physical, number);
    }
    return true;
  }

  bool Finish(InputError& error) {
    if (pending_ && !TakeLine(error)) return false;
    if (inCard_) {
      error = {card_.begun, "the card begun on this line has no END:VCARD"};
      return false;
    }
    return true;
  }

 private:
  void Start(std::string_view physical, int number) {
    pending_ = true;
    number_ = number;
    const size_t colon = colon_ = ValueColon(physical);
    const std::string_view name = colon == std::string_view::npos
                                      ? std::string_view()
                                      : PropertyName(physical.substr(0, colon));
    passing_ = !name.empty() && NameOf(name) == Name::Other;
    base64_ = !name.empty() && MentionsBase64(physical.substr(0, colon));
    if (passing_) {
      line_.assign(physical.substr(0, colon + 1));
      quotedPrintable_ = MentionsQuotedPrintable(physical.substr(0, colon));
      softBreak_ = quotedPrintable_ && physical.ends_with('=');
    } else {
      line_.assign(physical);
      softBreak_ = SoftBreak(line_);
    }
  }

  void Append(std::string_view more) {
    if (passing_) {
      softBreak_ = quotedPrintable_ && more.ends_with('=');
      return;
    }
    if (line_.size() < LineReader::kMaxLine) {
      line_.append(more.substr(0, LineReader::kMaxLine - line_.size()));
    }
    softBreak_ = SoftBreak(line_);
  }

  bool TakeLine(InputError& error) {
    pending_ = false;
    if (IsBlank(line_)) return true;
    if (!ParseProperty(line_, property_, passing_ ? line_.size() - 1 : colon_)) {
      error = {number_, inCard_ ? "not a vCard property (no ':' after its name)"
                                : "text outside a card, where BEGIN:VCARD was expected"};
      return false;
    }
    if (IsMarker(property_, Name::Begin)) {
      if (inCard_) {
        error = {number_,
                 "a card begins inside the card begun on line " + std::to_string(card_.begun)};
        return false;
      }
      card_.Clear(number_);
      inCard_ = true;
    } else if (!inCard_) {
      error = {number_, "text outside a card, where BEGIN:VCARD was expected"};
      return false;
    } else if (IsMarker(property_, Name::End)) {
      FillContact(card_, contact_, parts_);
      take_(contact_);
      inCard_ = false;
    } else {
      TakeProperty(card_, property_, charsets_, scratch_);
    }
    return true;
  }

  Charsets& charsets_;
  const ContactSink& take_;
  std::string line_;  // the property line being joined
  int number_ = 0;    // where it began
  size_t colon_ = 0;  // where its value begins, npos when its first line has no ':'

  bool pending_ = false, passing_ = false, quotedPrintable_ = false, softBreak_ = false;
  bool base64_ = false;  // the property's value is base64
  Property property_;
  Card card_;
  bool inCard_ = false;
  // Kept from card to card, so that their strings keep their room.
  Contact contact_;
  NameParts parts_;
  Scratch scratch_;
};

}  // namespace

bool BeginsCard(std::string_view line) {
  Property p{};
  return ParseProperty(line, p) && IsMarker(p, Name::Begin);
}

bool ReadVcards(LineReader& lines, Charsets& charsets, const ContactSink& take, InputError& error) {
  CardReader reader(charsets, take);
  std::string_view line;
  while (lines.Next(line)) {
    if (!reader.Line(line, lines.LineNumber(), error)) return false;
  }
  return reader.Finish(error);
}

bool ImportVcards(std::string_view text, std::vector<Contact>& contacts, InputError& error) {
  contacts.clear();
  TextSource source(text);
  LineReader lines(source);
  Charsets charsets;
  return ReadVcards(
      lines, charsets, [&](Contact& c) { contacts.push_back(std::move(c)); }, error);
}

namespace {

std::string Escaped(const std::string& text) {
  if (text.find_first_of("\\,;") == std::string::npos) return text;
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
  if (line.size() <= 75) {
    out += line;
    out += "\r\n";
    return;
  }
  size_t width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool startsCharacter = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    size_t length = 1;
    if (startsCharacter) {
      while (i + length < line.size() &&
             (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) {
        ++length;
      }
      if (width + length > 75) {
        out += "\r\n ";
        width = 1;
      }
    }
    out += line[i];
    ++width;
  }
  out += "\r\n";
}

void AppendCard(std::string& out, const Contact& c, VcardVersion version, const std::string& uid) {
  AppendLine(out, "BEGIN:VCARD");
  AppendLine(out, version == VcardVersion::V4 ? "VERSION:4.0" : "VERSION:3.0");
  if (!uid.empty()) {
    AppendLine(out, std::string("PRODID:") + kVcardProductId);
    AppendLine(out, "UID:" + uid);
  }
  AppendLine(out, "FN:" + Escaped(c.name));
  const size_t comma = c.name.find(", ");
  const std::string family = comma == std::string::npos ? c.name : c.name.substr(0, comma);
  const std::string given = comma == std::string::npos ? "" : c.name.substr(comma + 2);
  AppendLine(out, "N:" + Escaped(family) + ";" + Escaped(given) + ";;;");
  int lines = 3;
  while (lines > 0 && c.addr[lines - 1].empty()) --lines;
  if (lines > 0) {
    std::string street;
    for (int i = 0; i < lines; ++i) street += (i > 0 ? "\\n" : "") + Escaped(c.addr[i]);
    AppendLine(out, "ADR:;;" + street + ";;;;");
  }
  if (!c.phone.empty()) {
    AppendLine(out, (version == VcardVersion::V4 ? "TEL;VALUE=text:" : "TEL:") + Escaped(c.phone));
  }
  if (!c.note.empty()) AppendLine(out, "NOTE:" + Escaped(c.note));
  AppendLine(out, "END:VCARD");
}

}  // namespace

std::string ExportVcards(const std::vector<DirEntry>& entries, VcardVersion version) {
  std::string out;
  for (const DirEntry& e : entries) AppendCard(out, ContactFromEntry(e), version, "");
  return out;
}

std::string VcardOfEntry(const DirEntry& entry, VcardVersion version, const std::string& uid) {
  std::string out;
  AppendCard(out, ContactFromEntry(entry), version, uid);
  return out;
}

}  // namespace korva
