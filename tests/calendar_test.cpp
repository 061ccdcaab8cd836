// The month calendar: weekdays and leap years for every year from 0, the
// drawing, and browsing with keys and the mouse.
#include "utilities/calendar.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/text.h"
#include "tests/ui_fixture.h"
#include "ui/wait.h"
#include "utilities/calendarkeys.h"

namespace korva {
namespace {

using testing::IsWarble;

// Checks each month of the years 0 to 2500 against std::chrono, whose proleptic Gregorian calendar
// also covers the years before the reform. The fixed dates at the end do not depend on that
// comparison.
TEST(Calendar, TheFirstWeekdayOfEveryMonthFromYearZero) {
  using namespace std::chrono;
  for (int y = 0; y <= 2500; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      // c_encoding counts from Sunday as 0 to Saturday as 6, so FirstWeekday must use the same
      // numbering; Tuesday is 2.
      const weekday w{sys_days{year{y} / month{m} / 1}};
      ASSERT_EQ(FirstWeekday(static_cast<int>(m), y), static_cast<int>(w.c_encoding()))
          << m << "/" << y;
      ASSERT_EQ(DaysInMonth(static_cast<int>(m), y),
                static_cast<int>(unsigned{(year{y} / month{m} / last).day()}))
          << m << "/" << y;
    }
  }
  EXPECT_EQ(FirstWeekday(1, 1991), 2);  // Tuesday
  EXPECT_EQ(FirstWeekday(3, 2000), 3);  // Wednesday
  // One case for each leap rule: 2000 divides by 400, 1992 by 4 only, and 1900 by 100 but not by
  // 400.
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(2, 1992), 29);
  EXPECT_EQ(DaysInMonth(2, 1900), 28);
}

struct CalendarScreen : ::testing::Test, testing::UiBench {
  std::string position = "10:28";
  int month = 1;
  int64_t year = 1991;
  CalendarStatus status = CalendarStatus::Enter;

  CalendarScreen() {
    MouseReset(ui);
    os.SetClock(5, 9, 1991, 12 * 3600);
  }
  // Browses from the month above and takes back where it ended.
  void Browse() {
    const CalendarShown shown = BrowseCalendar(ui, {.month = month,
                                                    .year = year,
                                                    .position = position,
                                                    .fore = 1,
                                                    .back = 7,
                                                    .shadow = true,
                                                    .clockRow = 3});
    status = shown.status;
    month = shown.month;
    year = shown.year;
    position = shown.position;
  }
  // Draws one month at `at`, which comes back as the calendar gives it back.
  CalendarStatus Draw(int m, int64_t y, std::string& at, bool shadow = false) {
    const CalendarShown shown = DrawMonth(
        ui, {.month = m, .year = y, .position = at, .fore = 1, .back = 7, .shadow = shadow});
    at = shown.position;
    return shown.status;
  }
  // The title line of the month shown (row 10, columns 28-49).
  std::string Title() const { return os.Text(10, 28, 22); }
  // Day `d` as the week rows show it: its row and column.
  std::pair<int, int> Find(int d) const {
    const std::string text = std::to_string(d);
    for (int r = 14; r <= 19; ++r) {
      for (int c = 29; c <= 47; c += 3) {
        std::string cell = os.Text(r, c, 2);
        if (cell == text || cell == text + " ") return {r, c};
      }
    }
    return {0, 0};
  }
  int Beeps() const {
    int n = 0;
    for (const testing::PlayedSound& s : os.sounds) n += IsWarble(s) ? 1 : 0;
    return n;
  }
  int Clicks() const {
    int n = 0;
    for (const testing::PlayedSound& s : os.sounds) n += s.tones[0].hz == 600 ? 1 : 0;
    return n;
  }
};

