/*
 * Drives PopList with scripted keys, clicks and waiting times, then checks the choice it returns,
 * the text and colours on the fake screen, and the beeps. A test sets the fixture's fields, queues
 * its script and calls Run, which passes the fields to PopList and writes the result back into
 * them, apart from items and blankAfter. A second Run in the same test therefore starts from the
 * title, rows and position that the first one gave back, unless the test sets them again. Checks
 * that need the list still open go into the script as Then steps.
 */
#include <cstdio>

#include "base/quadrant.h"
#include "tests/ui_fixture.h"
#include "ui/poplist.h"
#include "ui/windows.h"

namespace korva::testing {
namespace {

// The high digit of an attribute is the background and the low digit the foreground, so 0x1F is 15
// on 1.
constexpr uint8_t kNormal = 0x1F;     // white on blue
constexpr uint8_t kHighlight = 0x71;  // blue on light grey

// Up to 99 the items are seven characters long, which gives the list the width of 7 that the
// expected columns below build on.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> items;
  char buf[16];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, "ITEM %02d", i);
    items.push_back(buf);
  }
  return items;
}

class PopListTest : public UiTest {
 protected:
  std::string title = "LIST";
  int16_t rows = 10;
  // 13 items on 10 rows make a list that scrolls; its last page starts at item 13 - 10 + 1 = 4.
  std::vector<std::string> items = Numbered(13);
  std::string position = "7:2";  // title row 8, separator 9, items from row 10, column 2
  bool shadow = false;
  int16_t selected = 1, clockRow = 0;
  int32_t blankAfter = 0;

  // Shows the list with the options above and takes back what it gives back.
  int16_t Run() {
    const ListChoice choice = PopList(ui, items,
                                      {.title = title,
                                       .rows = rows,
                                       .position = position,
                                       .shadow = shadow,
                                       .selected = selected,
                                       .clockRow = clockRow,
                                       .blankAfter = blankAfter});
    // Steps left over mean that the list closed before the script was through.
    os.ExpectScriptUsed();
    title = choice.title;
    rows = choice.rows;
    position = choice.position;
    shadow = choice.shadow;
    // A cancelled list leaves 0 here, which the next Run takes as item 1.
    selected = choice.item;
    clockRow = choice.clockRow;
    return selected;
  }
  // Counts only the three-tone refusal sound, over everything recorded since os.sounds was last
  // cleared.
  int Beeps() const {
    int n = 0;
    for (const PlayedSound& s : os.sounds) n += IsWarble(s) ? 1 : 0;
    return n;
  }
  // The item text on the k-th item row of a list placed at "7:2".
  std::string ItemRow(int k) const { return os.Text(9 + k, 2, 7); }
  // Which item row holds the highlight, 0 when none does.
  int HighlightedRow() const {
    // Looks at column 2 alone: a highlight on screen row 14 gives 14 - 9 = 5.
    for (int k = 1; k <= rows; ++k) {
      if (os.Attr(9 + k, 2) == kHighlight) return k;
    }
    return 0;
  }
  // Checks that the item rows show `first`.. in order, with `chosen` highlighted.
  std::function<void()> ShowsPage(int first, int chosen) {
    // The check runs later, from inside PopList, so first and chosen are copied, while rows and
    // items are read at that moment, before Run writes anything back.
    return [this, first, chosen] {
      for (int k = 1; k <= rows; ++k) {
        // Items count from 1 and the vector from 0: with first 4, row 1 reads items[3] and row 10
        // reads items[12]. The page must lie wholly within the list, or this reads past its end.
        const std::string& item = items[first + k - 2];
        EXPECT_EQ(os.Text(9 + k, 2, static_cast<int>(item.size())), item) << "row " << k;
        EXPECT_EQ(os.Attr(9 + k, 2), first + k - 1 == chosen ? kHighlight : kNormal) << "row " << k;
      }
    };
  }
};

