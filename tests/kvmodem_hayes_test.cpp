// The simulated modem's command interpreter, driven in virtual time.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "tests/test_names.h"
#include "tools/kvmodem/hayes.h"

namespace kvmodem {
namespace {

using korva::testing::CaseName;
using korva::testing::NameByText;

// Drives a HayesModem with bytes and made-up clock times and compares its answers byte for byte,
// so that hours of line time pass without waiting. Modem holds the clock of a test: sending hands
// bytes over at the current time, waiting moves the clock and lets timers run, and both return the
// output gathered since the call before. The parameterized suites take tables of commands, dialed
// digits, result settings and escape timings, each case on a fresh modem; the plain tests follow
// longer dialogues. An answer that comes late shows up in the next call, which is why many tests
// end with a long wait that must return nothing.
class Modem {
 public:
  explicit Modem(DialRules rules = DialRules::BuiltIn(), double scale = 1.0)
      : modem(std::move(rules), scale) {}

  // Sends bytes at the current time; returns what the modem answered.
  std::string Send(const std::string& bytes) {
    modem.Receive(bytes, now);
    // Taking the output also empties it, so a test that ignores what Send returned has dropped
    // that echo and answer, and its next expectation sees only what came later.
    return modem.TakeOutput();
  }
  // Sends bytes `ms` after the last event.
  std::string SendAfter(Millis ms, const std::string& bytes) {
    // The clock jumps without a call to Advance, so Receive itself has to deal with timers that
    // fell due during the pause.
    now += ms;
    return Send(bytes);
  }
  // Lets `ms` pass; returns what the modem said meanwhile.
  std::string Wait(Millis ms) {
    now += ms;
    // One jump may pass several timers; their output comes back joined, in order of time.
    modem.Advance(now);
    return modem.TakeOutput();
  }

