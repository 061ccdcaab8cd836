#include "tools/korvadir/contact.h"

#include <cstdint>

#include "platform/cp437.h"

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
  }
  out += '?';
  return false;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void StoreField(Field& field, const std::string& utf8, TextCounts& counts) {
  const std::string text = TrimRight(Utf8ToCp437(utf8, counts.replaced));
  if (text.size() > kFieldSize) ++counts.cut;
  SetField(field, text);
}

}  // namespace

std::string Utf8ToCp437(std::string_view text, int& replaced) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    if (!AppendCp437(out, DecodeUtf8(text, pos))) ++replaced;
  }
  return out;
}

DirEntry EntryFromContact(const Contact& contact, TextCounts& counts) {
  DirEntry entry = BlankEntry();
  StoreField(entry.Name, contact.name, counts);
  StoreField(entry.Addr1, contact.addr[0], counts);
  StoreField(entry.Addr2, contact.addr[1], counts);
  StoreField(entry.Addr3, contact.addr[2], counts);
  StoreField(entry.Phone, contact.phone, counts);
  StoreField(entry.Note, contact.note, counts);
  return entry;
}

Contact ContactFromEntry(const DirEntry& entry) {
  Contact c;
  c.name = Cp437ToUtf8(FieldText(entry.Name));
  c.addr[0] = Cp437ToUtf8(FieldText(entry.Addr1));
  c.addr[1] = Cp437ToUtf8(FieldText(entry.Addr2));
  c.addr[2] = Cp437ToUtf8(FieldText(entry.Addr3));
  c.phone = Cp437ToUtf8(FieldText(entry.Phone));
  c.note = Cp437ToUtf8(FieldText(entry.Note));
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

void SetAddressLines(Contact& contact, const PostalAddress& address) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : address.street + "\n") {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // Blank lines inside the street keep their place; at its end they go.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Blanks around the other parts are left-overs of folding and typing.
  const auto trim = [](const std::string& part) {
    const size_t begin = part.find_first_not_of(" \t");
    return begin == std::string::npos ? std::string() : TrimRight(part.substr(begin));
  };
  for (const std::string& part :
       {trim(address.extended), trim(address.poBox),
        JoinWords({trim(address.locality), trim(address.region), trim(address.postalCode)}),
        trim(address.country)}) {
    if (!part.empty()) lines.push_back(part);
  }
  for (int i = 0; i < 3; ++i) contact.addr[i] = i < static_cast<int>(lines.size()) ? lines[i] : "";
  for (size_t i = 3; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    contact.addr[2] += contact.addr[2].empty() ? lines[i] : ", " + lines[i];
  }
}

}  // namespace korva
