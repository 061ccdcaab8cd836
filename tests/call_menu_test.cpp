// Timing and logging calls from the main menu: an answered dial and "LOG THIS
// CALL" lead into the call timer, and the call lands in the log.
#include <gtest/gtest.h>

#include <algorithm>

#include "calls/calllog.h"
#include "tests/program_fixture.h"

namespace korva {
namespace {

using testing::DirectoryWith;
using testing::Ending;

struct CallMenu : testing::ProgramFixture {
  CallMenu() {
    os.modem = &modem;
    modem.On("ATD", "\r\nRINGING\r\n", 0.5);
    tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob"}));
  }
  void SelectBob() { os.Keys({key::Enter, key::Down, key::Enter, key::Esc}); }
  bool TimerShown() const { return os.Contains("[TIMING CALL  ESC or MOUSE BUTTON to STOP]"); }
  std::string LogEntries() const {
    const std::string log = tmp.Read("KORVA.LOG");
    EXPECT_EQ(log.substr(0, LogHeading().size()), LogHeading());
    return log.size() > LogHeading().size() ? log.substr(LogHeading().size()) : "";
  }
};

TEST_F(CallMenu, AnAnsweredCallIsTimedAndLogged) {
  bool timing = false, panel = false;
  SelectBob();
  os.Key(key::Enter);         // DIAL SELECTED NUMBER
  os.After(3).Key(key::Esc);  // picked up: the call is answered
  os.After(7).Then([&] {
    timing = TimerShown();
    panel = os.Text(12, 40, 10) == "Name:  Bob";
  });
  os.Key(key::Esc).Key('L').Key(key::Enter);  // LOG
  os.Then([&] { EXPECT_EQ(MenuHighlight(), "DIAL SELECTED NUMBER"); });
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_TRUE(timing);
  EXPECT_TRUE(panel);
  EXPECT_EQ(LogEntries(), "12-23-2026 09:00:05 00:00:07  Bob   555-0111\r\n");
  EXPECT_TRUE(os.ScriptDone());
}

TEST_F(CallMenu, LogThisCallTimesTheSelectedNumberAndNotesStayForTheNext) {
  SelectBob();
  ChooseFromMenu("LOG THIS CALL");
  os.After(2).Key(key::Esc).Key('N').Key(key::Enter);
  os.Type("first call").Key(key::Esc);                 // the note; back to timing
  os.After(1).Key(key::Esc).Key('Q').Key(key::Enter);  // QUIT: nothing logged
  ChooseFromMenu("LOG THIS CALL");
  os.After(2).Key(key::Esc).Key('L').Key(key::Enter);  // logged without NOTE: no notes
  ChooseFromMenu("LOG THIS CALL");
  os.After(2).Key(key::Esc).Key('N').Key(key::Enter).Key(key::Esc);  // NOTE, kept as it was
  os.After(1).Key(key::Esc).Key('L').Key(key::Enter);
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  const std::string entries = LogEntries();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), 3);
  EXPECT_EQ(entries.find("first call"), entries.rfind("first call"));
  EXPECT_NE(entries.find("  Bob   555-0111\r\n     first call\r\n"), std::string::npos);
  EXPECT_EQ(p.notes.lines[0], "first call");
  EXPECT_TRUE(std::none_of(modem.lines.begin(), modem.lines.end(),
                           [](const std::string& l) { return l.starts_with("ATD"); }));
}

}  // namespace
}  // namespace korva
