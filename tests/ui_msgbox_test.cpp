/*
 * Checks how PressAnyKeyBox draws its centred box and what ends its wait. A time of 0 waits for a
 * key or a button, while a positive time ends by itself or on Esc. The box stays on the screen
 * after the call, so some tests look at it only then.
 */
#include "tests/ui_fixture.h"
#include "ui/msgbox.h"
#include "ui/wait.h"

namespace korva::testing {
namespace {

class PressAnyKeyBoxTest : public UiTest {};

const std::string kText = "ABCDEFGHIJKLMNOPQRST";  // 20 characters

TEST_F(PressAnyKeyBoxTest, BoxInTheMiddleWaitsForAKey) {
  os.Then([this] {
      // 20 characters, a blank on both sides and the frame make 24 columns, and (80 - 24) / 2 = 28
      // leaves the frame starting at column 29.
      EXPECT_EQ(os.Picture(12, 29, 3, 24), R"(
┌──────────────────────┐
│ ABCDEFGHIJKLMNOPQRST │
└──────────────────────┘
)");
      EXPECT_EQ(os.Attr(12, 29), 0x9C);  // blinking light red on blue
      EXPECT_EQ(os.Attr(13, 31), 0x1F);
      EXPECT_EQ(os.Attr(15, 27), 7);  // the shadow
      EXPECT_TRUE(os.Contains("Press any key to continue"));
      EXPECT_TRUE(os.Contains("KORVA POPUP TELEPHONE DIALER"));
    }).Key('x');
  PressAnyKeyBox(ui, kText, 0);
  EXPECT_TRUE(os.ScriptDone());
  ASSERT_EQ(os.sounds.size(), 1u);
  EXPECT_TRUE(IsWarble(os.sounds[0]));
}

TEST_F(PressAnyKeyBoxTest, AButtonAlsoEndsTheWait) {
  MouseReset(ui);  // as at start-up
  os.Click(kRightButton, 1, 1);
  PressAnyKeyBox(ui, kText, 0);
  EXPECT_TRUE(os.ScriptDone());
}

TEST_F(PressAnyKeyBoxTest, TimedBoxStaysForItsTime) {
  PressAnyKeyBox(ui, kText, 3);
  EXPECT_GT(os.Now(), 2.99);
  EXPECT_LT(os.Now(), 3.2);
  EXPECT_FALSE(os.Contains("Press any key"));
}

TEST_F(PressAnyKeyBoxTest, EscEndsTheTimedBoxEarly) {
  os.After(1).Key(key::Esc);
  PressAnyKeyBox(ui, kText, 30);
  EXPECT_LT(os.Now(), 1.5);
}

TEST_F(PressAnyKeyBoxTest, MonochromeFrameBlinksBlackOnGrey) {
  UseMonochrome();
  PressAnyKeyBox(ui, kText, 1);
  EXPECT_EQ(os.Attr(12, 29), 0xF0);
}

TEST_F(PressAnyKeyBoxTest, ALongTextKeepsTheBoxOnTheScreen) {
  PressAnyKeyBox(ui, std::string(90, 'L'), 1);
  // 80 columns less the frame and two blanks leave 76 of the 90 letters.
  EXPECT_EQ(os.Glyphs(13, 1, 80), "│ " + std::string(76, 'L') + " │");
}

}  // namespace
}  // namespace korva::testing
