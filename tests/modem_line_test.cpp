// The serial line to the modem: which port opens, the initialisation string,
// collecting answers, hanging up.
#include <gtest/gtest.h>

#include "modem/modem.h"
#include "tests/fake_modem.h"
#include "tests/ui_fixture.h"

namespace korva {
namespace {

using testing::FakeModem;

// The tests call the modem functions directly, without the main program. OpenModemPort comes first
// and sets ModemPort in line; the later calls go by that number, and 0 means no modem. The fake
// modem answers a sent command with bytes at given delays, and the waits pass on the fake
// platform's clock, so times can be checked as well as text.
struct ModemLine : testing::UiTest {
  FakeModem modem;
  ModemState line;
  ModemLine() { os.modem = &modem; }
};

// One COMPORT value with the ports that exist. Port 0 and an empty deviceText mean that nothing
// could be opened.
struct PortCase {
  const char* comport;  // nullptr: unset
  bool com1, com2;      // which ports exist
  int16_t port;
  const char* deviceText;
};

TEST_F(ModemLine, ThePortComesFromComport) {
  // A leading 2 picks COM2 alone; anything else, or no value, tries COM1 and then COM2. Text after
  // the colon replaces the speed 1200, and an empty one, as in "2:", keeps it.
  const PortCase cases[] = {
      {nullptr, true, true, 1, "COM1:1200 ,,,,OP6000"},
      {nullptr, false, true, 2, "COM2:1200 ,,,,OP6000"},
      {"2", true, true, 2, "COM2:1200 ,,,,OP6000"},
      {"2:", true, true, 2, "COM2:1200 ,,,,OP6000"},
      {"2:2400", true, true, 2, "COM2:2400 ,,,,OP6000"},
      {"3:2400", true, true, 1, "COM1:2400 ,,,,OP6000"},
      {"x:9600,E,7,1", false, true, 2, "COM2:9600,E,7,1 ,,,,OP6000"},
      {"2", true, false, 0, ""},  // only COM2 is tried
      {nullptr, false, false, 0, ""},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.comport ? c.comport : "unset");
    // Otherwise the value of the case before would still stand in the unset cases.
    os.env.erase("COMPORT");
    if (c.comport) os.env["COMPORT"] = c.comport;
    modem = FakeModem();
    modem.ports[1] = c.com1;
    modem.ports[2] = c.com2;
    // line is carried over from case to case, so the expected 0 also shows that a failed opening
    // clears an earlier port number.
    OpenModemPort(ui, line);
    EXPECT_EQ(line.ModemPort, c.port);
    EXPECT_EQ(modem.openedText, c.deviceText);
  }
}

TEST_F(ModemLine, StartUpSendsTheInitialisationAndDropsTheAnswer) {
  OpenModemPort(ui, line);
  settings.ModemInit = "ATE1Q0V1X6";
  modem.On("AT", "\r\nOK\r\n", 0.2);
  InitModemAtStart(ui, line);
  EXPECT_EQ(modem.sent, "ATE1Q0V1X6\r");
  EXPECT_EQ(os.SerialWaiting(), 0);  // read and thrown away
  // The start-up lasts about 0.9 seconds, longer than the 0.2 the answer takes, so the OK has come
  // in and can be dropped.
  EXPECT_NEAR(os.Now(), 0.5 + 0.4, 0.1);

  settings.ModemInit.clear();
  InitModemAtStart(ui, line);
  EXPECT_EQ(modem.sent, "ATE1Q0V1X6\r");  // nothing more; the waits still happen
}

TEST_F(ModemLine, AnswersAreCollectedUntilTheModemFallsSilent) {
  OpenModemPort(ui, line);
  // The pieces come 0.3 seconds apart, less than the 0.5 of silence that ends an answer, so they
  // are collected as one.
  modem.On("ATI", {{0.1, "\r\nKV"}, {0.4, "MODEM\r\n"}, {0.7, "OK\r\n"}});
  SendToModem(ui, line, "ATI\r");
  std::string text = "old";
  const double start = os.Now();
  CollectModemResponse(ui, line, text, 0.5f);
  // The old text is replaced, and each CR LF pair becomes a single space.
  EXPECT_EQ(text, " KVMODEM OK ");
  EXPECT_NEAR(os.Now() - start, 0.7 + 0.5, 0.06);

  // A fresh ModemState has port 0, and the text is then left untouched.
  ModemState none;
  text = "kept";
  CollectModemResponse(ui, none, text, 0.5f);
  EXPECT_EQ(text, "kept");
}

// A line that never falls silent: the start-up read ends after 3 seconds of
// talk, and an answer keeps its first 256 bytes.
TEST_F(ModemLine, ALineThatNeverFallsSilentEndsTheAnswer) {
  struct TalkCase {
    const char* what;
    double spacing;
    std::string bytes;
    size_t kept;
  };
  const TalkCase cases[] = {
      {"a flood", 0.01, std::string(1000, 'Z'), 256},
      {"a byte every 0.3 s", 0.3, "Z", 10},
  };
  for (const TalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    modem = FakeModem();
    std::vector<FakeModem::Answer> talk;
    // The talk lasts 20 seconds, longer than the start-up read and the collecting together, and
    // its gaps stay below the 0.5 of silence. At 0.3 seconds a byte, 3 seconds yield about 10
    // bytes; the flood reaches 256 first.
    for (double t = 0.01; t < 20; t += c.spacing) talk.push_back({t, c.bytes});
    modem.On("ATZ", talk);
    OpenModemPort(ui, line);
    settings.ModemInit = "ATZ";
    double start = os.Now();
    InitModemAtStart(ui, line);
    EXPECT_LE(os.Now() - start, 0.5 + 3.1);
    std::string text;
    start = os.Now();
    CollectModemResponse(ui, line, text, 0.5f);
    EXPECT_NEAR(os.Now() - start, 3, 0.1);
    EXPECT_NEAR(static_cast<double>(text.size()), static_cast<double>(c.kept), 1);
    FlushModemInput(ui, line);  // ends, though more keeps coming
  }
}

TEST_F(ModemLine, HangUpSendsItsCommandOrTakesTheModemOutOfUse) {
  EXPECT_EQ(HangUp(ui, line), 0);  // no modem: nothing sent
  EXPECT_TRUE(modem.sent.empty());
  OpenModemPort(ui, line);
  EXPECT_EQ(HangUp(ui, line), 0);
  EXPECT_EQ(modem.sent, "ATH0\r");
  modem.gone = true;
  // The failed send gives its error number and sets the port to 0, so later calls find no modem.
  EXPECT_EQ(HangUp(ui, line), 57);
  EXPECT_EQ(line.ModemPort, 0);
}

}  // namespace
}  // namespace korva
