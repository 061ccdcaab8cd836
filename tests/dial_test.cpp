// Dialing against a scripted modem: every way a call can go, automatic redial,
// and exactly what is sent.
#include "modem/dial.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "platform/errors.h"
#include "tests/fake_modem.h"
#include "tests/fake_platform.h"
#include "tests/ui_fixture.h"
#include "ui/wait.h"

namespace korva {

// For the messages of failed comparisons.
void PrintTo(const DialOutcome& o, std::ostream* out) {
  // Indexed by the value of `end`, so the names have to stand in the order of DialEnd's
  // enumerators.
  constexpr const char* kEnds[] = {"Stopped", "Answered", "WriteFailed"};
  *out << kEnds[static_cast<int>(o.end)] << " (error " << o.error << ")";
}

namespace {

using testing::FakeModem;
using testing::FakePlatform;
using testing::ScriptEnded;

constexpr const char* kBusy = "\r\nBUSY\r\n";
constexpr const char* kRinging = "\r\nRINGING\r\n";

// The number is not part of the request: DialNumber takes it separately and writes the expanded
// form back into it.
const DialRequest kCall{.command = "ATDT", .name = "Harriet Smith", .note = "Book club"};
const DialOutcome kStopped{}, kAnswered{.end = DialEnd::Answered};

// A platform, a modem on COM1 and the toolkit, afresh for every call.
struct DialBench : testing::UiBench {
  FakeModem modem;
  ModemState line{1};
  std::vector<std::string> statuses;  // the status line each time it changed
  std::set<std::string> titles;       // the window titles shown

  DialBench() {
    os.modem = &modem;
    os.SerialOpen(1, "COM1:1200 ,,,,OP6000");
    // Both hooks record the screen, since a status text may be shown only during a wait or only
    // during a sleep. They hold a pointer to this bench, so it must not be copied or moved.
    os.onWait = os.onSleep = [this] { Record(); };
    MouseReset(ui);
  }

