// Whatever the files hold and whatever a caller asks for, windows, lists and
// fields stay within the 80 x 25 screen: a text too long for its screen is cut
// where it is shown, and the toolkit cuts or moves what would run past an edge
// (a line written past column 80 would go on in the next row).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/config.h"
#include "tests/program_fixture.h"
#include "tests/ui_fixture.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/poplist.h"
#include "ui/windows.h"

namespace korva::testing {
namespace {

constexpr Cell kUntouched{'.', 0x00};

// The cells that differ from a screen filled with kUntouched, as a rectangle;
// `solid` tells whether they fill it exactly (a frame that ran on into the next
// row does not).
struct Changed {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool solid = false;
};

Changed ChangedCells(const ScreenImage& image) {
  Changed c{kScreenRows + 1, kScreenCols + 1, 0, 0};
  int count = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      if (image.at(row, col) == kUntouched) continue;
      ++count;
      c.top = std::min(c.top, row), c.bottom = std::max(c.bottom, row);
      c.left = std::min(c.left, col), c.right = std::max(c.right, col);
    }
  }
  c.solid = count > 0 && count == (c.bottom - c.top + 1) * (c.right - c.left + 1);
  return c;
}

class ScreenBounds : public UiTest {
 protected:
  void SetUp() override { os.screen.image.cells.fill(kUntouched); }
};

TEST_F(ScreenBounds, AWindowAskedForPastAnEdgeIsCutToTheScreen) {
  const struct {
    int top, left, bottom, right;
    Changed want;  // the frame included
  } cases[] = {
      {10, 60, 12, 120, {9, 59, 13, 80, true}},
      {10, -5, 12, 10, {9, 1, 13, 11, true}},
      {0, 20, 40, 30, {1, 19, 25, 31, true}},
      {5, 10, 7, 19, {4, 9, 8, 20, true}},  // a window that fits is as asked
  };
  for (const auto& c : cases) {
    SetUp();
    MakeWindow(ui, {.interior = {c.top, c.left, c.bottom, c.right},
                    .fore = 15,
                    .back = 1,
                    .explode = true,
                    .title = "TITLE"});
    const Changed got = ChangedCells(os.screen.image);
    EXPECT_TRUE(got.solid) << c.left << "-" << c.right;
    EXPECT_EQ(std::vector<int>({got.top, got.left, got.bottom, got.right}),
              std::vector<int>({c.want.top, c.want.left, c.want.bottom, c.want.right}))
        << c.left << "-" << c.right;
  }
}

TEST_F(ScreenBounds, AListTooWideOrTooLowForItsPlaceMovesOntoTheScreen) {
  const struct {
    std::string position;
    int itemLength, rows;
    Changed want;
  } cases[] = {
      {"8:30", 300000, 10, {8, 1, 21, 80, true}},  // cut to 78 columns, moved left
      {"8:70", 20, 10, {8, 59, 21, 80, true}},
      {"24:10", 8, 10, {21, 9, 25, 18, true}},  // one row shown
      {"20:1", 8, 10, {20, 1, 25, 10, true}},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::vector<std::string> items(12, std::string(static_cast<size_t>(c.itemLength), 'x'));
    os.Key(key::Down).Key(key::Esc);
    PopList(ui, items, {.title = "T", .rows = c.rows, .position = c.position});
    os.ExpectScriptUsed();
    const Changed got = ChangedCells(os.screen.image);
    EXPECT_TRUE(got.solid) << c.position;
    EXPECT_EQ(std::vector<int>({got.top, got.left, got.bottom, got.right}),
              std::vector<int>({c.want.top, c.want.left, c.want.bottom, c.want.right}))
        << c.position;
  }
}

TEST_F(ScreenBounds, AFieldPastTheLastColumnEndsThere) {
  os.Key(key::Enter);
  Locate(ui, 10, 60);
  std::string text(300000, 'y');
  KeyCode last = 0;
  EditLine(ui, text, 60, 400, last);
  EXPECT_EQ(text, std::string(300000, 'y'));  // 21 cells shown, the text kept whole
  for (int col = 1; col <= kScreenCols; ++col)
    os.screen.image.at(3, col) = kUntouched;  // the clock
  const Changed got = ChangedCells(os.screen.image);
  EXPECT_TRUE(got.solid);
  EXPECT_EQ(std::vector<int>({got.top, got.left, got.bottom, got.right}),
            std::vector<int>({10, 60, 10, 80}));
}

// "KORVA.CFG" with every text far too long (prefix A 300,000 characters), its
// texts full of control bytes and blanks so that no screen may take them for
// the end of a text; the whole file within what is read of it.
std::string LongText(size_t length) {
  static constexpr unsigned char kBytes[] = {0x01, 0x07, 0x08, 0x09, 0x0B, 0x0C,
                                             0x1A, 0x1B, 0x7F, 0x9B, 0xFF, ' '};
  std::string text(length, 'z');
  for (size_t i = 0; i < text.size(); i += 5) text[i] = static_cast<char>(kBytes[i % 12]);
  return text;
}

