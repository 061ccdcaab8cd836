// korvadir's input as it comes: line ends as editors count them, UTF-16 told
// from its first bytes, input that arrives a few bytes at a time, lines too
// long to keep, and a source that fails.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/korvadir/linereader.h"

namespace korva {
namespace {

// Gives its text `step` bytes a read, then -1 when `fails`.
class TrickleSource : public InputSource {
 public:
  TrickleSource(std::string text, size_t step, bool fails = false)
      : text_(std::move(text)), step_(step), fails_(fails) {}
  long Read(char* buffer, size_t size) override {
    if (pos_ == text_.size()) return fails_ ? -1 : 0;
    const size_t n = std::min({size, step_, text_.size() - pos_});
    std::memcpy(buffer, text_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string text_;
  size_t step_, pos_ = 0;
  bool fails_;
};

struct Line {
  int number;
  std::string text;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << line.number << ":" << testing::PrintToString(line.text);
}

std::vector<Line> Lines(InputSource& source) {
  LineReader reader(source);
  std::vector<Line> lines;
  std::string_view line;
  while (reader.Next(line)) lines.push_back({reader.LineNumber(), std::string(line)});
  return lines;
}

// Each case read whole, a byte at a time and three bytes at a time, so that
// a CR LF or a UTF-16 character falls across reads.
std::vector<Line> LinesEveryWay(const std::string& bytes) {
  TrickleSource whole(bytes, bytes.size() + 1);
  const std::vector<Line> lines = Lines(whole);
  for (size_t step : {1, 3}) {
    TrickleSource pieces(bytes, step);
    EXPECT_EQ(Lines(pieces), lines) << "read " << step << " bytes at a time";
  }
  return lines;
}

std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes;
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

TEST(KorvadirInput, LinesEndAsAnEditorCountsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"LF, CR LF, no end on the last", "a\nb\r\nc", {{1, "a"}, {2, "b"}, {3, "c"}}},
      {"CR CR LF (iOS) is one line end",
       "BEGIN\r\r\nFN:A\r\r\n x\r\r\n",
       {{1, "BEGIN"}, {2, "FN:A"}, {3, " x"}}},
      {"lone CRs, a blank line between", "a\rb\r\rc\r", {{1, "a"}, {2, "b"}, {3, ""}, {4, "c"}}},
      {"blank lines keep their numbers", "\n\na\n", {{1, ""}, {2, ""}, {3, "a"}}},
      {"a UTF-8 byte-order mark goes", "\xEF\xBB\xBFName\n", {{1, "Name"}}},
      {"files joined with cat: the mark of each goes",
       "\xEF\xBB\xBF"
       "BEGIN\r\nEND\r\n\xEF\xBB\xBF"
       "BEGIN\r\n",
       {{1, "BEGIN"}, {2, "END"}, {3, "BEGIN"}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinesEveryWay(c.bytes), c.lines) << c.what;
  }
}

TEST(KorvadirInput, Utf16IsToldFromItsFirstBytesAndReadAsUtf8) {
  // "Zoë" and a character past U+FFFF (a surrogate pair), CR LF line ends.
  const std::u16string text = u"BEGIN:VCARD\r\nFN:Zo\u00EB \U0001F600\r\nEND:VCARD\r\n";
  const std::vector<Line> want = {
      {1, "BEGIN:VCARD"}, {2, "FN:Zo\xC3\xAB \xF0\x9F\x98\x80"}, {3, "END:VCARD"}};
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"little endian with its mark", "\xFF\xFE" + Utf16(text, false), TextEncoding::Utf16Le},
      {"big endian with its mark", "\xFE\xFF" + Utf16(text, true), TextEncoding::Utf16Be},
      {"little endian without a mark", Utf16(text, false), TextEncoding::Utf16Le},
      {"big endian without a mark", Utf16(text, true), TextEncoding::Utf16Be},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinesEveryWay(c.bytes), want) << c.what;
    TextSource source(c.bytes);
    LineReader reader(source);
    std::string_view line;
    reader.Next(line);
    EXPECT_EQ(reader.Encoding(), c.encoding) << c.what;
  }
  // A stray zero byte in 8-bit text does not make it UTF-16.
  const std::string strayZero("BEGIN:VCARD\nFN:A\0B\nEND:VCARD\n", 28);
  TextSource stray(strayZero);
  LineReader reader(stray);
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "BEGIN:VCARD");
  EXPECT_EQ(reader.Encoding(), TextEncoding::Utf8);
  // A unit cut off at the end is no character.
  EXPECT_EQ(LinesEveryWay("\xFF\xFE" + Utf16(u"ab", false) + "c"),
            (std::vector<Line>{{1, "ab\xEF\xBF\xBD"}}));
}

TEST(KorvadirInput, ALineTooLongToKeepIsCutAndTheNextOnesFollow) {
  const std::string photo = "PHOTO:" + std::string(3 * LineReader::kMaxLine, 'A');
  for (const char* end : {"\n", "\r\n", "\r\r\n"}) {
    TrickleSource source(photo + end + "FN:After" + end + "END", 65536);
    const std::vector<Line> lines = Lines(source);
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(end);
    EXPECT_EQ(lines[0].text, photo.substr(0, LineReader::kMaxLine));
    EXPECT_EQ(lines[1], (Line{2, "FN:After"}));
    EXPECT_EQ(lines[2], (Line{3, "END"}));
  }
}

TEST(KorvadirInput, AFailedReadIsTold) {
  TrickleSource source("a\nb", 1, true);
  LineReader reader(source);
  std::string_view line;
  while (reader.Next(line)) {
  }
  EXPECT_TRUE(reader.Failed());
  TrickleSource good("a\nb", 1);
  LineReader fine(good);
  while (fine.Next(line)) {
  }
  EXPECT_FALSE(fine.Failed());
}

}  // namespace
}  // namespace korva
