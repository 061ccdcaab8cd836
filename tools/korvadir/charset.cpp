#include "tools/korvadir/charset.h"

#include <uninorm.h>
#include <unistr.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/upper.h"

namespace korva {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The bytes of one code unit: what is stepped over where a unit is no character.
size_t UnitSize(const std::string& name) {
  const std::string upper = UpperCase(name);
  if (upper.rfind("UTF-16", 0) == 0 || upper.rfind("UCS-2", 0) == 0) return 2;
  if (upper.rfind("UTF-32", 0) == 0 || upper.rfind("UCS-4", 0) == 0) return 4;
  return 1;
}

}  // namespace

CharsetConverter::CharsetConverter(const std::string& from)
    : cd_(iconv_open("UTF-8", from.c_str())), unit_(UnitSize(from)) {}

CharsetConverter::~CharsetConverter() {
  if (Valid()) iconv_close(cd_);
}

void CharsetConverter::Convert(std::string_view& in, std::string& out, bool final) {
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    const size_t old = out.size();
    // No character set here takes fewer bytes than its UTF-8 form does a third of.
    out.resize(old + 3 * left + 8);
    char* dst = out.data() + old;
    size_t room = out.size() - old;
    const size_t done = iconv(cd_, &src, &left, &dst, &room);
    out.resize(static_cast<size_t>(dst - out.data()));
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (errno == EINVAL && !final) break;
    // No character, or one cut off at the very end.
    out += kReplacement;
    const size_t skip = std::min(unit_, left);
    src += skip;
    left -= skip;
  }
  if (final) {
    // Ends a shift state (ISO-2022) and readies the descriptor for new text.
    char tail[16];
    char* dst = tail;
    size_t room = sizeof tail;
    iconv(cd_, nullptr, nullptr, &dst, &room);
    out.append(tail, static_cast<size_t>(dst - tail));
  }
  in = std::string_view(src, left);
}

CharsetConverter* Charsets::Find(std::string_view name) {
  const std::string upper = UpperCase(std::string(name));
  for (Known& k : known_) {
    if (k.name == upper) return k.converter->Valid() ? k.converter.get() : nullptr;
  }
  known_.push_back({upper, std::make_unique<CharsetConverter>(upper)});
  return known_.back().converter->Valid() ? known_.back().converter.get() : nullptr;
}

bool Charsets::ToUtf8(std::string_view name, std::string_view bytes, std::string& out) {
  CharsetConverter* converter = Find(name);
  if (converter == nullptr) return false;
  out.clear();
  converter->Convert(bytes, out, true);
  return true;
}

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (i == text.size()) return true;
  return u8_check(reinterpret_cast<const uint8_t*>(text.data() + i), text.size() - i) == nullptr;
}

bool NamesUtf8(std::string_view charset) {
  const std::string upper = UpperCase(std::string(charset));
  return upper == "UTF-8" || upper == "UTF8";
}

std::string ComposedText(std::string_view text) {
  // Characters below U+0300 are all in normal form C and never combine with
  // one before them; their UTF-8 bytes are all below 0xCC. Most names are such.
  bool plain = true;
  for (char c : text) plain = plain && static_cast<unsigned char>(c) < 0xCC;
  if (plain || !IsUtf8(text)) return std::string(text);
  size_t length = 0;
  uint8_t* composed = u8_normalize(UNINORM_NFC, reinterpret_cast<const uint8_t*>(text.data()),
                                   text.size(), nullptr, &length);
  if (composed == nullptr) return std::string(text);
  std::string out(reinterpret_cast<const char*>(composed), length);
  std::free(composed);
  return out;
}

char32_t DecomposedBase(char32_t ch) {
  const uint32_t one = ch;
  size_t length = 0;
  uint32_t* parts = u32_normalize(UNINORM_NFD, &one, 1, nullptr, &length);
  if (parts == nullptr) return 0;
  const char32_t base = length > 1 ? parts[0] : 0;
  std::free(parts);
  return base;
}

}  // namespace korva
