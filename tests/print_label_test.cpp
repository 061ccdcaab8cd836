// The label and envelope for the selected entry, the return address editor,
// and the utilities menu that leads to the print menu.
#include <gtest/gtest.h>

#include "base/text.h"
#include "printing/label.h"
#include "tests/print_test_fixture.h"
#include "tests/ui_fixture.h"

namespace korva {
namespace {

using testing::Ending;
using testing::Expected;
using testing::kThree;

using SelectedEntry = testing::PrintFixture;

// Queues keys only; they are played once RunWith starts the program. Enter opens SELECT A NUMBER,
// Enter takes its first entry, and Esc goes back with Adams still selected. It has to come before
// OpenPrintMenu, because the print menu offers SELECTED only while a directory entry is selected.
void SelectAdams(testing::FakePlatform& os) {
  os.Keys({key::Enter, key::Enter, key::Esc});
}

TEST_F(SelectedEntry, LabelsAndAnEnvelopeOneJobEach) {
  // The jobs are compared whole with stored output, so these settings and the two _upper.prn files
  // belong together.
  settings.UpperCaseLabels = 1;
  settings.ReturnAddress = {"Jo Sender", "1 main st", "", "Ogdenville"};
  std::string prompt, afterLabel;
  SelectAdams(os);
  OpenPrintMenu();
  os.Keys({'S', key::Enter}).Then([&] { prompt = MessageLine(); }).Key(key::F10);
  // F10 sends nothing by itself; it leads to a second bar, where each print choice is a job of its
  // own. The highlight stays on MAILING_LABEL after a label, so a bare Enter gives the second one.
  // Two labels and one envelope make the three jobs counted below.
  ChooseOnBar(os, 7, "MAILING_LABEL");
  os.Then([&] { afterLabel = BarHighlight(); }).Key(key::Enter);  // another label
  ChooseOnBar(os, 7, "ENVELOPE");
  ChooseOnBar(os, 7, "CANCEL");  // back to the main menu
  os.Then([&] { EXPECT_NE(MenuHighlight(), ""); });
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  EXPECT_TRUE(os.ScriptDone());
  EXPECT_NE(prompt.find("Press F10 or right mouse button to print"), std::string::npos);
  EXPECT_EQ(afterLabel, "MAILING_LABEL");
  ASSERT_EQ(os.printJobs.size(), 3u);
  EXPECT_EQ(os.printJobs[0], Expected("label_adams_upper.prn"));
  EXPECT_EQ(os.printJobs[1], os.printJobs[0]);
  EXPECT_EQ(os.printJobs[2], Expected("envelope_adams_upper.prn"));
}

TEST_F(SelectedEntry, AnyKeyButF10GoesBackWithoutPrinting) {
  for (bool click : {false, true}) {
    for (KeyCode k : {key::F1, key::Up, key::Enter}) {
      // The click needs no key, so it runs once, in the pass for Enter: three key runs and one
      // click.
      if (click && k != key::Enter) continue;
      SCOPED_TRACE(click ? "left button" : std::to_string(k));
      std::string highlight;
      SelectAdams(os);
      OpenPrintMenu();
      os.Keys({'S', key::Enter});
      if (click) {
        os.Click(kLeftButton, 20, 20);
      } else {
        os.Key(k);
      }
      os.Then([&] { highlight = BarHighlight(); });
      LeavePrintMenu();
      ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
      EXPECT_TRUE(os.ScriptDone());
      EXPECT_EQ(highlight, "SELECTED");
      EXPECT_TRUE(os.printJobs.empty());
    }
  }
}

TEST_F(SelectedEntry, APrinterFaultSendsTheRestThenTheResetAndHighlightsSelected) {
  os.printerWritesBeforeFailure = 1;
  bool errorShown = false;
  std::string highlight;
  // The message may be gone when the script ends, so the screen is looked at during the waits and
  // a sighting is kept.
  os.onWait = [&] { errorShown |= os.Contains("PRINTER ERROR"); };
  SelectAdams(os);
  OpenPrintMenu();
  os.Keys({'S', key::Enter, key::F10});
  ChooseOnBar(os, 7, "MAILING_LABEL");
  os.Then([&] { highlight = BarHighlight(); });
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  // The hook refers to locals of this body, while os belongs to the fixture and outlives them.
  os.onWait = nullptr;
  EXPECT_TRUE(errorShown);
  EXPECT_EQ(highlight, "SELECTED");
  ASSERT_EQ(os.printJobs.size(), 1u);
  // Only the first line got through; the rest and the reset failed one by one.
  EXPECT_EQ(os.printJobs[0], "Adams, jo" + std::string(23, ' ') + "\r\n");
}

using ReturnAddress = testing::UiTest;

TEST_F(ReturnAddress, LinesAreEditedInTurnAndWrapRound) {
  std::array<std::string, 4>& lines = settings.ReturnAddress;
  std::string title;
  os.Type("one")
      .Key(key::Enter)  // line 1, then 2
      .Type("two")
      .Key(key::Up)  // back to 1
      .Key(key::Up)  // before line 1 comes line 4
      .Type("four")
      .Key(key::Enter)  // after line 4 comes line 1
      .Keys({key::Down, key::Down})
      .Type(std::string(40, 'x'))  // at most 32 characters
      .Then([&] { title = os.Row(11); })
      .Key(key::Esc);  // keeps what was typed
  EditReturnAddress(ui);
  EXPECT_TRUE(os.ScriptDone());
  EXPECT_NE(title.find("RETURN ADDRESS"), std::string::npos);
  EXPECT_EQ(lines, (std::array<std::string, 4>{"one", "two", std::string(32, 'x'), "four"}));
}

TEST_F(ReturnAddress, TheWindowShowsTheLinesAsStored) {
  settings.ReturnAddress = {"Jo Sender", "1 main st", "", "Ogdenville"};
  std::string picture, message;
  os.Then([&] {
      // Four lines of 32 characters in a frame one character thick make 6 rows by 34 columns. They
      // are read before Esc, while the window is still up.
      picture = os.Picture(11, 24, 6, 34);
      message = Trimmed(os.Row(25));
    }).Key(key::Esc);
  EditReturnAddress(ui);
  EXPECT_EQ(picture, R"(
┌────────[RETURN ADDRESS]────────┐
│Jo Sender                       │
│1 main st                       │
│                                │
│Ogdenville                      │
└────────────────────────────────┘
)");
  EXPECT_NE(message.find("Enter or edit return address;   F10 to clear, ESC when done"),
            std::string::npos);
}

TEST_F(ReturnAddress, F10ClearsAllFourLines) {
  std::array<std::string, 4>& lines = settings.ReturnAddress;
  lines = {"a", "b", "c", "d"};
  std::string before, after;
  os.Then([&] { before = os.Text(15, 25, 4); })
      .Key(key::F10)
      .Then([&] { after = os.Text(15, 25, 4) + os.Text(12, 25, 4); })
      .Key(key::Esc);
  EditReturnAddress(ui);
  EXPECT_TRUE(os.ScriptDone());
  EXPECT_EQ(before, "d   ");
  EXPECT_EQ(after, std::string(8, ' '));
  EXPECT_EQ(lines, (std::array<std::string, 4>{}));
}

using Utilities = testing::PrintFixture;

TEST_F(Utilities, EscHighlightsCancelAndTheCalendarComesBackToTheMenu) {
  std::vector<std::string> seen;
  bool calendarShown = false;
  auto note = [&] { seen.push_back(BarHighlight()); };
  ChooseFromMenu("UTILITIES");
  // Esc does not leave this menu: the first moves the highlight from CALENDAR to CANCEL, and the
  // second finds it there and changes nothing.
  os.Then(note).Key(key::Esc).Then(note).Key(key::Esc).Then(note);
  ChooseOnBar(os, 7, "CALENDAR");
  os.Then([&] { calendarShown = os.Contains("2026"); })
      .Key(key::Esc)  // leaves the calendar
      .Then(note);
  ChooseOnBar(os, 7, "SHELL");  // the shell, then back to the main menu
  os.Then([&] {
    EXPECT_EQ(os.shellRuns, 1);
    EXPECT_NE(MenuHighlight(), "");
  });
  // SHELL has ended the utilities menu, so it is opened again to try CANCEL.
  ChooseFromMenu("UTILITIES");
  ChooseOnBar(os, 7, "CANCEL");
  os.Then([&] { EXPECT_NE(MenuHighlight(), ""); });
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  EXPECT_TRUE(os.ScriptDone());
  EXPECT_TRUE(calendarShown);
  EXPECT_EQ(seen, (std::vector<std::string>{"CALENDAR", "CANCEL", "CANCEL", "CALENDAR"}));
}

}  // namespace
}  // namespace korva