  HayesModem modem;
  // Moved only by SendAfter and Wait. Bytes given to successive Send calls arrive at the same
  // instant.
  Millis now = 1000000;
};

struct Exchange {
  std::string sent;
  std::string answer;  // echo included
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type. PrintToString shows carriage returns and line feeds as escapes, without which a failed
// case could not be read.
void PrintTo(const Exchange& e, std::ostream* os) {
  *os << ::testing::PrintToString(e.sent) << " -> " << ::testing::PrintToString(e.answer);
}

class CommandLine : public ::testing::TestWithParam<Exchange> {};

TEST_P(CommandLine, IsAnsweredAsByAHayesModem) {
  Modem m;
  EXPECT_EQ(m.Send(GetParam().sent), GetParam().answer);
  // Ten minutes of silence: the answer was complete at once and no timer adds to it.
  EXPECT_EQ(m.Wait(600000), "");
}

// With echo on, an answer starts with the line as typed, its carriage return included, and then
// the framed result: "AT\r" gives "AT\r" and "\r\nOK\r\n". Under V0 the result is a number and a
// carriage return only, and under Q1 just the echo is left.
INSTANTIATE_TEST_SUITE_P(
    Hayes, CommandLine,
    ::testing::Values(Exchange{"AT\r", "AT\r\r\nOK\r\n"}, Exchange{"at\r", "at\r\r\nOK\r\n"},
                      Exchange{"ATE1Q0V1X6\r", "ATE1Q0V1X6\r\r\nOK\r\n"},
                      Exchange{"AT E1 Q0 V1\r", "AT E1 Q0 V1\r\r\nOK\r\n"},
                      // The answer already follows the settings the line changed.
                      Exchange{"ATV0\r", "ATV0\r0\r"}, Exchange{"ATQ1\r", "ATQ1\r"},
                      Exchange{"ATE0\r", "ATE0\r\r\nOK\r\n"},
                      // An error ends the line; what came before it has taken effect.
                      Exchange{"ATV0J\r", "ATV0J\r4\r"}, Exchange{"ATJ\r", "ATJ\r\r\nERROR\r\n"},
                      Exchange{"ATE2\r", "ATE2\r\r\nERROR\r\n"},
                      Exchange{"ATX8\r", "ATX8\r\r\nERROR\r\n"},
                      Exchange{"AT&Z\r", "AT&Z\r\r\nERROR\r\n"},
                      Exchange{"ATS300=1\r", "ATS300=1\r\r\nERROR\r\n"},
                      Exchange{"ATS0=256\r", "ATS0=256\r\r\nERROR\r\n"},
                      Exchange{"ATS=1\r", "ATS=1\r\r\nERROR\r\n"},
                      Exchange{"ATH2\r", "ATH2\r\r\nERROR\r\n"},
                      Exchange{"ATO\r", "ATO\r\r\nERROR\r\n"},  // no call to go back to
                      Exchange{"ATE99999999999\r", "ATE99999999999\r\r\nERROR\r\n"},
                      Exchange{"AT" + std::string(300, 'E') + "\r",
                               "AT" + std::string(300, 'E') + "\r\r\nERROR\r\n"},
                      Exchange{"ATH0\r", "ATH0\r\r\nOK\r\n"}, Exchange{"ATH\r", "ATH\r\r\nOK\r\n"},
                      Exchange{"AT&F&C1&D2M1L2\r", "AT&F&C1&D2M1L2\r\r\nOK\r\n"},
                      Exchange{"ATS7=30S7?\r", "ATS7=30S7?\r\r\n030\r\n\r\nOK\r\n"},
                      Exchange{"ATI\r", "ATI\r\r\nKVMODEM simulated Hayes modem\r\n\r\nOK\r\n"},
                      Exchange{"ATA\r", "ATA\r\r\nNO CARRIER\r\n"},  // nobody is calling
                      // Not command lines: echoed, not answered.
                      Exchange{"\r", "\r"}, Exchange{"hello\r", "hello\r"},
                      // Line feeds are neither echoed nor part of the line; backspace takes back.
                      Exchange{"AT\r\n", "AT\r\r\nOK\r\n"}, Exchange{"A\nT\r", "AT\r\r\nOK\r\n"},
                      Exchange{"ATJ\bE1\r", "ATJ\bE1\r\r\nOK\r\n"},
                      // Text before the AT is ignored.
                      Exchange{"+AT\r", "+AT\r\r\nOK\r\n"}),
    NameByText<&Exchange::sent>{});

TEST(Hayes, SettingsHoldUntilReset) {
  Modem m;
  // The command that turns echo off is still echoed itself, since its characters were echoed
  // before the line was carried out.
  EXPECT_EQ(m.Send("ATE0\r"), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(m.Send("AT\r"), "\r\nOK\r\n");
  EXPECT_EQ(m.Send("ATV0\r"), "0\r");
  EXPECT_EQ(m.Send("ATJ\r"), "4\r");
  // Q1 silences its own OK, and the error of the next line as well.
  EXPECT_EQ(m.Send("ATQ1X0\r"), "");
  EXPECT_EQ(m.Send("ATJ\r"), "");
  // Z answers in the restored settings and ignores the rest of its line.
  EXPECT_EQ(m.Send("ATZE0\r"), "\r\nOK\r\n");
  // Were the E0 after the Z carried out, echo would be 0 here. The result set is back at 4
  // although X0 had been set above.
  EXPECT_EQ(m.modem.settings().echo, 1);
  EXPECT_EQ(m.modem.settings().resultSet, 4);
  EXPECT_EQ(m.Send("AT\r"), "AT\r\r\nOK\r\n");
  EXPECT_EQ(m.Send("ATS7=9\r"), "ATS7=9\r\r\nOK\r\n");
  // A/ acts on its slash, without a carriage return. The line it repeats is ATS7=9, so S7 is still
  // 9 when &F puts it back to 50.
  EXPECT_EQ(m.Send("A/"), "A/\r\nOK\r\n");  // repeats the last line
  EXPECT_EQ(m.Send("AT&F\r"), "AT&F\r\r\nOK\r\n");
  EXPECT_EQ(m.modem.settings().s[7], 50);
}

struct DialCase {
  std::string command;
  std::string reply;
  // Counted from the carriage return that ends the dial command, at a delay scale of 1.
  Millis after;
  LineState then;
};

void PrintTo(const DialCase& c, std::ostream* os) {
  *os << c.command << " -> " << c.reply << " after " << c.after << " ms";
}

class DialByDigit : public ::testing::TestWithParam<DialCase> {};

TEST_P(DialByDigit, AnswersByTheLastDigit) {
  const DialCase& c = GetParam();
  Modem m;
  EXPECT_EQ(m.Send(c.command + "\r"), c.command + "\r");  // echo, nothing more yet
  EXPECT_EQ(m.modem.state(), LineState::Dialing);
  // Stopping one millisecond short and then waiting one more pins the delay exactly: for BUSY,
  // silence at 2999 and the word at 3000.
  EXPECT_EQ(m.Wait(c.after - 1), "");
  EXPECT_EQ(m.Wait(1), "\r\n" + c.reply + "\r\n");
  EXPECT_EQ(m.modem.state(), c.then);
  // Nothing more follows (a ringing far end keeps ringing), and no timer is left.
  EXPECT_EQ(m.Wait(3600 * 1000), "");
  // A deadline left behind would wake the program for a call that has nothing more to say.
  EXPECT_FALSE(m.modem.NextDeadline().has_value());
}

// Punctuation and letters do not hide the last digit: 9,555-12,36W is answered by its 6, although
// a W follows it. With no digit at all the call ends in NO CARRIER.
INSTANTIATE_TEST_SUITE_P(
    Hayes, DialByDigit,
    ::testing::Values(DialCase{"ATDT5551230", "RINGING", 2000, LineState::Dialing},
                      DialCase{"ATDP5551233", "RINGING", 2000, LineState::Dialing},
                      DialCase{"ATDT5551234", "BUSY", 3000, LineState::Idle},
                      DialCase{"ATDT9,555-12,36W", "BUSY", 3000, LineState::Idle},
                      DialCase{"ATDT5551237", "NO ANSWER", 6000, LineState::Idle},
                      DialCase{"ATDP5551238", "NO DIALTONE", 2000, LineState::Idle},
                      DialCase{"ATDT5551239", "CONNECT 1200", 4000, LineState::Online},
                      DialCase{"atdt 555 1239", "CONNECT 1200", 4000, LineState::Online},
                      DialCase{"ATDT", "NO CARRIER", 2000, LineState::Idle}),
    NameByText<&DialCase::command>{});

TEST(Hayes, AnyCharacterStopsACallBeingSetUp) {
  for (Millis at : {Millis{500}, Millis{2500}}) {  // while dialing, while ringing
    SCOPED_TRACE(at);
    Modem m;
    m.Send("ATE0\r");
    m.Send("ATDT5551230\r");
    // At 2500 the RINGING due at 2000 has come and is dropped here, so that only the answer to the
    // next bytes is compared.
    m.Wait(at);
    EXPECT_EQ(m.Send("\n"), "");  // a line feed does not count
    EXPECT_EQ(m.modem.state(), LineState::Dialing);
    // The first carriage return is used up in stopping the call. The AT after it is then read as a
    // command of its own, hence the two results.
    EXPECT_EQ(m.Send("\rAT\r"), "\r\nNO CARRIER\r\n\r\nOK\r\n");
    EXPECT_EQ(m.modem.state(), LineState::Idle);
    EXPECT_EQ(m.Wait(600000), "");
  }
  // A reply that was still to come never arrives.
  Modem busy;
  busy.Send("ATDT5551234\r");
  // The x is not echoed although echo is on: it stops the call and goes no further. BUSY was due
  // at 3000, which the wait below passes.
  EXPECT_EQ(busy.SendAfter(1000, "x"), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(busy.Wait(10000), "");
}

struct ResultSetCase {
  std::string settings;
  char lastDigit;
  std::string answer;
};

void PrintTo(const ResultSetCase& c, std::ostream* os) {
  *os << c.settings << ", dialed digit " << c.lastDigit << " -> "
      << ::testing::PrintToString(c.answer);
}

class ResultSet : public ::testing::TestWithParam<ResultSetCase> {};

TEST_P(ResultSet, ChoosesTheWordsOrNumbers) {
  const ResultSetCase& c = GetParam();
  Modem m;
  // The settings join the same line, so "X0" is sent as ATE0X0. Echo is off from here on and the
  // answer compared below is the result alone.
  m.Send("ATE0" + c.settings + "\r");
  m.Send(std::string("ATDT555123") + c.lastDigit + "\r");
  // Longer than the slowest built-in reply, NO ANSWER at 6000.
  EXPECT_EQ(m.Wait(10000), c.answer);
}

// A word that the chosen set lacks becomes NO CARRIER: digit 4 gives BUSY under X3 but NO CARRIER
// under X1. RINGING is left out instead, so digit 0 under X0 gives nothing. The number follows the
// set too: digit 9 under V0 is 5, but with X0 added it is the 1 of a plain CONNECT.
INSTANTIATE_TEST_SUITE_P(
    Hayes, ResultSet,
    ::testing::Values(
        ResultSetCase{"X0", '4', "\r\nNO CARRIER\r\n"},
        ResultSetCase{"X0", '8', "\r\nNO CARRIER\r\n"},
        ResultSetCase{"X0", '7', "\r\nNO CARRIER\r\n"}, ResultSetCase{"X0", '9', "\r\nCONNECT\r\n"},
        ResultSetCase{"X0", '0', ""}, ResultSetCase{"X1", '0', "\r\nRINGING\r\n"},
        ResultSetCase{"X1", '4', "\r\nNO CARRIER\r\n"},
        ResultSetCase{"X2", '8', "\r\nNO DIALTONE\r\n"}, ResultSetCase{"X3", '4', "\r\nBUSY\r\n"},
        ResultSetCase{"X3", '8', "\r\nNO CARRIER\r\n"},
        ResultSetCase{"X6", '8', "\r\nNO DIALTONE\r\n"}, ResultSetCase{"V0", '4', "7\r"},
        ResultSetCase{"V0", '0', "11\r"}, ResultSetCase{"V0", '9', "5\r"},
        ResultSetCase{"V0X0", '9', "1\r"}, ResultSetCase{"Q1", '4', ""}),
    [](const ::testing::TestParamInfo<ResultSet::ParamType>& info) {
      // Appending the character to the settings gives "X04" for X0 and digit 4. The index goes
      // along because GoogleTest needs the names within a suite to be unique.
      return CaseName(info.param.settings + info.param.lastDigit, info.index);
    });

// The guard times around +++, each step given as a pause and the bytes after it,
// counted from the moment the call connected.
struct EscapeCase {
  const char* name;
  // The first pause counts from CONNECT, each later one from the step before it.
  std::vector<std::pair<Millis, std::string>> steps;
  bool escapes;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
  *os << c.name;
}

class Escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, NeedsAGuardTimeOfSilenceBeforeAndAfter) {
  Modem m;
  m.Send("ATE0\r");
  m.Send("ATDT5551239\r");
  ASSERT_EQ(m.Wait(4000), "\r\nCONNECT 1200\r\n");
  // Bytes sent during a call are data for the far end, so neither they nor the pluses may bring an
  // echo or an answer.
  for (const auto& [pause, bytes] : GetParam().steps) EXPECT_EQ(m.SendAfter(pause, bytes), "");
  // The silence after the last byte is measured like the one before: nothing at 999, OK at 1000.
  EXPECT_EQ(m.Wait(999), "");
  EXPECT_EQ(m.Wait(1), GetParam().escapes ? "\r\nOK\r\n" : "");
  EXPECT_EQ(m.modem.state(), GetParam().escapes ? LineState::OnlineCommand : LineState::Online);
}

// The limit lies between 999 and 1000 ms: AtOnce pauses 1000 and escapes, TooSoonAfterConnect
// pauses 999 and does not. Pluses 300 ms apart still belong together, 1000 ms apart they do not,
// and a fourth one spoils the three before it.
INSTANTIATE_TEST_SUITE_P(
    Hayes, Escape,
    ::testing::Values(EscapeCase{"AtOnce", {{1000, "+++"}}, true},
                      EscapeCase{"OneByOne", {{1500, "+"}, {300, "+"}, {300, "+"}}, true},
                      EscapeCase{"AfterData", {{1000, "data"}, {1000, "+++"}}, true},
                      EscapeCase{"TooSoonAfterConnect", {{999, "+++"}}, false},
                      EscapeCase{"TooSoonAfterData", {{1500, "data"}, {500, "+++"}}, false},
                      EscapeCase{"DataRightAfter", {{1000, "+++"}, {500, "x"}}, false},
                      EscapeCase{
                          "PlusesTooFarApart", {{1000, "+"}, {1000, "+"}, {100, "+"}}, false},
                      EscapeCase{"FourPluses", {{1000, "++++"}}, false}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

TEST(Hayes, DataCallIsSilentUntilEscapedThenHangsUpOrResumes) {
  Modem m;
  m.Send("ATDT5551239\r");
  m.Wait(4000);
  EXPECT_EQ(m.SendAfter(100, "ATH0\r"), "");  // data, not a command
  EXPECT_EQ(m.modem.state(), LineState::Online);
  m.SendAfter(1000, "+++");
  EXPECT_EQ(m.Wait(1000), "\r\nOK\r\n");
  // ATO takes up the same call again and reports its speed anew, without dialing.
  EXPECT_EQ(m.Send("ATO\r"), "ATO\r\r\nCONNECT 1200\r\n");
  EXPECT_EQ(m.modem.state(), LineState::Online);
  m.SendAfter(2000, "+++");
  EXPECT_EQ(m.Wait(2000), "\r\nOK\r\n");
  EXPECT_EQ(m.Send("ATDT5551234\r"), "ATDT5551234\r\r\nERROR\r\n");  // a call is up
  EXPECT_EQ(m.Send("ATH0\r"), "ATH0\r\r\nOK\r\n");
  EXPECT_EQ(m.modem.state(), LineState::Idle);
  EXPECT_EQ(m.Send("ATO\r"), "ATO\r\r\nERROR\r\n");
}

TEST(Hayes, HostLettingGoOfTheLineHangsUpUnlessToldToIgnoreIt) {
  for (const char* dtr : {"&D2", "&D0"}) {
    SCOPED_TRACE(dtr);
    Modem m;
    m.Send(std::string("ATE0") + dtr + "\r");
    m.Send("ATDT5551239\r");
    m.Wait(4000);
    // No result is reported for this hang-up, so the wait returns nothing under either setting and
    // only the state tells them apart.
    m.modem.HostClosed();
    EXPECT_EQ(m.Wait(10000), "");
    // Index 2 is the digit after "&D".
    EXPECT_EQ(m.modem.state(), dtr[2] == '0' ? LineState::Online : LineState::Idle);
  }
}

TEST(Hayes, ScriptedFarEndTalksAndHangsUp) {
  DialRules rules;
  std::string error;
  // Each number is a delay in seconds after the step before, so WELCOME comes 3 s after dialing
  // and NO CARRIER 6 s. A result word changes the state of the line and is framed as a result,
  // while other text arrives as a plain line.
  ASSERT_TRUE(
      DialRules::FromScript("*1 1 CONNECT 2400 ; 2 WELCOME ; 3 NO CARRIER\n"
                            "*2 0.5 RINGING ; 0.5 RINGING ; 5 NO ANSWER\n"
                            "*3\n",
                            rules, error))
      << error;
  Modem m(rules);
  m.Send("ATE0\r");
  m.Send("ATDT1\r");
  EXPECT_EQ(m.Wait(1000), "\r\nCONNECT 2400\r\n");
  EXPECT_EQ(m.Wait(2000), "WELCOME\r\n");  // a line from the far computer
  EXPECT_EQ(m.Wait(3000), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(m.modem.state(), LineState::Idle);

  m.Send("ATDT2\r");
  // Two steps of half a second both fall within this one wait.
  EXPECT_EQ(m.Wait(1000), "\r\nRINGING\r\n\r\nRINGING\r\n");
  EXPECT_EQ(m.Wait(5000), "\r\nNO ANSWER\r\n");

  m.Send("ATDT3\r");  // rings silently until stopped
  EXPECT_EQ(m.Wait(3600 * 1000), "");
  EXPECT_EQ(m.Send("\r"), "\r\nNO CARRIER\r\n");

  m.Send("ATDT4\r");  // matches no rule
  EXPECT_EQ(m.Wait(1000), "\r\nNO CARRIER\r\n");
}

TEST(Hayes, DialEndingInSemicolonReturnsToCommandMode) {
  Modem m;
  m.Send("ATE0\r");
  m.Send("ATDT5551234;\r");
  EXPECT_EQ(m.Wait(1000), "\r\nOK\r\n");
  EXPECT_EQ(m.modem.state(), LineState::Idle);
  // Digit 4 would have brought BUSY at 3000; the semicolon ended the call before that.
  EXPECT_EQ(m.Wait(10000), "");
}

// What a number with a ';' inside would do to a real modem: it dials up to
// the ';', then runs the rest of the line as commands.
TEST(Hayes, AnInnerSemicolonEndsTheDialStringAndTheRestRunsAsCommands) {
  Modem m;
  m.Send("ATE0\r");
  // The OK waits until the number has been dialed, but the &F has already run, as the echo setting
  // shows.
  EXPECT_EQ(m.Send("ATDT555;&F\r"), "");
  EXPECT_EQ(m.modem.settings().echo, 1);  // reset by the &F after the number
  EXPECT_EQ(m.Wait(1000), "\r\nOK\r\n");
  EXPECT_EQ(m.modem.state(), LineState::Idle);
  bool dialed = false;
  for (const LogLine& l : m.modem.TakeLog()) dialed |= l.text == "dialing 555";
  EXPECT_TRUE(dialed);
  EXPECT_EQ(m.Send("ATE0\r"), "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(m.Send("ATDT555;Z\r"), "\r\nOK\r\n");  // hung up and reset at once
  EXPECT_EQ(m.modem.state(), LineState::Idle);
  // X9 is refused at once, without the wait for dialing that a good line would have.
  EXPECT_EQ(m.Send("ATDT555;X9\r"), "ATDT555;X9\r\r\nERROR\r\n");  // echo is on again
}

TEST(Hayes, DelayScaleSpeedsUpTheFarEndButNotTheGuardTime) {
  Modem m(DialRules::BuiltIn(), 0.01);
  m.Send("ATE0\r");
  m.Send("ATDT5551239\r");
  // 4000 ms times 0.01 is 40 ms.
  EXPECT_EQ(m.Wait(40), "\r\nCONNECT 1200\r\n");
  m.SendAfter(1000, "+++");
  EXPECT_EQ(m.Wait(999), "");
  EXPECT_EQ(m.Wait(1), "\r\nOK\r\n");
}

TEST(Hayes, LogHasTheLinesReceivedAndSent) {
  Modem m;
  m.Send("ATE0\r");
  m.Send("ATDT5551234\r");
  m.Wait(3000);
  std::vector<std::string> lines;
  // The inner brackets make a std::string first; a char added to the bare literal would be pointer
  // arithmetic.
  for (const LogLine& l : m.modem.TakeLog()) lines.push_back(l.direction + (" " + l.text));
  std::vector<std::string> expected = {"< ATE0", "> OK",     "< ATDT5551234", "- dialing 5551234",
                                       "> BUSY", "- hung up"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(Printable("AT\r\n\x01\xff"), "AT<CR><LF><01><FF>");
}

// Arbitrary bytes at arbitrary times must neither crash the interpreter nor
// leave it a timer in the past (the program would then spin without waiting).
TEST(Hayes, ArbitraryInputKeepsItSane) {
  // A fixed seed, with remainders instead of library distributions, whose results differ between
  // implementations, gives the same bytes everywhere, so a failure can be repeated.
  std::mt19937 random(7);
  // At this scale a connection takes 4 ms, so calls run through between inputs and the bytes also
  // reach the modem online.
  Modem m(DialRules::BuiltIn(), 0.001);
  const std::string alphabet = "ATDZHOSXEQV&+=?;0123456789\r\n\b /";
  for (int i = 0; i < 20000; ++i) {
    std::string bytes;
    int n = static_cast<int>(random() % 6);
    for (int k = 0; k < n; ++k) {
      // One byte in four may be any value; the rest come from characters of real commands, so that
      // whole command lines turn up by chance.
      bytes += (random() % 4 == 0) ? static_cast<char>(random() % 256)
                                   : alphabet[random() % alphabet.size()];
    }
    // Pauses of 0 to 1499 ms fall on both sides of the 1000 ms guard time. With no bytes to send,
    // this is still a Receive that has to clear the timers due by then.
    m.SendAfter(static_cast<Millis>(random() % 1500), bytes);
    std::optional<Millis> next = m.modem.NextDeadline();
    if (next) {
      // Strictly later: a deadline equal to the current time would also make a waiting loop wake
      // at once.
      ASSERT_GT(*next, m.now);
    }
  }
  m.modem.TakeLog();
}

}  // namespace
}  // namespace kvmodem
