// The call timer on the virtual clock: the elapsed time across midnight, the
// minute tone, the bar menu and what it leads to, and what LOG writes.
#include "calls/calltimer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_dir.h"
#include "tests/ui_fixture.h"
#include "ui/wait.h"

namespace korva {
namespace {

using testing::ScriptEnded;
using testing::TempDir;

constexpr uint8_t kHighlight = 0x17;  // the bar menu's highlight, light grey on blue

// Time() hands over the notes, name and number held here, so a second Time() in one test sees what
// the first left in them. A test queues its keys and waits before it calls Time(), which works
// through them.
struct CallTimerTest : ::testing::Test, testing::UiBench {
  TempDir tmp;
  CallNotes notes;
  std::string name = "Smith, Harriet", number = "555-0104";

  CallTimerTest() {
    os.workDir = tmp.path();
    MouseReset(ui);
  }
  void Time() { CallTimer(ui, notes, "", name, number); }
  std::string Elapsed() const { return os.Text(24, 31, 8); }
  std::string Present() const { return os.Text(23, 31, 11); }
  // The highlighted word of the bar menu on row 7.
  std::string MenuWord() const {
    // Goes by the colour and not by a position, so a menu that is not on the screen gives an empty
    // string.
    std::string s;
    for (int col = 1; col <= 80; ++col) {
      if (os.Attr(7, col) == kHighlight) s += os.Text(7, col, 1);
    }
    return s;
  }
  std::vector<double> MinuteTones() const {
    std::vector<double> at;
    for (const testing::PlayedSound& s : os.sounds) {
      if (!s.tones.empty() && s.tones[0].hz == 440) at.push_back(s.at);
    }
    return at;
  }
  std::string Log() const { return tmp.Read("KORVA.LOG"); }
  // The log's entry line (the sixth line).
  std::string EntryLine() const {
    const std::string log = Log();
    size_t at = 0;
    // Each round steps over one line end, two characters long, so after five rounds this is the
    // start of the sixth line.
    for (int i = 0; i < 5 && at != std::string::npos; ++i) at = log.find("\r\n", at) + 2;
    return log.substr(at, log.find("\r\n", at) - at);
  }
};

TEST_F(CallTimerTest, ACallPastMidnightCountsOnFromItsStart) {
  // Starts at 23:59:30 on the last day of the year, so 60 seconds later the wall clock shows
  // 00:00:30 of the next day. The date and start time on the screen and in the log have to stay
  // those of the start.
  os.SetClock(12, 31, 2026, 23 * 3600 + 59 * 60 + 30);
  std::string elapsed, present, date, start;
  os.After(60).Key(key::Esc).Then([&] {
    elapsed = Elapsed();
    present = Present();
    date = os.Text(21, 13, 28);
    start = os.Text(22, 13, 29);
  });
  // In the menu a letter moves to the word that begins with it and Enter carries it out. LOG and
  // QUIT both end the timer, so Time() returns.
  os.Key('L').Key(key::Enter);
  Time();
  EXPECT_EQ(elapsed, "00:01:00");
  EXPECT_EQ(present, "00:00:30 am");
  EXPECT_EQ(date, "Date:             12-31-2026");
  EXPECT_EQ(start, "Start time:       11:59:30 pm");
  EXPECT_EQ(EntryLine(), "12-31-2026 23:59:30 00:01:00  Smith, Harriet   555-0104");
}

TEST_F(CallTimerTest, TheMinuteToneSoundsAtEveryFullMinuteAndNeverAtTheStart) {
  os.SetClock(3, 1, 2027, 10 * 3600 + 20);
  std::string elapsed;
  // These 185 seconds hold three full minutes, at 60, 120 and 180. The clock starts 20 seconds
  // past a full minute, so the tones are due at 10:01:20, 10:02:20 and 10:03:20, counted from the
  // start of the call and not on the clock's own minutes.
  os.After(3 * 60 + 5).Key(key::Esc).Then([&] { elapsed = Elapsed(); });
  os.Key('Q').Key(key::Enter);
  Time();
  EXPECT_EQ(elapsed, "00:03:05");
  const double start = 10 * 3600 + 20;
  ASSERT_EQ(MinuteTones().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(MinuteTones()[i], start + 60 * (i + 1), 0.01) << i;
}

TEST(ElapsedText, WholeSecondsWithHoursOfTwoDigitsOrMore) {
  // Fractions are cut and not rounded, so 59.9 gives 59 seconds, and the hours do not wrap at a
  // day or at 99.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {59.9, "00:00:59"},
      {3600 + 60 + 40, "01:01:40"},
      {100 * 3600 + 5, "100:00:05"},
  };
  for (const auto& c : cases) EXPECT_EQ(ElapsedText(c.seconds), c.text) << c.text;
}

// A call across a daylight-saving change lasts as long as it did: the elapsed
// time counts on the steady clock, while the present time follows the clock
// on the wall and the log keeps the start as it was shown.
TEST_F(CallTimerTest, ElapsedTimeIsRealTimeAcrossAClockChange) {
  // Both calls start at 02:59:50 and the wall clock jumps 10 seconds later, at 03:00:00. Going
  // back it continues from 02:00:00, and the other 36 seconds of the 46 lead to 02:00:36. Going
  // forward it continues from 04:00:00, and 17 more seconds lead to 04:00:17.
  const struct {
    const char* what;
    double shift;
    int seconds;
    const char* elapsed;
    const char* present;
  } cases[] = {
      {"clocks going back", -3600, 46, "00:00:46", "02:00:36 am"},
      {"clocks going forward", 3600, 27, "00:00:27", "04:00:17 am"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // EntryLine() takes the sixth line from the top, which in a log kept from the first case would
    // still be that case's entry.
    std::filesystem::remove(tmp / "KORVA.LOG");
    os.SetClock(10, 25, 2026, 2 * 3600 + 59 * 60 + 50);
    std::string elapsed, present;
    os.After(10).Then([&] { os.ShiftWallClock(c.shift); });
    os.After(c.seconds - 10).Key(key::Esc).Then([&] {
      elapsed = Elapsed();
      present = Present();
    });
    os.Key('L').Key(key::Enter);
    Time();
    EXPECT_EQ(elapsed, c.elapsed);
    EXPECT_EQ(present, c.present);
    EXPECT_EQ(EntryLine(),
              std::string("10-25-2026 02:59:50 ") + c.elapsed + "  Smith, Harriet   555-0104");
  }
}

TEST_F(CallTimerTest, EnterDoesNotStopTheDisplayAnotherKeyOrAClickDoes) {
  std::string afterEnter, afterClick;
  bool menuAfterEnter = true;
  os.After(5).Key(key::Enter).After(2).Then([&] { menuAfterEnter = !MenuWord().empty(); });
  // The waits add up: 5, 2 and 3 seconds make the 10 expected at this key, so Enter neither
  // stopped nor restarted the count.
  os.After(3).Key('x').Then([&] { afterEnter = Elapsed(); });
  os.Key('C').Key(key::Enter);  // CONTINUE
  os.After(4).Click(kLeftButton, 12, 40).Then([&] { afterClick = Elapsed(); });
  os.Key('Q').Key(key::Enter);
  Time();
  EXPECT_FALSE(menuAfterEnter);
  EXPECT_EQ(afterEnter, "00:00:10");
  EXPECT_EQ(afterClick.substr(0, 7), "00:00:1");
  EXPECT_GT(afterClick, afterEnter);
}

TEST_F(CallTimerTest, TheMenuStartsOnStopTimingAndEscBringsItBackOnQuit) {
  std::string first, afterEsc, timer, elapsedBefore, elapsedAfter, description;
  os.After(2).Key(key::Esc).Then([&] {
    first = MenuWord();
    elapsedBefore = Elapsed();
    timer = os.Text(9, 1, 13);
    description = os.Text(8, 2, 40);
  });
  // This Esc is pressed in the menu itself. Five seconds then pass, in which a running display
  // would have moved the elapsed time on.
  os.Key(key::Esc).After(5).Then([&] {
    afterEsc = MenuWord();
    elapsedAfter = Elapsed();
  });
  os.Key(key::Enter);
  Time();
  EXPECT_EQ(first, "STOP-TIMING");
  EXPECT_EQ(timer, " Timer is ON ");
  EXPECT_EQ(description, "Stop the timer" + std::string(26, ' '));
  EXPECT_EQ(afterEsc, "QUIT");
  EXPECT_EQ(elapsedAfter, elapsedBefore);  // the display did not come back
  EXPECT_EQ(Log(), "");                    // QUIT logs nothing
}

TEST_F(CallTimerTest, StopThenLogLogsTheTimeShownWhenTheDisplayWasLeft) {
  std::string shown, timer, later;
  os.After(42).Key(key::Esc).Then([&] { shown = Elapsed(); });
  os.Key(key::Enter);  // STOP-TIMING
  os.After(30).Then([&] {
    timer = os.Text(9, 1, 13);
    later = MenuWord();
  });
  os.Key('L').Key(key::Enter);
  Time();
  EXPECT_EQ(shown, "00:00:42");
  EXPECT_EQ(timer, " Timer is OFF");
  EXPECT_EQ(later, "STOP-TIMING");  // the word chosen last
  EXPECT_EQ(EntryLine(), "12-23-2026 09:00:00 00:00:42  Smith, Harriet   555-0104");
}

TEST_F(CallTimerTest, BeepSwitchesTheSoundForThisCallOnly) {
  std::string description;
  os.After(1).Key(key::Esc).Key('B').Key(key::Enter);  // BEEP: off, the display runs again
  os.After(65).Key(key::Esc).Key('B').Then([&] { description = os.Text(8, 2, 63); });
  os.Key('Q').Key(key::Enter);
  Time();
  EXPECT_EQ(description, "Toggle the 1 minute Beeper and continue timing. Beeper now OFF.");
  EXPECT_TRUE(MinuteTones().empty());
  EXPECT_EQ(settings.SoundOn, 1);

  // The opposite case: with the setting off, BEEP switches the tone on for this call, and by
  // second 62 one full minute has gone by.
  settings.SoundOn = 0;
  os.sounds.clear();
  os.After(1).Key(key::Esc).Key('B').Key(key::Enter).After(61).Key(key::Esc);
  os.Key('L').Key(key::Enter);
  Time();
  EXPECT_EQ(MinuteTones().size(), 1u);
  EXPECT_EQ(settings.SoundOn, 0);
}

TEST_F(CallTimerTest, TheCalendarGivesBackExactlyTheScreenThatWasThere) {
  ScreenImage before, after;
  bool calendarShown = false;
  os.After(3).Key(key::Esc).Key(key::Enter);  // STOP-TIMING, so the menu comes straight back
  // Two words begin with C, so the first press stops at CONTINUE and the second goes on to the
  // calendar. The screen is taken with that word highlighted, as it has to be again after the
  // calendar closes.
  os.Keys({'C', 'C'}).Then([&] { before = os.screen.image; });
  os.Key(key::Enter).Then([&] { calendarShown = os.Contains("S  M  T  W  T  F  S"); });
  os.Key(key::Right).Key(key::Esc).Then([&] { after = os.screen.image; });
  os.Key('Q').Key(key::Enter);
  Time();
  EXPECT_TRUE(calendarShown);
  EXPECT_TRUE(before == after);
}

TEST_F(CallTimerTest, NotesAreLoggedOnlyWhenWrittenDuringThisCall) {
  notes.lines[4] = "from an earlier call";
  os.After(2).Key(key::Esc).Key('L').Key(key::Enter);
  Time();
  EXPECT_EQ(Log().find("earlier"), std::string::npos);

  std::string shown;
  os.After(2).Key(key::Esc).Key('N').Key(key::Enter);  // NOTE
  os.Type("Wants a call back").Key(key::Enter).Type("on Friday").Key(key::Esc);
  os.After(2).Key(key::Esc).Key('L').Then([&] { shown = Elapsed(); }).Key(key::Enter);
  Time();
  const std::string log = Log();
  // One note written during the call puts all five lines into the log, the empty and the older
  // ones too, each indented by five blanks.
  const std::string tail =
      "  Smith, Harriet   555-0104\r\n     Wants a call back\r\n"
      "     on Friday\r\n     \r\n     \r\n     from an earlier call\r\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  EXPECT_NE(log.find(shown + tail), std::string::npos);
}

TEST_F(CallTimerTest, LoggingExpandsThePrefixLetters) {
  settings.Prefixes[1] = "9,";
  number = "B555-0104";
  os.After(1).Key(key::Esc).Key('L').Key(key::Enter);
  Time();
  EXPECT_EQ(number, "9,555-0104");
  EXPECT_NE(EntryLine().find("   9,555-0104"), std::string::npos);
}

TEST_F(CallTimerTest, AFailedLogEndsTheTimer) {
  os.appendError = 61;
  bool told = false;
  os.onWait = [&] {
    told = told || os.Row(25).find("Can not write to log file") != std::string::npos;
  };
  os.After(1).Key(key::Esc).Key('L').Key(key::Enter);
  // The script has no QUIT. If the menu came back after the failed write, it would ask for more
  // keys than there are, and ScriptEnded would be thrown out of this call.
  Time();
  EXPECT_TRUE(told);
  EXPECT_TRUE(os.ScriptDone());
}

}  // namespace
}  // namespace korva