  // Takes the status from row 17 and the title from row 9. A status is added only if it differs
  // from the last one, and blank ones are skipped, so a text that vanishes and returns unchanged
  // counts once.
  void Record() {
    std::string status = os.Text(17, 21, 40);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
    // is erased.
    status.erase(status.find_last_not_of(' ') + 1);
    if (!status.empty() && (statuses.empty() || statuses.back() != status)) {
      statuses.push_back(status);
    }
    const std::string top = os.Row(9);
    const size_t open = top.find('['), close = top.find(']');
    if (open != std::string::npos && close != std::string::npos) {
      titles.insert(top.substr(open + 1, close - open - 1));
    }
  }
  bool Saw(const std::string& text) const {
    for (const std::string& s : statuses) {
      if (s.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Dials and returns how it ended; an unfinished call (the program waiting
  // for a user who has nothing more to say) gives nothing.
  std::optional<DialOutcome> Dial(std::string number = "555-0104") {
    try {
      // `number` is this function's own copy, so its expansion is lost to the caller; tests that
      // check the expanded number call DialNumber directly.
      return DialNumber(ui, line, kCall, number);
    } catch (const ScriptEnded&) {
      return std::nullopt;
    }
  }
};

struct DialFixture : ::testing::Test, DialBench {};

// "+++" goes without a carriage return, so the modem hears it as the start of
// the hang-up line.
struct OutcomeCase {
  const char* what;
  std::vector<FakeModem::Answer> answers;
  std::function<void(FakePlatform&)> script;
  DialOutcome result;
  std::vector<std::string> lines;  // all command lines sent
  const char* status;              // a status text that must have been shown
};

TEST(ClassifyAnswer, TheFirstWordOfTheListThatTheAnswerHoldsCounts) {
  // An echoed command and an empty answer both give Other, the result for text that holds none of
  // the words looked for.
  const struct {
    const char* answer;
    ModemAnswer is;
  } cases[] = {
      {"\r\nRINGING\r\n", ModemAnswer::Ringing},
      {"CONNECT 1200", ModemAnswer::Connected},
      {"NO DIALTONE", ModemAnswer::NoDialTone},  // TONE is looked for before NO
      {"NO CARRIER", ModemAnswer::BusyOrNoAnswer},
      {"NO ANSWER", ModemAnswer::BusyOrNoAnswer},
      {"BUSY", ModemAnswer::BusyOrNoAnswer},
      {"RINGING\r\nNO ANSWER", ModemAnswer::Ringing},
      {"ATDT5551234\r", ModemAnswer::Other},
      {"OK", ModemAnswer::Other},
      {"busy", ModemAnswer::Other},  // the words as the modem sends them, in capitals
      {"", ModemAnswer::Other},
  };
  for (const auto& c : cases) {
    // PrintToString shows the carriage returns and line feeds as escapes, so a failing answer can
    // be read in the message.
    EXPECT_EQ(ClassifyAnswer(c.answer), c.is) << ::testing::PrintToString(c.answer);
  }
}

// A line that never stops talking, from one second after the dial on.
std::vector<FakeModem::Answer> Flood(double spacing, const std::string& bytes, double seconds) {
  std::vector<FakeModem::Answer> answers;
  // With a spacing of 0.3 over 30 seconds this makes about 100 answers, at 1, 1.3, 1.6 and so on;
  // with 0.01 over 20 seconds, about 2000.
  for (double t = 1; t < 1 + seconds; t += spacing) answers.push_back({t, bytes});
  return answers;
}

TEST_F(DialFixture, EveryWayACallCanEnd) {
  auto none = [](FakePlatform&) {};
  // In `lines` an empty string is a bare carriage return, sent when a key, a button or a second
  // RINGING ends a call that is under way. A busy line or a missing dial tone needs no further
  // line, and after CONNECT the hang-up line is sent instead. Esc and the right button mean
  // answered; other keys mean stopped.
  const OutcomeCase cases[] = {
      {"busy, no redial",
       {{1, kBusy}},
       none,
       kStopped,
       {"ATDT555-0104"},
       "Line is busy or modem timed out"},
      {"no answer counts as busy",
       {{1, "\r\nNO ANSWER\r\n"}},
       none,
       kStopped,
       {"ATDT555-0104"},
       "Line is busy or modem timed out"},
      {"no carrier counts as busy",
       {{1, "\r\nNO CARRIER\r\n"}},
       none,
       kStopped,
       {"ATDT555-0104"},
       "Line is busy or modem timed out"},
      {"no dial tone before busy",
       {{1, "\r\nNO DIALTONE\r\n"}},
       none,
       kStopped,
       {"ATDT555-0104"},
       "No dial tone"},
      {"ringing, then Esc: answered",
       {{1, kRinging}},
       [](FakePlatform& os) { os.After(3).Key(key::Esc); },
       kAnswered,
       {"ATDT555-0104", ""},
       "RINGING! Pick up phone & press a key"},
      {"ringing, then the right button",
       {{1, kRinging}},
       [](FakePlatform& os) { os.After(3).Click(kRightButton, 1, 1); },
       kAnswered,
       {"ATDT555-0104", ""},
       "RINGING!"},
      {"ringing, then another key",
       {{1, kRinging}},
       [](FakePlatform& os) { os.After(3).Key('x'); },
       kStopped,
       {"ATDT555-0104", ""},
       "RINGING!"},
      {"a second ringing ends the call",
       {{1, kRinging}, {4, kRinging}},
       none,
       kStopped,
       {"ATDT555-0104", ""},
       "RINGING!"},
      {"Esc while dialing",
       {},
       [](FakePlatform& os) { os.Key(key::Esc); },
       kAnswered,
       {"ATDT555-0104", ""},
       nullptr},
      {"another key while dialing",
       {},
       [](FakePlatform& os) { os.Key(key::F2); },
       kStopped,
       {"ATDT555-0104", ""},
       nullptr},
      {"a computer answers",
       {{1, "\r\nCONNECT 1200\r\n"}},
       [](FakePlatform& os) { os.After(3).Key(' '); },
       kStopped,
       {"ATDT555-0104", "+++ATH0"},
       "Connected to a computer. Press a key."},
      {"a flood of talk, then Esc",
       Flood(0.01, std::string(500, 'Z'), 20),
       [](FakePlatform& os) { os.After(5).Key(key::Esc); },
       kAnswered,
       {"ATDT555-0104", ""},
       "Modem msg: ZZZ"},
      {"a byte every 0.3 s, then a key",
       Flood(0.3, "Z", 30),
       [](FakePlatform& os) { os.After(5).Key('x'); },
       kStopped,
       {"ATDT555-0104", ""},
       "Modem msg: ZZ"},
      {"ringing, then a computer",
       {{1, kRinging}, {3, "\r\nCONNECT 2400\r\n"}},
       [](FakePlatform& os) { os.After(6).Key(' '); },
       kStopped,
       {"ATDT555-0104", "+++ATH0"},
       "Connected to a computer."},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Lines and statuses pile up in a bench, so each row gets a new one.
    DialBench b;
    // Without a scripted answer the modem stays silent after the dial, and only the user can end
    // the call.
    if (!c.answers.empty()) b.modem.On("ATDT", c.answers);
    c.script(b.os);
    // Dial() gives nothing if the script runs out first, which never equals a result, so a call
    // that hangs on fails here.
    EXPECT_EQ(b.Dial(), c.result);
    EXPECT_EQ(b.modem.lines, c.lines);
    if (c.status != nullptr) {
      EXPECT_TRUE(b.Saw(c.status));
    }
    // Command lines end in a carriage return alone.
    EXPECT_EQ(b.modem.sent.find('\n'), std::string::npos);
  }
}

TEST_F(DialFixture, TheWindowShowsTheEntryAndTheTry) {
  modem.On("ATDT", kBusy, 1);
  Dial();
  EXPECT_EQ(titles.count(" - - - D I A L I N G - Try #1 - - - "), 1u) << *titles.begin();
  EXPECT_EQ(os.Text(11, 21, 13), "Harriet Smith");
  EXPECT_EQ(os.Text(13, 21, 8), "555-0104");
  EXPECT_EQ(os.Text(15, 21, 9), "Book club");
  // The background colour sits in the upper four bits: 1 * 16 + 12 = 28.
  EXPECT_EQ(os.Attr(11, 21), (1 << 4) | 12);  // DataFore on WindowBack
}

TEST_F(DialFixture, TheModemsEchoIsShownAndTheWaitGoesOn) {
  // The echo reaches the program like any answer. It must be shown without ending the call, which
  // goes on until BUSY at two seconds.
  modem.echo = true;
  modem.On("ATDT", kBusy, 2);
  EXPECT_EQ(Dial(), kStopped);
  EXPECT_TRUE(Saw("Modem msg: ATDT555-0104"));
  EXPECT_EQ(statuses.back(), "Line is busy or modem timed out");
}

TEST_F(DialFixture, AnswersAreShownAsCharactersAndCutAtTheBorder) {
  // "Modem msg: " takes 11 columns and the answer is 5 + 60 = 65 characters long, 76 in all. Only
  // 40 fit in columns 21 to 60, so 29 characters of the answer are shown and column 61 keeps the
  // frame.
  modem.On("ATDT", {{1, "\x1b[2J\x07" + std::string(60, 'Z')}, {3, kBusy}});
  Dial();
  ASSERT_TRUE(Saw("Modem msg: \x1b[2J\x07ZZZ"));
  for (const std::string& s : statuses) {
    // rfind with position 0 tests whether the string starts with this text.
    if (s.rfind("Modem msg", 0) == 0) {
      EXPECT_EQ(s.size(), 40u);
    }
  }
  EXPECT_EQ(os.Glyphs(17, 61, 1), "│");  // the frame is left whole
}

TEST_F(DialFixture, ANumberThatExpandsToNothingIsNotDialed) {
  settings.Prefixes[0] = "";
  // Both letters stand for the empty first prefix and the rest is blanks, so nothing is left to
  // dial.
  EXPECT_EQ(Dial("  aA "), kStopped);
  EXPECT_TRUE(modem.lines.empty());
  EXPECT_EQ(os.Text(9, 19, 3), std::string(3, ' '));  // no window opened
}

TEST_F(DialFixture, PrefixesAreExpandedInTheCallersNumber) {
  settings.Prefixes[0] = "9,";
  // The shorter "ATD" also matches the pulse dialing command used below.
  modem.On("ATD", kBusy, 1);
  std::string number = "a555";
  DialNumber(ui, line, {.command = "ATDP", .name = "X"}, number);
  EXPECT_EQ(number, "9,555");
  // The expected text has 10 characters but 11 are taken, so a single byte sent after the carriage
  // return would make this fail.
  EXPECT_EQ(modem.sent.substr(0, 11), "ATDP9,555\r");
}

TEST_F(DialFixture, LineEndsInsideANumberAreNotSent) {
  modem.On("ATDT", kBusy, 1);
  // Sent as it stands, the carriage return would end the command after 555 and leave 1234 as a
  // line of its own.
  Dial("555\r\n1234");
  EXPECT_EQ(modem.lines.front(), "ATDT5551234");
}

// Only a last ';' goes to the modem: after an inner one a Hayes modem would
// run the rest of the line as commands.
TEST(DialString, ASemicolonGoesOnlyAtTheEnd) {
  // The number is cut at the first semicolon that has something after it: "5;5;" becomes "5",
  // without the last semicolon. ";ATZ" leaves no digits, yet the bare command is still sent.
  const std::pair<const char*, const char*> cases[] = {
      {"555;&F", "ATDT555"}, {"555;", "ATDT555;"},         {";ATZ", "ATDT"},
      {"5;5;", "ATDT5"},     {"555-1212", "ATDT555-1212"},
  };
  for (const auto& [number, line] : cases) {
    SCOPED_TRACE(number);
    DialBench b;
    b.modem.On("ATDT", kBusy, 1);
    b.Dial(number);
    // front() on an empty vector is undefined, so the test has to stop here if nothing was sent.
    ASSERT_FALSE(b.modem.lines.empty());
    EXPECT_EQ(b.modem.lines.front(), line);
  }
}

// Each letter A to J, in either case, gives its own prefix in the panel's
// number and in the command alike: "C1c" is "*70,1*70,".
TEST(DialString, EveryPrefixLetterIsExpandedForTheModem) {
  const std::array<std::string, 10> prefixes = {"9,", "1-800-", "*70,", "#31#", "0,",
                                                "1-", "8,",     "011-", "*67",  "1-212-"};
  for (int k = 0; k < 10; ++k) {
    const char letter = static_cast<char>('A' + k);
    SCOPED_TRACE(letter);
    DialBench b;
    b.settings.Prefixes = prefixes;
    b.modem.On("ATDT", kBusy, 1);
    // In ASCII a small letter lies 32 above its capital. For k = 1 the number is "B1b", which
    // expands to "1-800-11-800-".
    std::string number = std::string(1, letter) + "1" + static_cast<char>(letter + 32);
    DialNumber(b.ui, b.line, {.command = "ATDT", .name = "X"}, number);
    const std::string expanded = prefixes[k] + "1" + prefixes[k];
    EXPECT_EQ(number, expanded);
    ASSERT_FALSE(b.modem.lines.empty());
    EXPECT_EQ(b.modem.lines.front(), "ATDT" + expanded);
  }
}

TEST_F(DialFixture, AFailedWriteReturnsTheErrorAtOnce) {
  modem.gone = true;
  // The error code comes back in the outcome and is also left in trap.ErrCode.
  EXPECT_EQ(Dial(), (DialOutcome{.end = DialEnd::WriteFailed, .error = err::DeviceIo}));
  EXPECT_EQ(trap.ErrCode, err::DeviceIo);
}

TEST_F(DialFixture, AModemThatVanishesDuringTheCallIsTakenOutOfUse) {
  modem.On("ATDT", kRinging, 1);
  // The modem goes away just before Esc, well after the dial command went out, so it is the
  // closing carriage return that cannot be written. That failure changes the port, not the
  // outcome.
  os.After(3).Then([&] { modem.gone = true; }).Key(key::Esc);
  EXPECT_EQ(Dial(), kAnswered);  // the call itself was answered on the handset
  EXPECT_EQ(line.ModemPort, 0);
}

TEST_F(DialFixture, DemonDialsTwentyFiveTimesAboutOneSecondPerStep) {
  // A delay above zero is what turns redialing on; tests that want it set it themselves.
  settings.DemonDelay = 20;
  modem.On("ATDT", kBusy, 1);
  std::vector<std::pair<double, std::string>> counts;
  // This takes the place of the bench's own hook, so it has to call Record itself or the statuses
  // shown during sleeps would be missed.
  os.onSleep = [&] {
    Record();
    const std::string count = os.Text(17, 42, 3);
    // The columns of the count hold other text at other times, so they are read only while the
    // count-down status is the latest. Blanks and repeats are skipped, which leaves one entry for
    // each number shown, with the time it first appeared.
    if (statuses.size() && statuses.back().rfind("Delay until re-dial:", 0) == 0 &&
        count != "   " && (counts.empty() || counts.back().second != count)) {
      counts.push_back({os.Now(), count});
    }
  };
  EXPECT_EQ(Dial(), kStopped);
  EXPECT_EQ(modem.lines.size(), 25u);
  EXPECT_EQ(statuses.back(), "Demon dial limit reached");
  // The title carries the number of the try, so 25 tries give 25 different titles.
  EXPECT_EQ(titles.size(), 25u);
  EXPECT_TRUE(titles.count(" - - - D I A L I N G - Try #25 - - - "));
  // Between two dials: the answer, its half second of silence, 2 s busy, 21 steps.
  for (size_t i = 1; i < modem.lineTimes.size(); ++i) {
    // The sum is 24.5 seconds. A delay of 20 takes 21 steps because both 20 and 0 are shown.
    EXPECT_NEAR(modem.lineTimes[i] - modem.lineTimes[i - 1], 1 + 0.5 + 2 + 21, 0.6);
  }
  // The list runs on through all the redials; entries 0 to 20 are the first count-down, from 20 to
  // 0.
  ASSERT_GE(counts.size(), 21u);
  EXPECT_EQ(counts[0].second, " 20");
  EXPECT_EQ(counts[20].second, "  0");
  EXPECT_NEAR(counts[20].first - counts[0].first, 20.0, 0.2);
}

struct CountDownCase {
  const char* what;
  std::function<void(FakePlatform&)> script;
  size_t dials;
};

TEST(DialCountDown, RedialsOrCancels) {
  // The first call is busy at 1 second, and half a second of silence and 2 seconds of message
  // follow, so the count-down starts at about 3.5 and the key at 6 falls inside it. After a redial
  // at 6 the next count-down starts at about 9.5, and the second key, 6 seconds after the first,
  // cancels it at 12.
  const CountDownCase cases[] = {
      {"C redials at once", [](FakePlatform& os) { os.After(6).Key('c').After(6).Key('x'); }, 2},
      {"the left button redials",
       [](FakePlatform& os) { os.After(6).Click(kLeftButton, 1, 1).After(6).Key('x'); }, 2},
      {"another key cancels", [](FakePlatform& os) { os.After(6).Key('x'); }, 1},
      {"the right button cancels", [](FakePlatform& os) { os.After(6).Click(kRightButton, 1, 1); },
       1},
  };
  for (const CountDownCase& c : cases) {
    SCOPED_TRACE(c.what);
    DialBench b;
    b.settings.DemonDelay = 20;
    b.modem.On("ATDT", kBusy, 1);
    c.script(b.os);
    EXPECT_EQ(b.Dial(), kStopped);
    // Cancelling during the count-down sends nothing, since no call is under way; the lines are
    // the dial commands alone.
    ASSERT_EQ(b.modem.lines.size(), c.dials);
    if (c.dials == 2) {
      EXPECT_NEAR(b.modem.lineTimes[1], 6, 0.2);  // at once, not after the count-down
      EXPECT_TRUE(b.titles.count(" - - - D I A L I N G - Try #2 - - - "));
    }
  }
}

TEST_F(DialFixture, AnIncomingCallHaltsDemonDialing) {
  settings.DemonDelay = 20;
  // RING at 8 seconds comes during the count-down, which starts at about 3.5 and would last 21
  // seconds, so the halt has to happen before the second dial.
  modem.On("ATDT", {{1, kBusy}, {8, "\r\nRING\r\n"}});
  EXPECT_EQ(Dial(), kStopped);
  EXPECT_EQ(modem.lines.size(), 1u);
  EXPECT_EQ(statuses.back(), "Phone is ringing - Demon dialing halted");
}

}  // namespace
}  // namespace korva
