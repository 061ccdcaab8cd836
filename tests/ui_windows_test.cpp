/*
 * Checks rounding, writing at a cell, saving the screen, windows, the message row and the cursor
 * helpers by reading characters and attributes back from the fake screen. Window options give the
 * interior, and the frame lies one cell outside it, so the expected coordinates are shifted by
 * one. MakeWindow returns the style and shadow it really used, which the tests compare along with
 * the picture. An attribute is 16 times the background plus the foreground.
 */
#include "tests/ui_fixture.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace korva::testing {
namespace {

// Adding a half and cutting off would turn 20.5 into 21; here a half goes to the even neighbour,
// on both sides of zero.
TEST(RoundHalfEven, HalvesGoToTheEvenInteger) {
  const struct {
    double x;
    int want;
  } cases[] = {{20.5, 20}, {21.5, 22}, {-0.5, 0},  {-1.5, -2},
               {2.4, 2},   {2.6, 3},   {-2.6, -3}, {7, 7}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.want) << c.x;
}

class WriteAtTest : public UiTest {};

TEST_F(WriteAtTest, WritesCellsWithoutTouchingCursorOrColours) {
  // Cursor and colours get values that differ from those given to WriteAt, so a change to them
  // would show.
  Locate(ui, 10, 10);
  SetColour(ui, 2, 3);
  WriteAt(ui, "ABC", 5, 79, 0x4E);
  EXPECT_EQ(os.Text(5, 79, 2), "AB");
  EXPECT_EQ(os.Text(6, 1, 1), "C");  // past column 80 it goes on at the next row
  EXPECT_EQ(os.Attr(5, 79), 0x4E);
  EXPECT_EQ(os.Attr(6, 1), 0x4E);
  EXPECT_EQ(os.screen.cursorRow, 10);
  EXPECT_EQ(os.screen.cursorCol, 10);
  EXPECT_EQ(ui.con.fore, 2);
  EXPECT_EQ(ui.con.back, 3);
}

TEST_F(WriteAtTest, EmptyTextAndCellsOffTheScreenChangeNothing) {
  const ScreenImage before = os.screen.image;
  WriteAt(ui, "", 3, 3, 0x70);
  EXPECT_EQ(os.screen.image, before);
  WriteAt(ui, "XYZ", 25, 79, 0x70);  // runs past the last cell
  EXPECT_EQ(os.Text(25, 79, 2), "XY");
  // Rows 0 and 40 lie above and below the screen, and neither may wrap round to a visible cell.
  WriteAt(ui, "Q", 0, 1, 0x70);
  WriteAt(ui, "Q", 40, 1, 0x70);
  EXPECT_FALSE(os.Contains("Q"));
}

TEST_F(WriteAtTest, SaveAndRestoreCopyTheWholeScreen) {
  // The texts touch the first and the last cell, so a copy that is shifted or too short would
  // show.
  WriteAt(ui, "KEEP", 1, 1, 0x1F);
  WriteAt(ui, "ME", 25, 79, 0x2E);
  ScreenImage saved;
  SaveScreen(ui, saved);
  const ScreenImage before = os.screen.image;
  // Empties the screen, so that the comparison depends on what RestoreScreen brings back.
  os.screen.image = ScreenImage{};
  RestoreScreen(ui, saved);
  EXPECT_EQ(os.screen.image, before);
}

class MakeWindowTest : public UiTest {
 protected:
  // The frame of a window with interior rows 5-7, columns 10-19.
  WindowDrawn Draw(FrameStyle style, const std::string& title = "") {
    return MakeWindow(
        ui, {.interior = {5, 10, 7, 19}, .style = style, .fore = 15, .back = 1, .title = title});
  }
  // The 12 cells from column 9 are the ten interior columns and a side line at each end.
  std::string Frame(int row) const { return os.Text(row, 9, 12); }
};

TEST_F(MakeWindowTest, EachStyleDrawsItsFrame) {
  const struct {
    FrameStyle style;
    const char* picture;
  } cases[] = {
      {FrameStyle::Single, R"(
┌──────────┐
│          │
│          │
│          │
└──────────┘
)"},
      {FrameStyle::Double, R"(
╔══════════╗
║          ║
║          ║
║          ║
╚══════════╝
)"},
      {FrameStyle::DoubleVertical, R"(
╓──────────╖
║          ║
║          ║
║          ║
╙──────────╜
)"},
      {FrameStyle::DoubleHorizontal, R"(
╒══════════╕
│          │
│          │
│          │
╘══════════╛
)"},
  };
  for (const auto& c : cases) {
    const WindowDrawn drawn = Draw(c.style);
    // The arguments are top row, left column, height and width: rows 4 to 8 and columns 9 to 20.
    EXPECT_EQ(os.Picture(4, 9, 5, 12), c.picture);
    for (int row = 4; row <= 8; ++row) {
      for (int col = 9; col <= 20; ++col) EXPECT_EQ(os.Attr(row, col), 0x1F);
    }
    // 7, light grey on black, is what cells that nothing has written to hold.
    EXPECT_EQ(os.Attr(3, 9), 7);  // nothing outside the frame
    EXPECT_EQ(os.Attr(5, 21), 7);
    EXPECT_EQ(drawn.style, c.style);
  }
}

TEST_F(MakeWindowTest, StyleOutOfRangeIsFramelessAndWrittenBack) {
  for (int bad : {7, -1}) {
    const WindowDrawn drawn = Draw(static_cast<FrameStyle>(bad));
    EXPECT_EQ(drawn.style, FrameStyle::None);
    // Without a frame the cells where it would stand are still blanked and coloured.
    for (int row = 4; row <= 8; ++row) EXPECT_EQ(Frame(row), std::string(12, ' '));
    EXPECT_EQ(os.Attr(4, 9), 0x1F);
  }
}

TEST_F(MakeWindowTest, TitleIsShownOnlyWhenItFitsWhole) {
  // Interior width 10: the top line is 12 characters, a title of 7 fits.
  Draw(FrameStyle::Single, "1234567");
  EXPECT_EQ(os.Glyphs(4, 9, 12), "┌[1234567]─┐");
  // With its brackets this title would fill the ten columns between the corners exactly, yet it is
  // left out whole and not cut.
  Draw(FrameStyle::Single, "12345678");
  EXPECT_EQ(os.Glyphs(4, 9, 12), "┌──────────┐");
}

TEST_F(MakeWindowTest, TitlePositionOfAThirtyColumnWindow) {
  MakeWindow(ui, {.interior = {5, 10, 6, 39},
                  .style = FrameStyle::Double,
                  .fore = 15,
                  .back = 1,
                  .title = "Notes"});
  // The top line has 32 cells and the bracketed title 7, which leaves 25: 12 before it and 13
  // behind.
  EXPECT_EQ(os.Text(4, 9 + 12, 7), "[Notes]");  // from position 13 of the top line
}

TEST_F(MakeWindowTest, ExplodingEndsWithTheSameWindow) {
  WindowOptions window{.interior = {5, 10, 9, 40},
                       .style = FrameStyle::Double,
                       .fore = 15,
                       .back = 1,
                       .explode = true,
                       .title = "T"};
  // The row runs under the window and out on both sides, so a growing step that reached too far
  // would leave a trace.
  WriteAt(ui, std::string(80, '#'), 6, 1, 0x47);
  const ScreenImage start = os.screen.image;
  MakeWindow(ui, window);
  const ScreenImage exploded = os.screen.image;
  // Both windows must start from the same background, or the comparison would not be about explode
  // alone.
  os.screen.image = start;
  window.explode = false;
  MakeWindow(ui, window);
  EXPECT_EQ(exploded, os.screen.image);
}

TEST_F(MakeWindowTest, ExplodingASingleCellDrawsItsFrame) {
  // No style is given, so the picture also fixes Single as the default.
  MakeWindow(ui, {.interior = {12, 40, 12, 40}, .explode = true});
  EXPECT_EQ(os.Picture(11, 39, 3, 3), R"(
┌─┐
│ │
└─┘
)");
}

TEST_F(MakeWindowTest, ExplodingAnInvertedRectangleStillReturns) {
  // Bottom and right lie before top and left. Only the return counts here; what gets drawn is left
  // open.
  MakeWindow(ui, {.interior = {12, 40, 10, 30}, .explode = true});
}

TEST_F(MakeWindowTest, ShadowFallsTwoColumnsLeftAndOneRowBelow) {
  // Untouched cells already hold the shadow's attribute 7, so only rows in another colour can show
  // where the shadow falls and where it does not.
  WriteAt(ui, std::string(80, 'x'), 12, 1, 0x4E);
  WriteAt(ui, std::string(80, 'y'), 16, 1, 0x4E);
  WriteAt(ui, std::string(80, 'z'), 9, 1, 0x4E);
  const WindowDrawn drawn =
      MakeWindow(ui, {.interior = {10, 4, 14, 20}, .fore = 15, .back = 1, .shadow = true});
  EXPECT_TRUE(drawn.shadow);
  // The frame covers rows 9 to 15 and columns 3 to 21. The shadow takes columns 1 and 2 from row
  // 10 on, and row 16 up to column 20, one short of the frame's right edge.
  for (int row = 10; row <= 15; ++row) {
    EXPECT_EQ(os.Attr(row, 1), 7) << row;
    EXPECT_EQ(os.Attr(row, 2), 7) << row;
  }
  EXPECT_EQ(os.Attr(9, 1), 0x4E);  // the frame's top row casts no shadow
  for (int col = 1; col <= 20; ++col) EXPECT_EQ(os.Attr(16, col), 7) << col;
  EXPECT_EQ(os.Attr(16, 21), 0x4E);
  EXPECT_EQ(os.Text(12, 1, 2), "xx");  // characters stay
  EXPECT_EQ(os.Text(16, 1, 20), std::string(20, 'y'));
  EXPECT_EQ(os.Attr(12, 4), 0x1F);  // the window itself keeps its colours
}

TEST_F(MakeWindowTest, NoRoomForAShadowWritesZeroBack) {
  WriteAt(ui, std::string(80, 'x'), 12, 1, 0x4E);
  // Interior column 3 puts the frame in column 2, which leaves one column where the shadow needs
  // two.
  const WindowDrawn drawn =
      MakeWindow(ui, {.interior = {10, 3, 14, 20}, .fore = 15, .back = 1, .shadow = true});
  EXPECT_FALSE(drawn.shadow);
  EXPECT_EQ(os.Attr(12, 1), 0x4E);
}

TEST_F(MakeWindowTest, BlinkingFrameColour) {
  // 128 + 12 as the foreground: blinking light red on blue.
  MakeWindow(ui, {.interior = {10, 10, 10, 20}, .fore = 140, .back = 1});
  // 156 is 128 for blinking, 16 for background 1 and 12 for the foreground.
  EXPECT_EQ(os.Attr(9, 9), 156);
}

class ShowMessageTest : public UiTest {};

TEST_F(ShowMessageTest, TextCentredBetweenBlinkingMarkers) {
  WriteAt(ui, std::string(80, '#'), 25, 1, 0x4E);
  ShowMessage(ui, "0123456789");  // nearest(36.5 - 5) = 32
  EXPECT_EQ(os.Glyphs(25, 32, 16), "☼  0123456789  ☼");
  EXPECT_EQ(os.Text(25, 1, 31) + os.Text(25, 48, 33), std::string(64, ' '));
  // Foreground and background are the same in 0x11, so a character in the cleared part would not
  // be visible.
  EXPECT_EQ(os.Attr(25, 1), 0x11);
  // 0x9F is the text colour 0x1F with the blink bit 0x80 added.
  EXPECT_EQ(os.Attr(25, 32), 0x9F);
  EXPECT_EQ(os.Attr(25, 33), 0x9F);
  // Marker and two blanks take columns 32 to 34, so the text starts at 35; the closing marker
  // stands at 32 + 15 = 47.
  EXPECT_EQ(os.Attr(25, 35), 0x1F);
  EXPECT_EQ(os.Attr(25, 46), 0x1F);
  EXPECT_EQ(os.Attr(25, 47), 0x9F);
  EXPECT_EQ(os.Attr(25, 80), 0x11);
  // ShowMessage leaves its own colours set, unlike WriteAt. 31 is foreground 15 plus 16 for
  // blinking.
  EXPECT_EQ(ui.con.fore, 31);
  EXPECT_EQ(ui.con.back, 1);
}

TEST_F(ShowMessageTest, MonochromeColours) {
  UseMonochrome();
  ShowMessage(ui, "Hello");
  EXPECT_EQ(os.Attr(25, 1), 0x00);
  // find counts from 0 and columns from 1. Character 0x0F is the marker, and the text begins three
  // cells after it.
  const int marker = static_cast<int>(os.Row(25).find('\x0F')) + 1;
  EXPECT_EQ(os.Attr(25, marker), 0x8F);
  EXPECT_EQ(os.Attr(25, marker + 3), 0x0F);
}

TEST_F(ShowMessageTest, EmptyTextOnlyClearsTheRow) {
  for (bool colour : {true, false}) {
    palette = colour ? kColourPalette : kMonochromePalette;
    ui.ColourDisplay = colour;
    WriteAt(ui, std::string(80, '#'), 25, 1, 0x4E);
    ShowMessage(ui, "");
    EXPECT_EQ(os.Row(25), std::string(80, ' '));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(os.Attr(25, col), colour ? 0x11 : 0x00);
  }
}

TEST_F(ShowMessageTest, LongTextStaysOnTheLastRow) {
  WriteAt(ui, "ROW 24", 24, 1, 0x07);
  ShowMessage(ui, std::string(100, 'M'));
  EXPECT_EQ(os.Text(24, 1, 6), "ROW 24");  // the screen did not scroll
  // The text is cut to 74 characters, so that it fills the 80 columns with the three cells on each
  // side and both markers stay.
  EXPECT_EQ(os.Glyphs(25, 1, 80), "☼  " + std::string(74, 'M') + "  ☼");
}

class CursorHelpersTest : public UiTest {};

TEST_F(CursorHelpersTest, ClearFieldBlanksAndLeavesTheCursorAtItsStart) {
  WriteAt(ui, std::string(80, '#'), 7, 1, 0x07);
  SetColour(ui, 0, 3);
  ClearField(ui, 7, 5, 10);
  // Columns 5 to 14 are blanked, and the neighbours on both sides must survive.
  EXPECT_EQ(os.Text(7, 4, 12), "#" + std::string(10, ' ') + "#");
  // The field takes the current colours: foreground 0 on background 3 is 0x30.
  EXPECT_EQ(os.Attr(7, 5), 0x30);
  EXPECT_EQ(os.screen.cursorRow, 7);
  EXPECT_EQ(os.screen.cursorCol, 5);
}

TEST_F(CursorHelpersTest, PrintCentredStartsAtFortyLessHalfTheLength) {
  PrintCentred(ui, "123456789", 9);
  // Half of 9 is cut to 4, so the text starts at 40 - 4 = 36.
  EXPECT_EQ(os.Text(9, 36, 9), "123456789");
  EXPECT_EQ(os.Text(9, 35, 1), " ");
}

}  // namespace
}  // namespace korva::testing