TEST_F(PopListTest, WindowAtRowAndColumn) {
  os.Key(key::Esc);
  Run();
  EXPECT_EQ(position, "07:02");
  // The frame lies one cell outside the interior: seven columns from column 2 make a top line of 9
  // characters from column 1, and item rows 10 to 19 put the bottom line on row 20.
  EXPECT_EQ(os.Text(7, 1, 9), "\xD5" + std::string(7, '\xCD') + "\xB8");
  EXPECT_EQ(os.Text(8, 2, 7), " LIST  ");
  EXPECT_EQ(title, " LIST  ");                       // written back centred in the list width
  EXPECT_EQ(os.Text(9, 2, 7), " \x1E \xCD \x1F ");   // scroll marks on the separator
  EXPECT_EQ(os.Text(20, 2, 7), " \x1E \xCD \x1F ");  // and on the bottom line
  EXPECT_EQ(ItemRow(1), "ITEM 01");
  EXPECT_EQ(ItemRow(10), "ITEM 10");
  EXPECT_EQ(os.Attr(10, 2), kHighlight);
  EXPECT_EQ(os.Attr(11, 2), kNormal);
  EXPECT_EQ(selected, 0);
}

TEST_F(PopListTest, PositionTextsAreNormalised) {
  const struct {
    // The row in the text is that of the frame, so the title stands one lower: 7 gives 8. Each
    // number is written back with a 0 in front, whatever its length, so 12 becomes 012. A column
    // that is absent or too large gives 40 - 3.5 = 36.5, rounded to the even 36.
    std::string in, out;
    int titleRow, left;
  } cases[] = {
      {"7:2", "07:02", 8, 2},
      {" 12:30 ", "012:030", 13, 30},
      {":", "02:036", 3, 36},      // nearest(40 - 7 / 2)
      {"30:90", "02:036", 3, 36},  // both out of range
      {"5:", "05:036", 6, 36},
      {"-3:1", "02:01", 3, 2},  // column 1 leaves no room for the frame: moved to 2
  };
  for (const auto& c : cases) {
    // Several cases share a place on the screen, so without this the title left by one could
    // satisfy the check of the next.
    os.screen.image = ScreenImage{};
    position = c.in;
    title = "LIST";
    rows = 3;
    os.Key(key::Esc);
    Run();
    EXPECT_EQ(position, c.out) << c.in;
    EXPECT_EQ(os.Text(c.titleRow, c.left, 7), " LIST  ") << c.in;
  }
}

TEST_F(PopListTest, QuadrantPlacement) {
  // Quadrant 1, width 30, 10 rows: centre (7, 20), interior rows 2-13, columns 6-35.
  title = std::string(30, 'T');
  position = "1";
  os.Key(key::Esc);
  Run();
  EXPECT_EQ(position, "1");
  // The 12 interior rows are the title on 2, the separator on 3 and the items on 4 to 13, so the
  // frame takes rows 1 and 14 and columns 5 and 36.
  EXPECT_EQ(os.Text(1, 5, 1), "\xD5");
  EXPECT_EQ(os.Text(14, 36, 1), "\xBE");
  EXPECT_EQ(os.Text(2, 6, 30), title);
  EXPECT_EQ(os.Text(4, 6, 7), "ITEM 01");
}

// The same width of 7 lands on column 37 here, one to the right of the column 36 that a row:column
// text without a usable column gets.
TEST_F(PopListTest, QuadrantOutOfRangeCountsAsTheCentre) {
  for (std::string q : {"9", "0", "x"}) {
    os.screen.image = ScreenImage{};
    position = q;
    rows = 4;
    items = Numbered(4);
    os.Key(key::Esc);
    Run();
    // Centre (12, 40), width 7, 4 rows: title row nearest(12 - 3 + 0.5) = 10, left 37.
    EXPECT_EQ(os.Text(10, 37, 7), " LIST  ") << q;
  }
}

TEST_F(PopListTest, TitleLongerThanTheItemsSetsTheWidth) {
  title = "A LONG TITLE ROW";
  os.Key(key::Esc);
  Run();
  EXPECT_EQ(title, "A LONG TITLE ROW");
  // Items are padded to the width that the title sets: 7 characters and 9 blanks make 16.
  EXPECT_EQ(os.Text(10, 2, 16), "ITEM 01         ");
}

