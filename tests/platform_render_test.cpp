#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/render.h"

namespace korva {
namespace {

TEST(PlatformRenderTest, PcColoursToAnsi) {
  // black blue green cyan red magenta brown grey, then the bright forms
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), ansi[pc]) << "PC colour " << pc;
}

TEST(PlatformRenderTest, LookOfAttributes) {
  auto look = [](int fore, int back, bool bold, bool blink, bool reverse = false,
                 bool underline = false, bool hidden = false) {
    return CellLook{fore, back, bold, blink, reverse, underline, hidden};
  };
  const struct {
    uint8_t attr;
    ColourDepth depth;
    CellLook expected;
  } cases[] = {
      {0x1F, ColourDepth::Sixteen, look(15, 4, false, false)},  // bright white on blue
      {0x04, ColourDepth::Sixteen, look(1, 0, false, false)},   // red
      {0x8E, ColourDepth::Sixteen, look(11, 0, false, true)},   // yellow, blinking
      {0xF0, ColourDepth::Sixteen,
       look(0, 7, false, true)},                             // blink bit is not a bright background
      {0x1F, ColourDepth::Eight, look(7, 4, true, false)},   // bright shows as bold
      {0x36, ColourDepth::Eight, look(3, 6, false, false)},  // brown on cyan
      {0x07, ColourDepth::None, look(7, 0, false, false)},
      {0x70, ColourDepth::None, look(7, 0, false, false, true)},  // light background: reverse
      {0x0F, ColourDepth::None, look(7, 0, true, false)},
      {0x01, ColourDepth::None, look(7, 0, false, false, false, true)},  // blue: underline
      {0x00, ColourDepth::None, look(7, 0, false, false, false, false, true)},
      {0x87, ColourDepth::None, look(7, 0, false, true)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookOf(c.attr, c.depth), c.expected)
        << "attr " << int(c.attr) << " depth " << static_cast<int>(c.depth);
  }
}

// Every pair the renderer uses is defined once and within the pairs it asks for.
TEST(PlatformRenderTest, ColourPairsAreDistinctAndInRange) {
  const struct {
    ColourDepth depth;
    int colours;
  } cases[] = {{ColourDepth::Sixteen, 16}, {ColourDepth::Eight, 8}};
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int back = 0; back < 8; ++back) {
      for (int fore = 0; fore < c.colours; ++fore) {
        const int pair = PairOf(fore, back, c.depth);
        EXPECT_GE(pair, 0);
        EXPECT_LT(pair, PairCount(c.depth));
        EXPECT_TRUE(seen.insert(pair).second) << "pair " << pair << " used twice";
      }
    }
  }
  // With 8 colours the terminal's own pair 0 is grey on black.
  EXPECT_EQ(PairOf(7, 0, ColourDepth::Eight), 0);
  EXPECT_NE(PairOf(0, 0, ColourDepth::Sixteen), 0);
}

TEST(PlatformRenderTest, ChangedSpans) {
  ScreenImage before;
  EXPECT_TRUE(ChangedSpans(before, before).empty());

  ScreenImage after = before;
  after.at(1, 1).ch = 'A';
  after.at(3, 10).attr = 0x1F;  // colour only
  after.at(3, 11).ch = 'B';
  after.at(3, 13).ch = 'C';
  after.at(25, 80).ch = 'Z';
  const std::vector<Span> expected = {{1, 1, 1}, {3, 10, 2}, {3, 13, 1}, {25, 80, 1}};
  EXPECT_EQ(ChangedSpans(before, after), expected);

  ScreenImage row = before;
  for (int col = 1; col <= kScreenCols; ++col) row.at(7, col).ch = 'x';
  EXPECT_EQ(ChangedSpans(before, row), (std::vector<Span>{{7, 1, kScreenCols}}));
}

// The notice on a small terminal is read whole at any size: its words wrap
// to the width, none is cut unless wider than a line, and it fits the rows.
TEST(PlatformRenderTest, EnlargeNoticeFitsTheTerminal) {
  const struct {
    int cols, rows;
    std::vector<std::string> lines;
  } cases[] = {
      {79, 25, {"Please enlarge the terminal to 80 x 25", "(now 79 x 25)"}},
      {30, 8, {"Please enlarge the terminal to", "80 x 25", "(now 30 x 8)"}},
      {12, 24, {"Please", "enlarge the", "terminal to", "80 x 25", "(now 12 x", "24)"}},
      {5, 3, {"Pleas", "e", "enlar"}},
      {80, 1, {"Please enlarge the terminal to 80 x 25"}},
      {0, 5, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EnlargeNotice(c.cols, c.rows), c.lines) << c.cols << " x " << c.rows;
  }
}

}  // namespace
}  // namespace korva
