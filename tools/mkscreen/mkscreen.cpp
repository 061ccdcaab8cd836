// mkscreen: makes a 4000-byte screen image (KORVA1.BIN ...) from its text source.
//
// The source holds the screen as it shows, so it can be read and edited:
//
//   # a comment
//   colour a 1E        a letter of the colour map and its attribute byte (hex;
//                      bit 7 blinks)
//   picture            then 25 rows |...| of 80 characters as they show (UTF-8
//                      glyphs of code page 437)
//   colours            then 25 rows |...| of 80 colour letters
//
// The bars mark where a row starts and ends, so blanks at its end stay.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

std::string source;
int lineNumber = 0;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "mkscreen: %s:%d: %s\n", source.c_str(), lineNumber, message.c_str());
  std::exit(1);
}

// The characters of a UTF-8 line.
std::vector<char32_t> Decode(const std::string& line) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= line.size()) Fail("bad UTF-8");
    char32_t ch = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(line[i + k]);
      if ((c & 0xC0) != 0x80) Fail("bad UTF-8");
      ch = (ch << 6) | (c & 0x3F);
    }
    out.push_back(ch);
    i += extra + 1;
  }
  return out;
}

// One |...| row of exactly 80 characters.
std::vector<char32_t> Row(const std::string& line) {
  std::vector<char32_t> chars = Decode(line);
  if (chars.size() != kCols + 2 || chars.front() != U'|' || chars.back() != U'|') {
    Fail("a row is | followed by 80 characters and |");
  }
  return {chars.begin() + 1, chars.end() - 1};
}

struct Source {
  std::map<char32_t, uint8_t> colours;
  std::vector<std::vector<char32_t>> picture, map;
};

Source Read(std::istream& in) {
  Source s;
  std::vector<std::vector<char32_t>>* rows = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (rows != nullptr && static_cast<int>(rows->size()) < kRows) {
      rows->push_back(Row(line));
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "picture") {
      rows = &s.picture;
    } else if (word == "colours") {
      rows = &s.map;
    } else if (word == "colour") {
      std::string letter, hex;
      words >> letter >> hex;
      const std::vector<char32_t> l = Decode(letter);
      char* end = nullptr;
      const unsigned long attr = std::strtoul(hex.c_str(), &end, 16);
      if (l.size() != 1 || hex.size() != 2 || *end != '\0') Fail("colour LETTER HEX");
      s.colours[l[0]] = static_cast<uint8_t>(attr);
    } else {
      Fail("unknown line: " + line);
    }
  }
  if (s.picture.size() != kRows || s.map.size() != kRows) Fail("25 picture and 25 colour rows");
  return s;
}

std::string Image(const Source& s) {
  std::string bytes;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const int code = korva::UnicodeToCp437(s.picture[r][c]);
      if (code < 0) Fail("row " + std::to_string(r + 1) + ": a character without a CP437 code");
      const auto colour = s.colours.find(s.map[r][c]);
      if (colour == s.colours.end()) Fail("row " + std::to_string(r + 1) + ": an undefined colour");
      bytes += static_cast<char>(code);
      bytes += static_cast<char>(colour->second);
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkscreen SOURCE IMAGE\n");
    return 2;
  }
  source = argv[1];
  std::ifstream in(source);
  if (!in) Fail("cannot be read");
  const std::string bytes = Image(Read(in));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
