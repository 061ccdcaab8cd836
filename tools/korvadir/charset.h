// Character sets of contact text: conversions to UTF-8 through glibc's iconv,
// the UTF-8 check, and Unicode normal form C through libunistring.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// One conversion from a character set to UTF-8; owns its iconv descriptor.
class CharsetConverter {
 public:
  // A converter iconv does not know is not Valid().
  explicit CharsetConverter(const std::string& from);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the bytes of `in`, appending UTF-8 to `out`, and removes what it
  // converted from `in`. A character cut off at the end stays in `in` unless
  // `final`; bytes that are no character of the set become U+FFFD.
  void Convert(std::string_view& in, std::string& out, bool final);

 private:
  iconv_t cd_;
  size_t unit_;  // bytes of one code unit of the set
};

// The converters an input needs, each opened once, by the name a file gives.
class Charsets {
 public:
  // The converter from `name` (any case, as iconv names it); nullptr when
  // iconv knows no such set.
  CharsetConverter* Find(std::string_view name);

  // Text of `name` as UTF-8, or false when the set is unknown.
  bool ToUtf8(std::string_view name, std::string_view bytes, std::string& out);

 private:
  struct Known {
    std::string name;  // upper case
    std::unique_ptr<CharsetConverter> converter;
  };
  std::vector<Known> known_;
};

// True when `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// True for names of UTF-8 itself ("UTF-8", "utf8").
bool NamesUtf8(std::string_view charset);

// UTF-8 text in Unicode normal form C (composed: "e" and a combining acute
// become "é"). Text that is not well-formed UTF-8 comes back as it is.
std::string ComposedText(std::string_view text);

// The character a letter's canonical decomposition begins with ("e" for
// "ễ"); 0 for one that does not decompose.
char32_t DecomposedBase(char32_t ch);

}  // namespace korva
