// The print menu on the fake platform: the exact bytes of the directory
// listings and labels, page breaks, aborting, printer errors and the highlight
// the menu comes back with.
#include <gtest/gtest.h>

#include "printing/printout.h"
#include "tests/print_test_fixture.h"
#include "ui/text.h"

namespace korva {
namespace {

using testing::Ending;
using testing::EntryText;
using testing::Expected;
using testing::kThree;

using PrintJobs = testing::PrintFixture;

std::vector<EntryText> Numbered(int n) {
  std::vector<EntryText> entries;
  for (int i = 1; i <= n; ++i) {
    char name[16];
    // The two-digit number keeps the order by name the same as the order by number, so "Name 02"
    // comes before "Name 10". The phone endings run from 10, reaching 66 for the 57th entry, and
    // so keep one length too.
    std::snprintf(name, sizeof name, "Name %02d", i);
    entries.push_back({name, std::string("Addr of ") + name, "", "",
                       "555-01" + std::to_string(10 + i - 1), std::string("Note ") + name});
  }
  return entries;
}

// One run of the program: the directory it starts with, the keys pressed between opening and
// leaving the print menu, and the stored file its single job must equal.
struct JobCase {
  const char* what;
  std::vector<EntryText> entries;
  std::vector<KeyCode> choose;  // from the print menu's first highlight
  bool upperCaseLabels;
  const char* expected;  // stored output; null: nothing is printed
};

TEST_F(PrintJobs, EachJobSendsExactlyItsBytesAsOneJob) {
  // Enter alone takes the first highlight, DIRECTORY_LONG, and 'D' moves from there to
  // DIRECTORY_SHORT. The counts 19, 20 and 57 sit at the page limits. An empty directory still
  // gives a listing, but no label job.
  const std::vector<JobCase> cases = {
      {"long form", kThree, {key::Enter}, false, "long_three.prn"},
      {"short form", kThree, {'D', key::Enter}, false, "short_three.prn"},
      {"labels", kThree, {'M', key::Enter}, false, "labels_three.prn"},
      {"labels in capitals", kThree, {'M', key::Enter}, true, "labels_three_upper.prn"},
      {"19 entries fill the first long page", Numbered(19), {key::Enter}, false, "long_19.prn"},
      {"the 20th starts the second", Numbered(20), {key::Enter}, false, "long_20.prn"},
      {"57 short entries take two pages", Numbered(57), {'D', key::Enter}, false, "short_57.prn"},
      {"empty directory, long", {}, {key::Enter}, false, "long_empty.prn"},
      {"empty directory, short", {}, {'D', key::Enter}, false, "short_empty.prn"},
      {"empty directory, labels", {}, {'M', key::Enter}, false, nullptr},
  };
  for (const JobCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The fake platform lives on through the loop while the program starts afresh, so earlier jobs
    // have to be dropped for the count of one to hold.
    os.printJobs.clear();
    settings.UpperCaseLabels = c.upperCaseLabels ? 1 : 0;
    OpenPrintMenu();
    for (KeyCode k : c.choose) os.Key(k);
    LeavePrintMenu();
    ASSERT_EQ(RunWith(testing::DirectoryOf(c.entries)), Ending::ScriptEnded);
    EXPECT_TRUE(os.ScriptDone());
    if (c.expected == nullptr) {
      EXPECT_TRUE(os.printJobs.empty());
      continue;
    }
    ASSERT_EQ(os.printJobs.size(), 1u);
    EXPECT_EQ(os.printJobs[0], Expected(c.expected));
  }
}

TEST_F(PrintJobs, ThePrintingWindowIsShownBeforeTheFirstByte) {
  OpenPrintMenu();
  os.Key(key::Enter);
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  // The platform keeps the screen as it was when a job began, which proves the window was drawn
  // first; looking after the run would not show the order.
  ASSERT_EQ(os.jobStartScreens.size(), 1u);
  ScreenImage& s = os.jobStartScreens[0];
  std::string row13;
  // Columns 18 to 61 are 44 cells, exactly the length of the message.
  for (int c = 18; c <= 61; ++c) row13 += static_cast<char>(s.at(13, c).ch);
  EXPECT_EQ(row13, "Printing....press any key or button to abort");
}

TEST_F(PrintJobs, AfterAJobTheMenuHighlightsItAgain) {
  std::string afterShort, afterEsc;
  OpenPrintMenu();
  // Esc in the print menu only moves the highlight to CANCEL; the menu stays open until
  // LeavePrintMenu confirms that item.
  os.Keys({'D', key::Enter}).Then([&] { afterShort = BarHighlight(); }).Key(key::Esc).Then([&] {
    afterEsc = BarHighlight();
  });
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  EXPECT_EQ(afterShort, "DIRECTORY_SHORT");
  EXPECT_EQ(afterEsc, "CANCEL");
}

// A slow printer takes ten seconds a write: reset and heading 40 s, then an
// entry every 10 s. The key or click comes while Baker prints.
TEST_F(PrintJobs, AKeyOrAButtonAbortsAfterTheEntryBeingPrinted) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "button" : "key");
    os.printJobs.clear();
    os.printerSecondsPerWrite = 10;
    bool canceled = false;
    os.onWait = [&] { canceled |= os.Contains("Printing canceled"); };
    OpenPrintMenu();
    os.Key('D').Key(key::Enter);
    // Adams prints from 40 to 50 seconds and Baker from 50 to 60, so input at 55 falls inside
    // Baker's entry. It is finished, Clark's is never begun, and the job still closes with its
    // form feed and reset.
    if (mouse) {
      os.After(55).Click(kLeftButton, 20, 20);
    } else {
      os.After(55).Key('x');
    }
    LeavePrintMenu();
    ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
    os.onWait = nullptr;
    EXPECT_TRUE(os.ScriptDone());
    EXPECT_TRUE(canceled);
    ASSERT_EQ(os.printJobs.size(), 1u);
    const std::string& out = os.printJobs[0];
    EXPECT_NE(out.find("Baker, tom"), std::string::npos);
    EXPECT_EQ(out.find("Clark, eve"), std::string::npos);
    EXPECT_TRUE(out.ends_with("\x0c\r\n\x1b@\r\n"));  // the closing form feed and reset
  }
}

