/*
 * Tests the one-row bar menu by playing scripted keys, pointer moves and clicks to it on the fake
 * platform. Each test sets `options`, queues its script in `os` and then calls Run, which starts
 * the menu, checks that the script was used up and returns the chosen word's number, or 0 for a
 * cancel. Looks at the screen are queued as callbacks between the inputs, because they must happen
 * while the menu is still up. The menu stands on row 7, with the highlighted word's description on
 * the row below.
 */
#include "tests/ui_fixture.h"
#include "ui/barmenu.h"

namespace korva::testing {
namespace {

constexpr int kRow = 7;
constexpr uint8_t kNormal = 0x71;     // blue on light grey
constexpr uint8_t kHighlight = 0x17;  // light grey on blue

// The utilities menu: CALENDAR  PRINT  SHELL CANCEL.
const std::vector<BarWord> kUtilityWords = {{"CALENDAR", "Display a calendar"},
                                            {"PRINT", "Print phone directory or log"},
                                            {"SHELL", "Shell to DOS", 1},
                                            {"CANCEL", "Cancel and return to main menu"}};

class BarMenuTest : public UiTest {
 protected:
  // Colours 1 on 7 give the 0x71 of kNormal, and the highlight is the same pair swapped.
  BarMenuOptions options{.row = kRow, .fore = 1, .back = 7, .words = kUtilityWords};
  BarChoice choice;