TEST_F(CalendarScreen, January1991) {
  EXPECT_EQ(Draw(1, 1991, position, true), CalendarStatus::Enter);
  EXPECT_EQ(position, "010:028");
  EXPECT_EQ(Title(), " January         1991 ");
  EXPECT_EQ(os.Text(11, 28, 22), std::string(22, '\xCD'));
  EXPECT_EQ(os.Text(12, 29, 19), "S  M  T  W  T  F  S");
  EXPECT_EQ(os.Text(14, 28, 22), "       1  2  3  4  5  ");
  EXPECT_EQ(os.Text(18, 28, 22), " 27 28 29 30 31       ");
  EXPECT_EQ(os.Text(9, 27, 1), "\xD5");  // the frame: double horizontal, single vertical
  EXPECT_EQ(os.Attr(14, 35), 0x71);
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(CalendarScreen, ASaturdayStartOfThirtyOneDaysUsesSixWeeks) {
  Draw(3, 1992, position);  // 1 March 1992 was a Sunday
  EXPECT_EQ(Find(1), (std::pair{14, 29}));
  Draw(8, 1992, position);  // 1 August 1992: a Saturday
  EXPECT_EQ(Find(1), (std::pair{14, 47}));
  EXPECT_EQ(Find(30), (std::pair{19, 29}));
  EXPECT_EQ(Find(31), (std::pair{19, 32}));
  EXPECT_EQ(os.Text(10, 28, 22), " August          1992 ");
}

TEST_F(CalendarScreen, OutOfRangeMonthsAndYearsDrawNothing) {
  const ScreenImage blank = os.screen.image;
  EXPECT_EQ(Draw(13, 1991, position), CalendarStatus::BadMonth);
  EXPECT_EQ(Draw(1, -1, position), CalendarStatus::BadYear);
  month = 0;
  Browse();
  EXPECT_EQ(status, CalendarStatus::BadMonth);
  month = 1, year = -5;
  Browse();
  EXPECT_EQ(status, CalendarStatus::BadYear);
  EXPECT_TRUE(os.screen.image == blank);
}

TEST_F(CalendarScreen, PositionsAreReadAsRowAndColumnOrAsAQuadrant) {
  struct Case {
    std::string in, out;
    int titleRow, titleCol;
  } cases[] = {
      {" 5:30 ", "05:030", 5, 30}, {":40", "01:040", 1, 40},
      {"25:40", "02:040", 2, 40},  // a row outside 1-24 is 2
      {"30:", "02:02", 2, 2},      {"4:99", "04:030", 4, 30},
      {"0", "0", 8, 28},  // the centre of the screen
      {"7", "7", 8, 28},  // not a quadrant: the centre
  };
  for (const Case& c : cases) {
    std::string p = c.in;
    os.screen.image = ScreenImage{};
    Draw(1, 1991, p);
    EXPECT_EQ(p, c.out) << c.in;
    EXPECT_EQ(os.Text(c.titleRow, c.titleCol, 8), " January") << c.in;
  }
}

TEST_F(CalendarScreen, ArrowKeysPageMonthsAndYears) {
  month = 12, year = 1990;
  std::vector<std::string> titles;
  auto title = [&] { titles.push_back(Trimmed(Title())); };
  os.Key(key::Right).Then(title).Key(key::Up).Then(title).Key(key::Left).Then(title);
  os.Key(key::Down).Then(title).Key(key::Enter);
  Browse();
  EXPECT_EQ(titles, (std::vector<std::string>{"January         1990", "January         1991",
                                              "December        1991", "December        1990"}));
  EXPECT_EQ(status, CalendarStatus::Enter);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(year, 1990);
  EXPECT_EQ(os.Text(20, 33, 12), " \x1B  \x1A  \x18  \x19 ");
}

TEST_F(CalendarScreen, DownAtYearZeroAndOtherKeysOnlyBeep) {
  year = 0;
  os.Key(key::Down).Key('x').Key(key::F1).Key(key::Esc);
  Browse();
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(year, 0);
  EXPECT_EQ(status, CalendarStatus::Escape);
  EXPECT_EQ(Title(), " January            0 ");
}

TEST_F(CalendarScreen, TodayInExchangedColoursWithAClickAndKeysDropped) {
  month = 4;
  os.Key(key::Right).After(0.3).Key(key::Right);  // typed within the pause
  os.Then([&] {
    const auto [r, c] = Find(9);
    EXPECT_EQ(os.Attr(r, c), 0x17);  // today: colours exchanged
    EXPECT_EQ(os.Attr(Find(10).first, Find(10).second), 0x71);
    EXPECT_EQ(Trimmed(Title()), "May             1991");
  });
  os.Key(key::Enter);
  Browse();
  EXPECT_EQ(month, 5);  // the second Right was dropped
  EXPECT_EQ(Clicks(), 1);
  // The colour checks run inside a script step, so the script must have been used up for them to
  // count.
  EXPECT_TRUE(os.ScriptDone());
}

TEST_F(CalendarScreen, ClicksOnTheArrowsActBesideThemBeep) {
  os.Click(kLeftButton, 20, 37)    // right arrow
      .Click(kLeftButton, 20, 40)  // up arrow
      .Click(kLeftButton, 20, 35)  // a blank beside
      .Then([&] { EXPECT_EQ(Trimmed(Title()), "February        1992"); })
      .Click(kRightButton, 20, 34);
  Browse();
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(status, CalendarStatus::Escape);
}

TEST_F(CalendarScreen, AHeldButtonRepeatsUntilLetGo) {
  // With today in 1991 the repeat would pause on reaching May and spoil the count.
  os.SetClock(5, 9, 2026, 12 * 3600);  // no pause for today on the way
  os.MoveTo(20, 37).Press(kLeftButton).After(1.0).Release(kLeftButton);
  os.After(1.0).Key(key::Enter);
  Browse();
  // At once, then after 0.4 s and every 0.1 s: seven months in the second held.
  EXPECT_GE(month, 1 + 6);
  // Allows one step either side of seven, since a repeat may fall just before or after the
  // release.
  EXPECT_LE(month, 1 + 8);
}

TEST_F(CalendarScreen, CalendarForTodayOnTheMainScreen) {
  os.Then([&] {
      EXPECT_EQ(Trimmed(Title()), "May             1991");
      EXPECT_NE(os.Row(25).find("Month: \x1B \x1A   Year: \x18 \x19           ESC or right "
                                "button to continue"),
                std::string::npos);
      EXPECT_EQ(os.Text(3, 68, 11), "12:00:00 pm");  // the clock
    }).Key(key::Esc);
  // No month is passed in: May 1991 has to come from the clock.
  CalendarForToday(ui);
  EXPECT_FALSE(os.Contains("S  M  T  W  T  F  S"));  // the main screen drawn afresh
}

}  // namespace
}  // namespace korva