TEST_F(PrintJobs, APrinterFaultStopsTheJobAndHighlightsSelected) {
  struct Case {
    const char* what;
    int writesBefore;  // -1: the writes succeed
    int endFailure;    // a printer command that failed
    int selectFirst;   // select an entry first, so that SELECTED is offered
    std::string highlight;
  };
  // After a fault the menu asks for its sixth item. That is SELECTED when an entry has been
  // chosen; without one the menu has five items, and the highlight falls on the first. In the
  // third case the writes succeed and only the end of the printer command reports a failure, which
  // must raise the same error.
  const std::vector<Case> cases = {
      {"a write fails", 5, 0, 0, "CANCEL"},  // five items: item 6 shows as 1
      {"a write fails, SELECTED offered", 5, 0, 1, "SELECTED"},
      {"the command fails at the end", -1, 25, 1, "SELECTED"},
      {"out of paper", 5, 0, 1, "SELECTED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    os.printJobs.clear();
    os.printerWritesBeforeFailure = c.writesBefore;
    // The failure code hangs on the text of the case's name, so renaming "out of paper" would turn
    // that case into a repeat of the second.
    os.printerFailure = std::string(c.what) == "out of paper" ? 27 : 25;
    os.printerEndFailure = c.endFailure;
    bool errorShown = false;
    std::string highlight;
    if (c.selectFirst) os.Keys({key::Enter, key::Enter, key::Esc});  // SELECT A NUMBER: Adams
    OpenPrintMenu();
    os.Key(key::Enter);
    os.onWait = [&] { errorShown |= os.Contains("PRINTER ERROR"); };
    os.Then([&] { highlight = BarHighlight(); });
    LeavePrintMenu();
    ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
    os.onWait = nullptr;
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(highlight, c.highlight);
    // RunWith wrote both files before the program started; reading the same bytes back shows that
    // a printer fault leads to no save of the directory or the settings.
    EXPECT_EQ(tmp.Read("PHONE.DIR"), testing::DirectoryOf(kThree));  // files untouched
    EXPECT_EQ(tmp.Read("KORVA.CFG"), FormatSettings(settings));
    ASSERT_EQ(os.printJobs.size(), 1u);
    // When the writes succeed, the whole listing, Baker included, is in the job, so this check
    // applies only to the cases where a write fails.
    if (c.writesBefore > 0) {
      // Reset, condensed, the heading: the job stopped after the first entry.
      EXPECT_EQ(os.printJobs[0].find("Baker"), std::string::npos);
    }
    os.printerWritesBeforeFailure = -1;
    os.printerEndFailure = 0;
  }
}

TEST_F(PrintJobs, AFaultDuringLabelsKeepsTheHighlight) {
  // Unlike a fault in a directory listing, one in the labels leaves the highlight on the item that
  // was chosen instead of moving it to SELECTED or CANCEL.
  os.printerWritesBeforeFailure = 2;
  std::string highlight;
  bool errorShown = false;
  OpenPrintMenu();
  os.Keys({'M', key::Enter});
  os.onWait = [&] { errorShown |= os.Contains("PRINTER ERROR"); };
  os.Then([&] { highlight = BarHighlight(); });
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  EXPECT_TRUE(errorShown);
  EXPECT_EQ(highlight, "MAILING_LABELS");
  ASSERT_EQ(os.printJobs.size(), 1u);
  EXPECT_EQ(os.printJobs[0].find("Baker"), std::string::npos);  // stopped after the first label
}

TEST_F(PrintJobs, TextFormatLeavesOutTheControlCodesButKeepsThePages) {
  os.env["KORVA_PRINTER_FORMAT"] = "text";
  OpenPrintMenu();
  os.Key(key::Enter);
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  std::string expected = Expected("long_three.prn");
  // The expected text is the stored output with the reset and condensed codes cut out wherever
  // they occur. Their line ends and the form feeds remain, so the page layout must not change. The
  // inner loop ends because each pass removes one occurrence.
  for (const std::string code : {"\x1b@", "\x0f"}) {
    for (size_t at; (at = expected.find(code)) != std::string::npos;)
      expected.erase(at, code.size());
  }
  ASSERT_EQ(os.printJobs.size(), 1u);
  EXPECT_EQ(os.printJobs[0], expected);
}

TEST_F(PrintJobs, ControlBytesOfAnEntryPrintAsBlanks) {
  OpenPrintMenu();
  os.Key('D').Key(key::Enter);
  LeavePrintMenu();
  // The literal is split after \x1b because a hex escape takes in any hex digits that follow, and
  // the E would become part of it. Each control byte turns into exactly one blank, which gives
  // "Evil E name" and "1 ".
  ASSERT_EQ(RunWith(testing::DirectoryOf({{"Evil\x1b"
                                           "E\x0c"
                                           "name",
                                           "", "", "", "1\x7f", ""}})),
            Ending::ScriptEnded);
  ASSERT_EQ(os.printJobs.size(), 1u);
  EXPECT_NE(os.printJobs[0].find("Evil E name"), std::string::npos);
  EXPECT_NE(os.printJobs[0].find(" 1 \r\n"), std::string::npos);
}

TEST_F(PrintJobs, SelectedIsOfferedOnlyForADirectoryEntry) {
  std::string none, entry, typed;
  // Opens the print menu, records its bar on row 7 and goes back to the main menu, so the calls
  // can be chained with other keys in a single run. It only queues these steps; the strings are
  // filled during RunWith.
  auto menuLine = [this](std::string& into) {
    OpenPrintMenu();
    os.Then([&] { into = Trimmed(os.Row(7)); }).Keys({'C', key::Enter});
  };
  menuLine(none);
  os.Keys({key::Enter, key::Enter, key::Esc});  // SELECT A NUMBER: Adams
  menuLine(entry);
  // NUMBER FROM KEYBOARD without a modem: the panel's number becomes the selection.
  os.Keys({key::Down, key::Down, key::Down, key::Down, key::Enter});
  menuLine(typed);
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  EXPECT_TRUE(os.ScriptDone());
  EXPECT_EQ(none, "CANCEL  DIRECTORY_LONG  DIRECTORY_SHORT  MAILING_LABELS  LOG");
  // SELECTED is added at the end of the bar, so the other items keep their places. The number
  // typed later replaces Adams as the selection, and the item disappears again.
  EXPECT_EQ(entry, none + "  SELECTED");
  EXPECT_EQ(typed, none);
}

TEST_F(PrintJobs, TheLineWidthIs180ForTheRestOfTheRunAfterALongListing) {
  // One call line of 110 characters.
  const std::string call = "01-02-1991 09:15:00 00:02:30  " + std::string(69, 'N') + "   555-0102";
  ASSERT_EQ(call.size(), 110u);
  // Five filler lines stand in for the log's heading, which the listing skips without looking at
  // what they say.
  tmp.Write("KORVA.LOG", "1\r\n2\r\n3\r\n4\r\n5\r\n" + call + "\r\n");
  const KeyCode logToPrinter[] = {'L', key::Enter, 'O', key::Enter, 'G', key::Enter};
  OpenPrintMenu();
  for (KeyCode k : logToPrinter) os.Key(k);
  os.Keys({'D', key::Enter});              // DIRECTORY_LONG
  os.Keys({'L', key::Enter, key::Enter});  // the log again, still to the printer
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  EXPECT_TRUE(os.ScriptDone());
  ASSERT_EQ(os.printJobs.size(), 3u);
  // At the first width the call breaks after 80 characters and its last 30 go on a line of their
  // own. The long listing between the two log jobs raises the width to 180, so the third job has
  // the 110 characters on one line.
  EXPECT_NE(os.printJobs[0].find(call.substr(0, 80) + "\r\n" + call.substr(80) + "\r\n"),
            std::string::npos);
  EXPECT_NE(os.printJobs[2].find(call + "\r\n"), std::string::npos);
}

TEST(PrinterOutput, Field33CutsAndPads) {
  // The result is 33 characters long either way: 3 letters get 30 blanks, and 40 letters lose
  // their last 7.
  EXPECT_EQ(Field33("abc"), "abc" + std::string(30, ' '));
  EXPECT_EQ(Field33(std::string(40, 'x')), std::string(33, 'x'));
}

}  // namespace
}  // namespace korva