  int16_t Run() {
    choice = BarMenu(ui, options);
    os.ExpectScriptUsed();
    // Holds for every run: words are numbered from 1, so 0 and `cancelled` must go together.
    EXPECT_EQ(choice.cancelled, choice.word == 0);
    return choice.word;
  }
  int Beeps() const {
    int n = 0;
    for (const PlayedSound& s : os.sounds) n += IsWarble(s) ? 1 : 0;
    return n;
  }
  // The highlighted columns of the menu row, as text.
  std::string Highlighted() const {
    // Collects every cell in the highlight colours, so a second highlighted word or a coloured
    // blank beside the word also shows up in the text.
    std::string s;
    for (int col = 1; col <= 80; ++col) {
      if (os.Attr(kRow, col) == kHighlight) s += os.Text(kRow, col, 1);
    }
    return s;
  }
  // The word and description are copied into the callback, since it runs later, from inside the
  // menu. The expected row is a blank, the description and 79 - n blanks, 80 columns in all, so a
  // longer description shown before must have been wiped.
  std::function<void()> Shows(const std::string& word, const std::string& description) {
    return [this, word, description] {
      EXPECT_EQ(Highlighted(), word);
      EXPECT_EQ(os.Row(kRow + 1), " " + description + std::string(79 - description.size(), ' '));
    };
  }
};

// DELETE takes columns 2 to 7 and CANCEL 10 to 15. The menu's colours end with the blank in column
// 16; the rest of its row is in plain attribute 7, while the description row is coloured to column
// 80.
TEST_F(BarMenuTest, MenuLineWordsAndColours) {
  options.words = {{"DELETE", "Delete the selected entry"},
                   {"CANCEL", "Cancel and return to main menu"}};
  os.Then([this] {
      EXPECT_EQ(os.Row(kRow), " DELETE  CANCEL " + std::string(64, ' '));
      for (int col = 2; col <= 7; ++col) EXPECT_EQ(os.Attr(kRow, col), kHighlight) << col;
      EXPECT_EQ(os.Attr(kRow, 1), kNormal);
      EXPECT_EQ(os.Attr(kRow, 8), kNormal);
      EXPECT_EQ(os.Attr(kRow, 10), kNormal);
      for (int col = 17; col <= 80; ++col) EXPECT_EQ(os.Attr(kRow, col), 7) << col;
      EXPECT_EQ(os.Text(kRow + 1, 1, 26), " Delete the selected entry");
      EXPECT_EQ(os.Attr(kRow + 1, 80), kNormal);
    }).Key(key::Enter);
  EXPECT_EQ(Run(), 1);
}

// Each case ends with Enter, so `chosen` tells where the highlight was after its keys. A letter
// search starts behind the highlighted word and wraps: from CALENDAR, c finds CANCEL, and a second
// c comes back to CALENDAR.
TEST_F(BarMenuTest, Keys) {
  using namespace key;
  const struct {
    const char* name;
    int start;
    std::vector<KeyCode> keys;
    int chosen, beeps;
  } cases[] = {
      {"right moves on", 1, {Right, Right}, 3, 0},
      {"right on the last word goes to the first", 4, {Right}, 1, 0},
      {"left on the first word goes to the last", 1, {Left}, 4, 0},
      {"a letter moves to the next word with it", 1, {'c'}, 4, 0},
      {"and round again", 1, {'c', 'c'}, 1, 0},
      {"upper or lower case", 1, {'S'}, 3, 0},
      {"the only word with the letter", 3, {'s'}, 3, 0},
      {"no word with the letter beeps", 2, {'x'}, 2, 1},
      {"a character above the tilde beeps", 1, {127, 200}, 1, 2},
      {"a control character beeps", 1, {9}, 1, 1},
      {"other extended keys beep", 2, {Up, F1}, 2, 2},
      {"a start out of range is the first word", 6, {}, 1, 0},
      {"a start of 0 is the first word", 0, {}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sounds add up in the fixture, so without this a case would count the beeps of those
    // before it.
    os.sounds.clear();
    options.highlight = c.start;
    for (KeyCode k : c.keys) os.Key(k);
    os.Key(Enter);
    EXPECT_EQ(Run(), c.chosen);
    EXPECT_FALSE(choice.cancelled);
    EXPECT_EQ(Beeps(), c.beeps);
  }
}

TEST_F(BarMenuTest, EscCancels) {
  options.highlight = 3;
  os.Key(key::Esc);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(choice.cancelled);
}

TEST_F(BarMenuTest, DescriptionFollowsTheHighlight) {
  os.Then(Shows("CALENDAR", "Display a calendar"))
      .Key(key::Right)
      .Then(Shows("PRINT", "Print phone directory or log"))
      .Key(key::Left)
      .Key(key::Left)
      .Then(Shows("CANCEL", "Cancel and return to main menu"))
      .Key(key::Esc);
  Run();
}

// The 1 given with SHELL in the word list leaves one blank after it instead of two, which puts
// CANCEL at column 25 and makes column 24 the only gap there.
TEST_F(BarMenuTest, HighlightFollowsThePointerOnTheMenuRow) {
  // Words: CALENDAR 2-9, PRINT 12-16, SHELL 19-23, CANCEL 25-30.
  os.MoveTo(kRow, 14)
      .Then(Shows("PRINT", "Print phone directory or log"))
      .MoveTo(kRow, 30)
      .Then(Shows("CANCEL", "Cancel and return to main menu"))
      .MoveTo(kRow, 24)  // between words: nothing changes
      .Then(Shows("CANCEL", "Cancel and return to main menu"))
      .Click(kLeftButton, kRow, 25);
  EXPECT_EQ(Run(), 4);
  EXPECT_FALSE(choice.cancelled);
}

// The first click moves the highlight to SHELL and the menu stays open; the second, on the word
// now highlighted, chooses it.
TEST_F(BarMenuTest, AClickOnAnotherWordOnlyHighlightsIt) {
  os.Click(kLeftButton, kRow, 20).Then(Shows("SHELL", "Shell to DOS")).Click(kLeftButton, kRow, 20);
  EXPECT_EQ(Run(), 3);
}

TEST_F(BarMenuTest, ClicksThatCancel) {
  const struct {
    const char* where;
    MouseButton button;
    int row, col;
  } cases[] = {
      {"left button on another row", kLeftButton, 3, 5},
      {"right button on another row", kRightButton, kRow + 1, 5},
      {"right button on the highlighted word", kRightButton, kRow, 3},
  };
  for (const auto& c : cases) {
    os.Click(c.button, c.row, c.col);
    EXPECT_EQ(Run(), 0) << c.where;
    EXPECT_TRUE(choice.cancelled) << c.where;
  }
}

// Column 10 lies between CALENDAR, which ends at 9, and PRINT, which starts at 12. On the menu's
// own row such a click neither chooses nor cancels.
TEST_F(BarMenuTest, AClickBetweenWordsIsDropped) {
  os.Click(kLeftButton, kRow, 10).Key(key::Enter);
  EXPECT_EQ(Run(), 1);
}

// With a mouse this right click on another row would cancel; here the menu must go on to the keys
// and choose PRINT.
TEST_F(BarMenuTest, WithoutAMouseOnlyKeysCount) {
  os.mouse = false;
  os.Click(kRightButton, 3, 3).Key(key::Right).Key(key::Enter);
  EXPECT_EQ(Run(), 2);
}

// The first word fills columns 2 to 61 and the second starts at 63, so 17 of its 30 letters fit
// before the blank kept in column 80. Descriptions are cut to 78 characters.
TEST_F(BarMenuTest, ALongMenuIsCutToTheScreen) {
  options.words = {{std::string(60, 'A'), std::string(100, 'd'), 1},
                   {std::string(30, 'B'), "second"},
                   {"C", "past the screen"}};
  os.Then([this] {
      EXPECT_EQ(os.Text(kRow + 1, 1, 80), " " + std::string(78, 'd') + " ");
      EXPECT_EQ(os.Row(kRow), " " + std::string(60, 'A') + " " + std::string(17, 'B') + " ");
    })
      .Key(key::Right)
      .Then(Shows(std::string(17, 'B'), "second"))
      .Key(key::Right)  // round to the first: the word past the screen is not offered
      .Then(Shows(std::string(60, 'A'), std::string(78, 'd')))
      .Key(key::Enter);
  EXPECT_EQ(Run(), 1);
}

// The second word must wipe the first one's description, not leave it standing.
TEST_F(BarMenuTest, AWordWithoutADescriptionShowsABlankLine) {
  options.words = {{"ONE", "only one"}, {"TWO", ""}};
  os.Key(key::Right)
      .Then([this] { EXPECT_EQ(os.Row(kRow + 1), std::string(80, ' ')); })
      .Key(key::Enter);
  EXPECT_EQ(Run(), 2);
}

// No key is queued: with nothing to choose from, the menu has to return without waiting for one.
TEST_F(BarMenuTest, NoWordsIsACancel) {
  options.words = {};
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(choice.cancelled);
}

}  // namespace
}  // namespace korva::testing