TEST_F(PopListTest, ItemsShowOnlyWhatComesBeforeACharacterZero) {
  // The length is passed because a plain literal would end at the zero and nothing would be left
  // to hide.
  items = {std::string("ABC\0hidden", 10), "XY"};
  rows = 2;
  // An empty title leaves the width to the items, so it shows whether the hidden part was counted.
  title = "";
  os.Key(key::Enter);
  Run();
  EXPECT_EQ(os.Text(10, 2, 4), "ABC\xB3");  // width 3, then the frame
}

TEST_F(PopListTest, RowsBeyondTheCountAreCutAndTheListWraps) {
  rows = 20;
  // Cut to 13 rows, the list shows all its items and no longer scrolls, so Up on item 1 wraps to
  // 13 where a scrolling list would beep.
  os.Keys({key::Up, key::Enter});
  EXPECT_EQ(Run(), 13);
  EXPECT_EQ(rows, 13);
  EXPECT_EQ(os.Text(9, 2, 7), std::string(7, '\xCD'));  // no scroll marks
}

// One run of a list with count items, opened at item start. Enter follows the keys, so chosen is
// where the highlight ended up.
struct KeyCase {
  const char* name;
  int count, rows, start;
  std::vector<KeyCode> keys;
  int chosen, beeps;
};

