/*
 * Draws the title bar and the main screen through the fixture's `ui`, then reads glyphs, row text
 * and colour attributes back from the screen kept by `os`. The tests also look at the colours left
 * in `ui.con`, because later output starts from them.
 */
#include "tests/ui_fixture.h"
#include "ui/console.h"
#include "ui/title.h"

namespace korva::testing {
namespace {

class TitleTest : public UiTest {};

// The glyph is a string, not a char, because block characters such as "▄" take several bytes in
// UTF-8; `times` counts glyphs, not bytes.
std::string Repeated(const std::string& glyph, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += glyph;
  return s;
}

TEST_F(TitleTest, TitleBarRows) {
  TitleBar(ui, std::string(40, 'T'));
  EXPECT_EQ(os.Glyphs(1, 1, 80), Repeated("▄", 80));
  EXPECT_EQ(os.Row(2), std::string(80, ' '));
  EXPECT_EQ(os.Row(3), std::string(20, ' ') + std::string(40, 'T') + std::string(20, ' '));
  EXPECT_EQ(os.Row(4), std::string(80, ' '));
  EXPECT_EQ(os.Glyphs(5, 1, 80), Repeated("▀", 80));
  EXPECT_EQ(os.Glyphs(6, 1, 80), Repeated("═", 80));
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(os.Attr(row, 80), 112);
  EXPECT_EQ(os.Attr(6, 1), 1);
  EXPECT_EQ(ui.con.fore, 7);
  EXPECT_EQ(ui.con.back, 1);
}

TEST_F(TitleTest, TitleTextIsCentred) {
  // The left margin is (80 - length) / 2 rounded up: 39 leaves 41, so 21 blanks. From 80
  // characters on it is 0.
  const struct { int length, blanks; } cases[] = {{40, 20}, {39, 21}, {1, 40}, {80, 0}, {100, 0}};
  for (const auto& c : cases) {
    TitleBar(ui, std::string(static_cast<size_t>(c.length), 'x'));
    const std::string row = os.Row(3);
    // The index of the first 'x' counts from 0, so it equals the number of blanks before it.
    EXPECT_EQ(row.find('x'), static_cast<size_t>(c.blanks)) << c.length;
    EXPECT_EQ(os.Row(4), std::string(80, ' ')) << c.length;  // a long text does not spill over
  }
}

TEST_F(TitleTest, MainScreenInColour) {
  ShowMainScreen(ui);
  EXPECT_EQ(os.Text(3, 22, 39), "KORVA POPUP TELEPHONE DIALER   Ver. 6.3");
  EXPECT_EQ(os.Text(3, 3, 13), "Dec. 23, 2026");
  EXPECT_EQ(os.Attr(3, 3), 0x70);
  EXPECT_EQ(os.Row(12), std::string(80, ' '));
  EXPECT_EQ(os.Attr(12, 40), 0x33);  // cyan background
  EXPECT_EQ(os.Attr(25, 80), 0x33);
  EXPECT_FALSE(os.screen.cursorVisible);
  EXPECT_EQ(ui.con.fore, palette.WindowFore);
  EXPECT_EQ(ui.con.back, palette.TitleBack);
}

TEST_F(TitleTest, MainScreenInMonochrome) {
  UseMonochrome();
  ShowMainScreen(ui);
  EXPECT_EQ(os.Attr(12, 40), 0x00);
  EXPECT_EQ(os.Attr(1, 1), 112);
  EXPECT_EQ(ui.con.back, kMonochromePalette.TitleBack);
}

}  // namespace
}  // namespace korva::testing
