#include "tools/korvadir/contact.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437.h"
#include "tools/korvadir/charset.h"

namespace korva {

namespace {

// Base letters of U+00C0 to U+017F, for the accented letters code page 437
// lacks (those it has never get here).
constexpr std::string_view kLatinBase =
    "AAAAAAACEEEEIIII"
    "DNOOOOOxOUUUUYTs"
    "aaaaaaaceeeeiiii"
    "dnooooo/ouuuuyty"  // U+00C0
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiIiJjKkkLlLlLlL"  // U+0100
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";  // U+0140
static_assert(kLatinBase.size() == 0x180 - 0xC0);

struct Fallback {
  char32_t from, to;  // a range of characters
  const char* text;   // what stands for each of them
};

// Plain forms of typographic characters people's address books are full of.
constexpr Fallback kFallbacks[] = {
    {0x0218, 0x0218, "S"},   {0x0219, 0x0219, "s"}, {0x021A, 0x021A, "T"},
    {0x021B, 0x021B, "t"},   {0x2000, 0x200A, " "}, {0x200B, 0x200F, ""},
    {0x2010, 0x2015, "-"},   {0x2018, 0x201B, "'"}, {0x201C, 0x201F, "\""},
    {0x2026, 0x2026, "..."}, {0x2032, 0x2032, "'"}, {0x2033, 0x2033, "\""},
    {0x2060, 0x2060, ""},    {0x2212, 0x2212, "-"}, {0x20AC, 0x20AC, "EUR"},
    {0x0300, 0x036F, ""},  // combining accents: the letter before them stays
    {0xFE00, 0xFE0F, ""},    {0xFEFF, 0xFEFF, ""},
};

// Decodes one UTF-8 character at `pos`; -1 for a byte that does not start a
// well-formed one (the caller then steps over that byte alone).
int32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || pos + length > text.size()) {
    ++pos;
    return -1;
  }
  int32_t ch = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return -1;
    }
    ch = (ch << 6) | (byte(pos + i) & 0x3F);
  }
  constexpr int32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < kSmallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    ++pos;
    return -1;
  }
  pos += length;
  return ch;
}

// Appends the code page 437 form of one character; false when it was replaced.
bool AppendCp437(std::string& out, int32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) {
    out += static_cast<char>(ch);
    return true;
  }
  if (ch == '\t' || ch == '\n' || ch == '\r') {
    out += ' ';  // a note's line breaks become blanks between its lines
    return true;
  }
  if (ch >= 0 && (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0))) {
    out += '?';  // a control character is never stored as one
    return false;
  }
  if (ch >= 0) {
    int code = UnicodeToCp437(static_cast<char32_t>(ch));
    if (code > 0) {
      out += static_cast<char>(code);
      return true;
    }
    if (ch >= 0xC0 && ch < 0x180) {
      out += kLatinBase[ch - 0xC0];
      return false;
    }
    for (const Fallback& f : kFallbacks) {
      if (static_cast<char32_t>(ch) >= f.from && static_cast<char32_t>(ch) <= f.to) {
        out += f.text;
        return false;
      }
    }
    // A letter with accents code page 437 lacks, as its plain letter.
    const char32_t base = DecomposedBase(static_cast<char32_t>(ch));
    if (base != 0 && UnicodeToCp437(base) > 0) {
      out += static_cast<char>(UnicodeToCp437(base));
      return false;
    }
  }
  out += '?';
  return false;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Appends the code page 437 form of UTF-8 text (see Utf8ToCp437).
void AppendAsCp437(std::string& out, std::string_view text, int& replaced) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const size_t start = out.size();
  std::string composed;
  bool checked = false;  // for characters that composing may change
  for (size_t pos = 0; pos < text.size();) {
    size_t plainEnd = pos;  // printable ASCII stays as it is
    while (plainEnd < text.size() && static_cast<unsigned char>(text[plainEnd] - 0x20) < 0x5F) {
      ++plainEnd;
    }
    out.append(text.substr(pos, plainEnd - pos));
    pos = plainEnd;
    if (pos == text.size()) break;
    if (!checked && static_cast<unsigned char>(text[pos]) >= 0x80) {
      checked = true;
      // Characters from U+0300 on (UTF-8 bytes from 0xCC) may need composing,
      // with the characters before them: the text is begun again, composed.
      const std::string_view rest = text.substr(pos);
      if (std::any_of(rest.begin(), rest.end(),
                      [](char c) { return static_cast<unsigned char>(c) >= 0xCC; })) {
        composed = ComposedText(text);
        text = composed;
        out.resize(start);
        pos = 0;
        continue;
      }
    }
    if (!AppendCp437(out, DecodeUtf8(text, pos))) ++replaced;
  }
}