TEST_F(PopListTest, CursorKeys) {
  using namespace key;
  // A list whose items all fit wraps round on Up and Down, while a scrolling one beeps at its
  // ends. Paging is not symmetrical: PgDn takes item 1 to 13, but PgUp takes 13 to 3.
  const std::vector<KeyCase> cases = {
      {"down moves", 13, 10, 1, {Down, Down}, 3, 0},
      {"down scrolls past the page", 13, 10, 10, {Down}, 11, 0},
      {"down on the last item of a scrolling list beeps", 13, 10, 13, {Down}, 13, 1},
      {"up on the first item of a scrolling list beeps", 13, 10, 1, {Up}, 1, 1},
      {"up scrolls back", 13, 10, 11, {Up, Up, Up}, 8, 0},
      {"pgup past the first item goes to the last", 13, 10, 3, {PgUp}, 13, 0},
      {"pgup pages", 13, 10, 13, {PgUp}, 3, 0},
      {"pgdn pages", 13, 10, 1, {PgDn}, 13, 0},
      {"pgdn on the last page goes to the first", 13, 10, 1, {End, PgDn}, 1, 0},
      {"home and end", 13, 10, 5, {End, Home}, 1, 0},
      {"home on the first beeps", 13, 10, 1, {Home}, 1, 1},
      {"end on the last beeps", 13, 10, 13, {End}, 13, 1},
      {"down wraps in a short list", 3, 3, 3, {Down}, 1, 0},
      {"up wraps in a short list", 3, 3, 1, {Up}, 3, 0},
      {"pgup in a short list goes to the last", 3, 3, 2, {PgUp}, 3, 0},
      {"pgup on the last of a short list beeps", 3, 3, 3, {PgUp}, 3, 1},
      {"pgdn in a short list goes to the first", 3, 3, 2, {PgDn}, 1, 0},
      {"pgdn on the first of a short list beeps", 3, 3, 1, {PgDn}, 1, 1},
      {"another extended key beeps", 3, 3, 2, {F1, Left}, 2, 2},
      {"start 0 is item 1", 3, 3, 0, {}, 1, 0},
      {"start past the end is item 1", 3, 3, 4, {}, 1, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sounds add up from case to case, and Run writes rows and selected back, so all of them are
    // set afresh for each case.
    os.sounds.clear();
    items = Numbered(c.count);
    rows = static_cast<int16_t>(c.rows);
    selected = static_cast<int16_t>(c.start);
    for (KeyCode k : c.keys) os.Key(k);
    os.Key(Enter);
    EXPECT_EQ(Run(), c.chosen);
    EXPECT_EQ(Beeps(), c.beeps);
  }
}

TEST_F(PopListTest, LetterSearch) {
  const struct {
    const char* typed;
    int chosen, beeps;
  } cases[] = {
      {"s", 2, 0},   // from SELECT to SAVE
      {"ss", 1, 0},  // and back round to SELECT
      {"S", 2, 0},  {"q", 3, 0},
      {"x", 1, 1},  {"qq", 3, 1},  // the only match is the item already chosen
  };
  // The search starts behind the highlighted item and comes back round, ignoring case and leading
  // blanks, so q finds the third item. A second q has to pass the blank item and the first two
  // before it is back at QUIT, which counts as no move and beeps.
  items = {"SELECT", "SAVE", "  QUIT", "    "};
  for (const auto& c : cases) {
    os.sounds.clear();
    rows = 4;
    selected = 1;
    os.Type(c.typed).Key(key::Enter);
    EXPECT_EQ(Run(), c.chosen) << c.typed;
    EXPECT_EQ(Beeps(), c.beeps) << c.typed;
  }
}

TEST_F(PopListTest, LetterSearchJumpsToAnotherPage) {
  // Index 11 is item 12, which lies below the first page and so forces a scroll.
  items[11] = "ZEBRA";
  os.Type("z").Then(ShowsPage(4, 12)).Key(key::Enter);
  EXPECT_EQ(Run(), 12);
}

TEST_F(PopListTest, ScrollingShowsTheRightPage) {
  // After PgDn the highlight is on 13 and the page starts at 4. Nine Ups reach item 4 on the first
  // row without scrolling, and the tenth scrolls the page to 3.
  os.Key(key::End)
      .Then(ShowsPage(4, 13))
      .Key(key::Up)
      .Then(ShowsPage(4, 12))
      .Key(key::Home)
      .Then(ShowsPage(1, 1))
      .Key(key::PgDn)
      .Then(ShowsPage(4, 13))
      .Keys({key::Up, key::Up, key::Up, key::Up, key::Up, key::Up, key::Up, key::Up, key::Up,
             key::Up})
      .Then(ShowsPage(3, 3))
      .Key(key::Esc);
  Run();
}

TEST_F(PopListTest, JumpsThatScrollRewriteThePage) {
  // The old highlighted item is still on the new page, but at another row.
  items = Numbered(12);
  selected = 3;
  // End moves the page from 1 to 3, so item 3 goes from row 3 to row 1. Rewriting only the old and
  // the new highlighted row would leave the other rows with the text of the old page.
  os.Then(ShowsPage(1, 3)).Key(key::End).Then(ShowsPage(3, 12)).Key(key::Esc);
  Run();

  items = Numbered(13);
  selected = 1;
  os.Key(key::End);
  // Eight Ups lead from 13 to 5, still on the page that starts at 4; Home then moves item 5 from
  // row 2 to row 5.
  for (int i = 0; i < 8; ++i) os.Key(key::Up);
  os.Then(ShowsPage(4, 5)).Key(key::Home).Then(ShowsPage(1, 1)).Key(key::Esc);
  Run();

  selected = 1;
  // Five Ups lead from 13 to 8. The page is still the last one, so PgDn goes round to item 1.
  os.Keys({key::End, key::Up, key::Up, key::Up, key::Up, key::Up, key::PgDn})
      .Then(ShowsPage(1, 1))
      .Key(key::Esc);
  Run();
}

TEST_F(PopListTest, MovingWithinThePageRewritesOnlyTwoRows) {
  // Writes marks over rows 3 to 10 without the list knowing. Redrawing the page would wipe them
  // out, so their survival shows that Down touched only the first two rows.
  os.Then([this] {
      for (int k = 3; k <= 10; ++k) WriteAt(ui, "#", 9 + k, 2, 0x4E);
    })
      .Key(key::Down)
      .Then([this] {
        EXPECT_EQ(ItemRow(1), "ITEM 01");
        EXPECT_EQ(os.Attr(10, 2), kNormal);
        EXPECT_EQ(os.Attr(11, 2), kHighlight);
        for (int k = 3; k <= 10; ++k) EXPECT_EQ(os.Text(9 + k, 2, 1), "#");
      })
      .Key(key::Esc);
  Run();
}

TEST_F(PopListTest, MouseOnItems) {
  // A click on another item moves the highlight; a click on the highlight chooses.
  os.MoveTo(14, 3)
      .Then([this] { EXPECT_EQ(HighlightedRow(), 1); })  // the highlight does not follow
      .Click(kLeftButton, 14, 3)
      .Then([this] { EXPECT_EQ(HighlightedRow(), 5); })
      .Click(kLeftButton, 14, 3);
  EXPECT_EQ(Run(), 5);
}

TEST_F(PopListTest, MouseClicksThatCancel) {
  const struct {
    const char* where;
    MouseButton button;
    int row, col;
  } cases[] = {
      {"right button over an item", kRightButton, 12, 4},
      {"right button over the highlight", kRightButton, 11, 4},
      {"beside the frame", kLeftButton, 12, 20},
      {"right button beside the frame", kRightButton, 12, 20},
      {"on the title row", kLeftButton, 8, 4},
      {"above the window", kLeftButton, 3, 4},
      {"below the window", kLeftButton, 22, 4},
      {"on the side line", kLeftButton, 12, 1},
  };
  for (const auto& c : cases) {
    // Item 2 puts the highlight on screen row 11, where the second case clicks. The cancelled run
    // before has left selected at 0.
    selected = 2;
    os.Click(c.button, c.row, c.col);
    EXPECT_EQ(Run(), 0) << c.where;
  }
}

TEST_F(PopListTest, MouseOnTheScrollMarks) {
  // Both lines carry the up mark in column 3 and the down mark in column 7, but the cells beside
  // the marks count too: column 2 pages up and column 5 pages down.
  const struct {
    const char* where;
    int start, row, col, chosen;
  } cases[] = {
      {"separator pages up", 13, 9, 2, 3},
      {"down arrow on the separator pages down", 1, 9, 7, 13},
      {"up arrow on the bottom line pages up", 13, 20, 3, 3},
      {"bottom line pages down", 1, 20, 5, 13},
  };
  for (const auto& c : cases) {
    selected = static_cast<int16_t>(c.start);
    os.Click(kLeftButton, c.row, c.col).Key(key::Enter);
    EXPECT_EQ(Run(), c.chosen) << c.where;
  }
}

TEST_F(PopListTest, SeparatorOfAShortListCancels) {
  items = Numbered(3);
  rows = 3;
  // Column 3 would hold the up mark in a scrolling list. All three items fit here, so the
  // separator is plain frame and the click cancels.
  os.Click(kLeftButton, 9, 3);
  EXPECT_EQ(Run(), 0);
}

TEST_F(PopListTest, WithoutAMouseClicksAreIgnored) {
  os.mouse = false;
  // With a mouse the right button would cancel and return 0; here Down and Enter still reach item
  // 2.
  os.Click(kRightButton, 12, 4).Key(key::Down).Key(key::Enter);
  EXPECT_EQ(Run(), 2);
}

TEST_F(PopListTest, ClockRowIsClampedAndKeptUpToDate) {
  clockRow = 30;
  // The text shows two full seconds after 2.5, so the clock is rewritten while the list waits for
  // input.
  os.After(2.5).Then([this] { EXPECT_EQ(os.Text(25, 68, 11), "09:00:02 am"); }).Key(key::Esc);
  Run();
  EXPECT_EQ(clockRow, 25);
}

TEST_F(PopListTest, BlanksTheScreenAfterTheIdleTime) {
  blankAfter = 300;
  ScreenImage shown;
  // 299 s stay just below the limit of 300, and ten more pass it.
  os.After(299)
      .Then([&] { shown = os.screen.image; })
      .After(10)
      .Then([this] {
        for (int row = 1; row <= 25; ++row) {
          EXPECT_EQ(os.Row(row), std::string(80, ' '));
          EXPECT_EQ(os.Attr(row, 40), 0);
        }
      })
      .Key('i')  // wakes the screen and is not taken as a letter
      .Then([&] { EXPECT_EQ(os.screen.image, shown); })
      .Key(key::Enter);
  // Taken as a letter, the i would have moved the highlight on to "ITEM 02".
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(PopListTest, AButtonAlsoWakesTheScreen) {
  blankAfter = 300;
  // The click is on the row of item 3, so the highlight would move there if the list took it.
  os.After(310)
      .Click(kLeftButton, 12, 4)
      .Then([this] { EXPECT_EQ(ItemRow(1), "ITEM 01"); })
      .Key(key::Enter);
  EXPECT_EQ(Run(), 1);  // the waking click chose nothing
}

TEST_F(PopListTest, BlankingAcrossMidnight) {
  // Midnight comes 60 s into the wait. Idle time taken as a plain difference between times of day
  // would turn negative there, and the screen would stay lit.
  os.SetClock(12, 23, 2026, 86400 - 60);
  blankAfter = 300;
  os.After(310)
      .Then([this] { EXPECT_EQ(os.Row(10), std::string(80, ' ')); })
      .Key('x')
      .Key(key::Enter);
  EXPECT_EQ(Run(), 1);
}

TEST_F(PopListTest, InputPutsOffTheBlanking) {
  blankAfter = 300;
  // 400 s pass in all, more than the limit, but Down at 200 s starts the count again.
  os.After(200)
      .Key(key::Down)
      .After(200)
      .Then([this] { EXPECT_EQ(ItemRow(1), "ITEM 01"); })
      .Key(key::Enter);
  EXPECT_EQ(Run(), 2);
}

TEST_F(PopListTest, NegativeBlankingTimeNeverBlanks) {
  blankAfter = -300;
  os.After(1000).Then([this] { EXPECT_EQ(ItemRow(1), "ITEM 01"); }).Key(key::Enter);
  EXPECT_EQ(Run(), 1);
}

TEST_F(PopListTest, ShadowWithoutRoomIsWrittenBack) {
  shadow = true;
  os.Key(key::Esc);
  Run();  // left column 2: no room
  EXPECT_FALSE(shadow);
}

TEST_F(PopListTest, NothingToChooseFrom) {
  items.clear();
  selected = 3;
  // No input is queued, so the list has to return without waiting for a key.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(os.Row(10), std::string(80, ' '));
}

TEST_F(PopListTest, AWideListIsCutToTheScreen) {
  items = {std::string(100, 'W')};
  rows = 1;
  position = "5:2";
  os.Key(key::Enter);
  EXPECT_EQ(Run(), 1);
  // 78 characters and the two side lines fill the 80 columns. From position row 5 the title is on
  // row 6, the separator on 7 and the item on 8.
  EXPECT_EQ(os.Text(8, 1, 80), "\xB3" + std::string(78, 'W') + "\xB3");
}

// The quadrants run clockwise from the top left, with centres near (7, 20), (7, 60), (18, 60) and
// (18, 20). A window too large for its quarter pushes the centre inward, as width 44 moves column
// 20 to 22. A number outside 1 to 4 gives the screen centre and is written back as 0.
TEST(QuadrantCentre, Table) {
  const struct {
    int16_t quadrant;
    int width, height;
    int row, col;
    int16_t written;
  } cases[] = {
      {0, 30, 10, 12, 40, 0}, {1, 30, 10, 7, 20, 1},  {1, 44, 14, 8, 22, 1},
      {1, 40, 12, 7, 20, 1},  {2, 38, 10, 7, 60, 2},  {2, 40, 14, 8, 59, 2},
      {3, 44, 10, 18, 57, 3}, {3, 30, 12, 17, 60, 3}, {4, 40, 12, 17, 20, 4},
      {4, 30, 10, 18, 20, 4}, {7, 30, 10, 12, 40, 0}, {-1, 30, 10, 12, 40, 0},
  };
  for (const auto& c : cases) {
    int16_t q = c.quadrant;
    int row = 0, col = 0;
    QuadrantCentre(q, row, col, c.width, c.height);
    EXPECT_EQ(row, c.row) << c.quadrant << " " << c.width << "x" << c.height;
    EXPECT_EQ(col, c.col) << c.quadrant << " " << c.width << "x" << c.height;
    EXPECT_EQ(q, c.written) << c.quadrant;
  }
}

}  // namespace
}  // namespace korva::testing