std::string HugeSettingsFile() {
  std::string bytes = "0,0,1,0,0,0,0,0,0,0\r\n";
  auto line = [&](size_t length) { bytes += "\"" + LongText(length) + "\"\r\n"; };
  line(100000);
  for (int i = 0; i < 4; ++i) line(50000);
  for (int i = 0; i < 5; ++i) line(0);
  line(300000);
  for (int i = 0; i < 9; ++i) line(100 + static_cast<size_t>(i));
  return bytes;
}

TEST(SettingsTexts, AreKeptUpTo255CharactersAndTheLinesCutNamed) {
  Settings s;
  std::vector<int> cut;
  ParseSettings(HugeSettingsFile(), s, &cut);
  EXPECT_EQ(s.ModemInit, LongText(255));
  for (const std::string& line : s.ReturnAddress) EXPECT_EQ(line, LongText(255));
  EXPECT_EQ(s.Prefixes[0], LongText(255));
  for (int k = 1; k < 10; ++k) EXPECT_EQ(s.Prefixes[k], LongText(99 + k)) << k;  // whole
  EXPECT_EQ(cut, (std::vector<int>{2, 3, 4, 5, 6, 12}));

  // Texts that fit are read as they are.
  Settings fits;
  ParseSettings(FormatSettings(s), fits);
  EXPECT_EQ(fits.ModemInit, s.ModemInit);
  EXPECT_EQ(fits.Prefixes, s.Prefixes);
  EXPECT_EQ(fits.ReturnAddress, s.ReturnAddress);
}

using HugeFiles = ProgramFixture;

TEST_F(HugeFiles, ThePrefixListOfAHugeSettingsFileKeepsItsFrame) {
  tmp.Write("KORVA.CFG", HugeSettingsFile());
  tmp.Write("PHONE.DIR", DirectoryWith({"Adams"}));
  std::string picture;
  os.Key('E')
      .Key(key::Enter)  // EDIT PREFIXES
      .Then([&] { picture = os.Picture(8, 29, 14, 25); })
      .Key(key::Esc);
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  // The list of prefixes is 22 columns wide, items from row 11, column 30,
  // its frame on columns 29 and 52; nothing runs on to the right of it.
  const std::vector<std::string> rows = [&] {
    std::vector<std::string> r;
    size_t at = 1;
    for (size_t nl; (nl = picture.find('\n', at)) != std::string::npos; at = nl + 1)
      r.push_back(picture.substr(at, nl - at));
    return r;
  }();
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0], "╒══════════════════════╕ ") << picture;
  EXPECT_EQ(rows[1], "│       PREFIXES       │ ") << picture;
  EXPECT_EQ(rows[13], "╘══════════════════════╛ ") << picture;
  for (int k = 1; k <= 10; ++k) {
    const std::string& row = rows[static_cast<size_t>(2 + k)];
    EXPECT_EQ(row.substr(row.size() - 4), "│ ") << k << picture;
  }
  EXPECT_EQ(os.Text(11, 30, 22), LongText(22));
}

// A directory whose names fill all 32 columns with control bytes, ESC and
// CSI among them: the screens show them as characters in exactly the cells a
// plain name of that length takes.
TEST_F(HugeFiles, NamesOfControlBytesTakeTheCellsOfAnyOtherName) {
  std::vector<std::string> wild, plain;
  for (int i = 0; i < 12; ++i) {
    std::string name;
    for (int j = 0; j < 32; ++j) {
      static constexpr unsigned char kBytes[] = {0x1B, '[',  0x9B, 0x07, 0x0D, 0x0A,
                                                 0x08, 0x09, 0x7F, 0x0C, 0x9D, 0x1A};
      name += static_cast<char>(kBytes[static_cast<size_t>(i + j) % sizeof kBytes]);
    }
    name[0] = static_cast<char>('A' + i);  // in the order of the plain names
    wild.push_back(name);
    plain.push_back(std::string(1, static_cast<char>('A' + i)) + std::string(31, 'n'));
  }
  // The browse list, then the main menu with the first entry selected.
  auto browse = [&](const std::vector<std::string>& names) {
    tmp.Write("PHONE.DIR", DirectoryWith(names));
    os.SetClock(12, 23, 2026, 36000);
    std::vector<ScreenImage> shown;
    os.Key(key::Enter)  // SELECT A NUMBER
        .Then([&] { shown.push_back(os.screen.image); })
        .Key(key::Enter)
        .Then([&] { shown.push_back(os.screen.image); });
    Run({"/STANDALONE", "PHONE"});
    return shown;
  };
  const std::vector<ScreenImage> got = browse(wild), want = browse(plain);
  ASSERT_EQ(got.size(), 2u);
  ASSERT_EQ(want.size(), 2u);
  int nameCells = 0;
  for (size_t screen = 0; screen < 2; ++screen) {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenCols; ++col) {
        const Cell a = got[screen].at(row, col), b = want[screen].at(row, col);
        if (b.ch == 'n' && a.attr == b.attr) {
          ++nameCells;
          continue;
        }
        EXPECT_EQ(a, b) << "screen " << screen << " row " << row << " col " << col;
      }
    }
  }
  EXPECT_GT(nameCells, 10 * 31);  // the list's rows, then the panel
}

}  // namespace
}  // namespace korva::testing