// `scratch` holds the converted text on the way, so that one string serves
// every field of an entry.
void StoreField(Field& field, const std::string& utf8, TextCounts& counts, std::string& scratch) {
  scratch.clear();
  AppendAsCp437(scratch, utf8, counts.replaced);
  size_t length = scratch.size();
  while (length > 0 && scratch[length - 1] == ' ') --length;
  if (length > kFieldSize) ++counts.cut;
  field = BlankField();
  scratch.copy(field.data(), std::min<size_t>(length, kFieldSize));
}

}  // namespace

std::string Utf8ToCp437(std::string_view text, int& replaced) {
  std::string out;
  out.reserve(text.size());
  AppendAsCp437(out, text, replaced);
  return out;
}

std::string PrintableText(std::string_view utf8) {
  int replaced = 0;
  return Cp437ToUtf8(Utf8ToCp437(utf8, replaced));
}

DirEntry EntryFromContact(const Contact& contact, TextCounts& counts) {
  DirEntry entry = BlankEntry();
  std::string scratch;
  scratch.reserve(2 * kFieldSize);
  StoreField(entry.Name, contact.name, counts, scratch);
  StoreField(entry.Addr1, contact.addr[0], counts, scratch);
  StoreField(entry.Addr2, contact.addr[1], counts, scratch);
  StoreField(entry.Addr3, contact.addr[2], counts, scratch);
  StoreField(entry.Phone, contact.phone, counts, scratch);
  StoreField(entry.Note, contact.note, counts, scratch);
  return entry;
}

namespace {

// A field as UTF-8; printable ASCII, most fields' text, is the same in both.
std::string FieldUtf8(const Field& field) {
  const std::string text = FieldText(field);
  for (char c : text) {
    if (c < 0x20 || c >= 0x7F) return Cp437ToUtf8(text);
  }
  return text;
}

}  // namespace

Contact ContactFromEntry(const DirEntry& entry) {
  Contact c;
  c.name = FieldUtf8(entry.Name);
  c.addr[0] = FieldUtf8(entry.Addr1);
  c.addr[1] = FieldUtf8(entry.Addr2);
  c.addr[2] = FieldUtf8(entry.Addr3);
  c.phone = FieldUtf8(entry.Phone);
  c.note = FieldUtf8(entry.Note);
  // Code 0 shows as a blank; a field ending in it ends in blanks once shown.
  for (std::string* s : {&c.name, &c.addr[0], &c.addr[1], &c.addr[2], &c.phone, &c.note}) {
    *s = TrimRight(*s);
  }
  return c;
}

std::string JoinWords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (w.empty()) continue;
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

std::string PersonName(const std::string& family, const std::string& given,
                       const std::string& middle) {
  if (family.empty()) return "";
  const std::string rest = JoinWords({given, middle});
  return rest.empty() ? family : family + ", " + rest;
}

namespace {

// Blanks around the parts of an address are left-overs of folding and typing.
std::string_view Trimmed(std::string_view part) {
  while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
  while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
  return part;
}

// Calls `take` with each line of a text, without the CR of a CR LF line end.
template <class Take>
void ForEachLine(std::string_view text, Take take) {
  for (size_t start = 0;;) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    take(line);
    if (end == text.size()) return;
    start = end + 1;
  }
}

// Puts lines on the three address lines, those past the third joined to it.
struct AddressWriter {
  Contact& contact;
  int lines = 0;

  void Add(std::string_view line) {
    if (lines < 3) {
      contact.addr[lines++].assign(line);
    } else if (!line.empty()) {
      if (!contact.addr[2].empty()) contact.addr[2] += ", ";
      contact.addr[2] += line;
    }
  }
};

}  // namespace

void SetAddressLines(Contact& contact, const PostalAddress& address) {
  for (std::string& line : contact.addr) line.clear();
  AddressWriter out{contact};
  // Blank lines inside the street keep their place; at its end they go.
  int blanks = 0;
  ForEachLine(address.street, [&](std::string_view line) {
    if (line.empty()) {
      ++blanks;
      return;
    }
    for (; blanks > 0; --blanks) out.Add("");
    out.Add(line);
  });
  const auto part = [&](std::string_view line) {
    if (!Trimmed(line).empty()) out.Add(Trimmed(line));
  };
  ForEachLine(address.extended, part);
  ForEachLine(address.poBox, part);
  std::string place;
  for (std::string_view word :
       {Trimmed(address.locality), Trimmed(address.region), Trimmed(address.postalCode)}) {
    if (word.empty()) continue;
    if (!place.empty()) place += ' ';
    place += word;
  }
  part(place);
  part(address.country);
}

}  // namespace korva
