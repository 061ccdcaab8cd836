// The call log by date range: the range dialog, the lines a range lists (note
// lines with their call), the printer's bytes and the screen's pages.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/text.h"
#include "calls/calllog.h"
#include "printing/printlog.h"
#include "tests/print_test_fixture.h"
#include "tests/ui_fixture.h"
#include "ui/clock.h"

namespace korva {
namespace {

using testing::Ending;
using testing::kThree;

using LogListing = testing::PrintFixture;

// The range tests pick from this list by index, so a line added or moved changes their expected
// results. Calls stand at 0, 1, 5, 6, 8 and 10, in date order; lines that begin with five blanks
// are notes of the call above them. Index 3 is an empty note between two others, which has to be
// listed too.
const std::vector<std::string> kCalls = {
    "12-30-1990 10:00:00 00:01:00  Adams, jo   9,555-0101",
    "01-02-1991 09:15:00 00:02:30  Baker, tom   555-0102",
    "     first note",
    "     ",
    "     third note",
    "01-15-1991 14:00:00 00:00:45  Clark, eve   555-0103",
    "02-01-1991 08:00:00 00:10:00  Number from Keyboard   555-9999",
    "     keyboard note",
    "12-31-1991 23:59:00 00:00:30  Adams, jo   9,555-0101",
    "     year end",
    "01-01-1992 00:00:10 00:00:05  Baker, tom   555-0102",
};

// The log file opens with five heading lines. The listing leaves them out and prints its own
// four-line heading instead, the one in PrintedLog.
std::string LogFileOf(const std::vector<std::string>& calls) {
  std::string bytes = std::string(80, '=') + "\r\n" + std::string(35, ' ') + "KORVA LOG\r\n" +
                      std::string(80, '=') + "\r\nDATE       TIME     LENGTH    CALLED\r\n" +
                      std::string(80, '-') + "\r\n";
  for (const std::string& c : calls) bytes += c + "\r\n";
  return bytes;
}

std::string PrintedLog(const std::vector<std::string>& lines) {
  std::string out = std::string(80, '=') + "\r\n" + std::string(29, ' ') +
                    "K O R V A    L O G\r\n" + std::string(80, '=') +
                    "\r\nDATE       TIME     LENGTH    CALLED\r\n";
  for (const std::string& l : lines) out += l + "\r\n";
  // The closing is seven bytes: form feed, line end, the reset ESC @, line end. The page test cuts
  // off exactly these.
  return out + "\x0c\r\n\x1b@\r\n";
}

// The end is exclusive: Calls(5, 8) gives the calls at 5 and 6 and the note at 7.
std::vector<std::string> Calls(size_t first, size_t end) {
  return {kCalls.begin() + static_cast<long>(first), kCalls.begin() + static_cast<long>(end)};
}

// Keys in the range dialog that set a date field (FROM or TO) and leave the
// highlight on the next item.
void SetDate(testing::FakePlatform& os, char item, const std::string& date) {
  os.Keys({static_cast<KeyCode>(item), key::Enter});
  // A field keeps its earlier date, so it is emptied first; eight deletions are enough for the
  // eight digits of a full date.
  for (int i = 0; i < 8; ++i) os.Key(key::Del);
  os.Type(date).Key(key::Enter);
}

TEST(DateKey, GivesYearMonthDayForBothForms) {
  // One rule fits these cases: dashes are dropped, then the text from the fifth character on goes
  // before the first four. So 01021991 gives 1991 and 0102, and the ten characters of the note
  // give " note " and four blanks. Text as short as "12" stays as it is.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"01-02-1991", "19910102"},   {"01021991", "19910102"}, {"", ""}, {"12", "12"},
      {"     note ", " note     "},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(DateKey(text), key) << text;
  // Compared as plain text these two dates would sort the other way round; the keys are 19901231
  // and 19910101.
  EXPECT_LT(DateKey("12-31-1990"), DateKey("01-01-1991"));
}

TEST(ValidateDate, TakesEightDigitDatesFrom1990AndNoText) {
  // Empty text is accepted because it means no limit. Years run from 1990 to 9000. 29 February
  // passes even in 1991, which is no leap year, but 30 February does not. "01-01-91" has eight
  // characters and is refused, since they are not all digits.
  const std::pair<const char*, bool> cases[] = {
      {"", true},           {"01011990", true},  {"12319000", true},  {"02291991", true},
      {"12311989", false},  {"01019001", false}, {"13011991", false}, {"00011991", false},
      {"02301991", false},  {"01321991", false}, {"01001991", false}, {"0101199", false},
      {"010119910", false}, {"01-01-91", false},
  };
  for (const auto& [text, acceptable] : cases) EXPECT_EQ(ValidateDate(text), acceptable) << text;
}

TEST_F(LogListing, ARangeListsItsCallsWithTheirNotesOnThePrinter) {
  struct Case {
    std::string from, to;
    std::vector<std::string> listed;
  };
  // Both limits are inclusive: 01151991 to 02011991 lists the calls of both days. Notes carry no
  // date and follow their call, so index 7 is listed with the call at 6.
  const std::vector<Case> cases = {
      {"", "", kCalls},
      {"01011991", "", Calls(1, kCalls.size())},
      {"", "12311991", Calls(0, 10)},  // stops at the first call after TO
      {"01151991", "02011991", Calls(5, 8)},
      {"01031991", "01101991", {}},  // the first call on or after FROM is after TO
  };
  tmp.Write("KORVA.LOG", LogFileOf(kCalls));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " to " + c.to);
    os.printJobs.clear();
    OpenPrintMenu();
    // A new run starts with the output on the screen and both dates empty, so the output is
    // switched in each case and an empty limit needs no keys.
    os.Keys({'L', key::Enter, 'O', key::Enter});  // to the printer
    if (!c.from.empty()) SetDate(os, 'F', c.from);
    if (!c.to.empty()) SetDate(os, 'T', c.to);
    os.Keys({'G', key::Enter});
    LeavePrintMenu();
    ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
    EXPECT_TRUE(os.ScriptDone());
    // A range without calls still makes a job, with the heading and the closing only.
    ASSERT_EQ(os.printJobs.size(), 1u);
    EXPECT_EQ(os.printJobs[0], PrintedLog(c.listed));
  }
}

TEST_F(LogListing, APrinterPageHoldsTheHeadingAndFiftySixLines) {
  std::vector<std::string> calls;
  // One call more than a page holds: four heading lines and 56 calls fill the first, and call 57
  // goes to the second.
  for (int i = 1; i <= 57; ++i) {
    calls.push_back("01-02-1991 09:15:00 00:02:30  Caller " + std::to_string(i) + "   555-0102");
  }
  tmp.Write("KORVA.LOG", LogFileOf(calls));
  OpenPrintMenu();
  os.Keys({'L', key::Enter, 'O', key::Enter, 'G', key::Enter});
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  std::string page1 = PrintedLog({calls.begin(), calls.begin() + 56});
  page1.resize(page1.size() - 7);  // without the closing form feed and reset
  ASSERT_EQ(os.printJobs.size(), 1u);
  // Between pages there is a form feed and a line end but no reset; the second page repeats the
  // heading.
  EXPECT_EQ(os.printJobs[0], page1 + "\x0c\r\n" + PrintedLog({calls.back()}));
}

TEST_F(LogListing, ListsTheCallsTheCallTimerLogged) {
  testing::UiBench writer;
  writer.os.workDir = tmp.path();
  // The A that begins the entry's number is logged as this first prefix, so A555-0101 is listed as
  // 9,555-0101.
  writer.settings.Prefixes[0] = "9,";
  CallNotes notes;
  notes.lines[0] = "first";
  for (const char* date : {"01-02-1991", "02-03-1991"}) {
    LogEntry entry{date, "09:15:00", "00:02:30", "Adams, jo", "A555-0101"};
    // The 2 gives two note lines, the second of them empty, as the expected listing shows.
    ASSERT_TRUE(WriteCallLog(writer.ui, "", entry, notes, 2));
  }
  OpenPrintMenu();
  os.Keys({'L', key::Enter, 'O', key::Enter});
  SetDate(os, 'T', "01311991");
  os.Keys({'G', key::Enter});
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  ASSERT_EQ(os.printJobs.size(), 1u);
  EXPECT_EQ(os.printJobs[0], PrintedLog({"01-02-1991 09:15:00 00:02:30  Adams, jo   9,555-0101",
                                         "     first", "     "}));
}

TEST_F(LogListing, TheRangeAndTheOutputAreKeptForTheRun) {
  tmp.Write("KORVA.LOG", LogFileOf(kCalls));
  std::string shown;
  OpenPrintMenu();
  os.Keys({'L', key::Enter, 'O', key::Enter});
  SetDate(os, 'F', "01151991");
  os.Keys({'G', key::Enter});
  // The dialog is opened a second time in the same run. Its values start at column 39, with OUTPUT
  // on row 14 and FROM on row 15.
  os.Keys({'L', key::Enter}).Then([&] { shown = os.Text(14, 39, 7) + "|" + os.Text(15, 39, 8); });
  os.Key(key::Enter);  // GO, highlighted at the start
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  EXPECT_EQ(shown, "Printer|01151991");
  ASSERT_EQ(os.printJobs.size(), 2u);
  EXPECT_EQ(os.printJobs[1], os.printJobs[0]);
}

TEST_F(LogListing, GoIsWithheldWhileFromIsAfterTo) {
  tmp.Write("KORVA.LOG", LogFileOf(kCalls));
  bool warned = false;
  std::string lastItem, highlighted, lastItemAfter;
  os.onWait = [&] { warned |= os.Contains("FROM date is later than TO date"); };
  OpenPrintMenu();
  os.Keys({'L', key::Enter});
  SetDate(os, 'F', "02011991");
  SetDate(os, 'T', "01011991");
  // CANCEL is on row 17 and GO belongs on row 18; without GO the dialog is one row shorter and its
  // bottom frame moves up there.
  os.Then([&] { lastItem = Trimmed(os.Text(17, 32, 6)) + "/" + os.Text(18, 32, 2); });
  SetDate(os, 'F', "01011991");  // highlighted already: FROM to fix
  os.Then([&] { lastItemAfter = Trimmed(os.Text(18, 32, 6)); });
  // FROM and TO are now the same day, which is allowed; kCalls has no call on 01-01-1991.
  os.Keys({'G', key::Enter}).Key(key::Enter);  // GO; nothing listed, the last wait
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  os.onWait = nullptr;
  EXPECT_TRUE(warned);
  EXPECT_EQ(lastItem, "CANCEL/\xcd\xcd");  // the frame where GO stood
  EXPECT_EQ(lastItemAfter, "GO");
}

// The range dialog's highlighted item, from its colours: the title row has the items'.
std::string RangeHighlight(const testing::FakePlatform& os) {
  // Rows 14 to 18 hold OUTPUT, FROM, TO, CANCEL and GO, and column 33 is the second letter of
  // each. The first row coloured unlike the title on row 12 is the highlighted one.
  for (int r = 14; r <= 18; ++r) {
    if (os.Attr(r, 33) != os.Attr(12, 33)) return Trimmed(os.Text(r, 32, 6));
  }
  return "";
}

TEST_F(LogListing, TheDialogMovesTheHighlightOnAndToTheFieldToFix) {
  tmp.Write("KORVA.LOG", LogFileOf(kCalls));
  std::vector<std::string> seen;
  std::vector<long> warbles;
  // Highlight and tone count are taken at the same moment, so equal indexes in the two lists
  // belong together. The count runs over all sounds so far, and a single step is judged by the
  // difference.
  auto note = [&] {
    seen.push_back(RangeHighlight(os));
    warbles.push_back(std::count_if(os.sounds.begin(), os.sounds.end(), testing::IsWarble));
  };
  OpenPrintMenu();
  os.Keys({'L', key::Enter}).Then(note);
  SetDate(os, 'T', "0202");  // not a date: TO again, with the error tone
  os.Then(note);
  SetDate(os, 'T', "02021991");
  os.Then(note);
  SetDate(os, 'F', "01011991");
  os.Then(note);
  os.Key(key::Esc).Then(note);
  os.Keys({'O', key::Enter}).Then(note);
  os.Keys({'C', key::Enter});
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  ASSERT_EQ(warbles.size(), 6u);
  EXPECT_EQ(warbles[1] - warbles[0], 1);  // the error tone for TO
  // The dialog starts on GO. A wrong TO keeps the highlight on TO, a good one moves it on to GO,
  // and a good FROM moves it on to TO. Esc goes to CANCEL, and switching the output stays on
  // OUTPUT.
  EXPECT_EQ(seen, (std::vector<std::string>{"GO", "TO", "GO", "TO", "CANCEL", "OUTPUT"}));
  EXPECT_TRUE(os.printJobs.empty());  // CANCEL lists nothing
}

TEST_F(LogListing, TheDialogShowsItsItemsBesideTheirValues) {
  std::string picture;
  OpenPrintMenu();
  os.Keys({'L', key::Enter, 'O', key::Enter});
  // An unfinished date stays in its field, where it can be corrected.
  SetDate(os, 'F', "0101");
  os.Then([&] { picture = os.Picture(11, 31, 9, 17); }).Keys({'C', key::Enter});
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  EXPECT_EQ(picture, R"(
╒══════╕         
│SELECT│         
│══════│────────┐
│OUTPUT│Printer │
│FROM  │0101    │
│TO    │        │
│CANCEL│        │
│GO    │        │
╘══════╛────────┘
)");
}

TEST_F(LogListing, TheScreenShowsNineteenLinesAPageAndWaits) {
  std::vector<std::string> calls;
  // The calls take rows 5 to 23, under four heading rows and above a blank row and the prompt. Of
  // 25 calls, 19 fill the first page and six go to the second, in rows 5 to 10.
  for (int i = 1; i <= 25; ++i) {
    calls.push_back("01-02-1991 09:15:00 00:02:30  Caller " + std::to_string(i) + "   555-0102");
  }
  tmp.Write("KORVA.LOG", LogFileOf(calls));
  std::vector<std::string> page1, page2;
  auto rows = [this](std::vector<std::string>& into) {
    // Row r is stored at index r - 1, so page1[22] is row 23.
    for (int r = 1; r <= 25; ++r) into.push_back(Trimmed(os.Row(r)));
  };
  OpenPrintMenu();
  os.Keys({'L', key::Enter, key::Enter})  // LOG, GO: on the screen
      .Then([&] { rows(page1); })
      .Key(' ')
      .Then([&] { rows(page2); })
      .Key(key::Enter);
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  EXPECT_TRUE(os.ScriptDone());
  EXPECT_TRUE(os.printJobs.empty());  // nothing goes to the printer
  ASSERT_EQ(page1.size(), 25u);
  EXPECT_EQ(page1[0], std::string(80, '='));
  EXPECT_EQ(page1[1], "K O R V A    L O G");
  EXPECT_EQ(page1[3], "DATE       TIME     LENGTH    CALLED");
  EXPECT_EQ(page1[4], calls[0]);
  EXPECT_EQ(page1[22], calls[18]);
  EXPECT_EQ(page1[23], "");
  EXPECT_NE(page1[24].find("Press any key or button to continue"), std::string::npos);
  EXPECT_EQ(page2[3], "DATE       TIME     LENGTH    CALLED");
  EXPECT_EQ(page2[4], calls[19]);
  EXPECT_EQ(page2[9], calls[24]);
  // Row 11 held the seventh call on the first page, so an empty row here shows that the screen was
  // cleared.
  EXPECT_EQ(page2[10], "");
}

TEST_F(LogListing, AnAbortOnTheScreenSkipsTheLastWait) {
  tmp.Write("KORVA.LOG", LogFileOf(kCalls));
  bool canceled = false;
  std::string menu;
  os.onWait = [&] { canceled |= os.Contains("Printing canceled"); };
  OpenPrintMenu();
  // The key is there as soon as the listing starts. No further key is queued for a last wait, so
  // the highlight on LOG shows that the menu came straight back.
  os.Keys({'L', key::Enter, key::Enter}).After(0).Key('x').Then([&] { menu = BarHighlight(); });
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  os.onWait = nullptr;
  EXPECT_TRUE(canceled);
  EXPECT_EQ(menu, "LOG");
}

// A log damaged into lines without ends (one line of megabytes): each is
// listed by its first 4,096 bytes, the rest read past once, and the abort key
// works while such a line is read, before any of it is shown.
const std::string kLongLine = kCalls[1] + std::string(1 << 20, 'x');

TEST_F(LogListing, ALineWithoutAnEndIsListedByItsBeginning) {
  tmp.Write("KORVA.LOG", LogFileOf({kLongLine, kCalls[5]}) + "no end");
  OpenPrintMenu();
  os.Keys({'L', key::Enter, 'O', key::Enter, 'G', key::Enter});
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  ASSERT_EQ(os.printJobs.size(), 1u);
  const std::string& job = os.printJobs[0];
  // The call text takes 51 of the 4,096 bytes and has no x, which leaves 4,045. Counting
  // characters keeps the result independent of where the printer lines are broken.
  EXPECT_EQ(std::count(job.begin(), job.end(), 'x'), 4096 - static_cast<long>(kCalls[1].size()));
  // The next call starts on a line of its own, and the last line is listed although the file ends
  // without a line end.
  EXPECT_NE(job.find(kCalls[5] + "\r\nno end\r\n"), std::string::npos);
}

TEST_F(LogListing, TheAbortKeyWorksWhileALongLineIsRead) {
  tmp.Write("KORVA.LOG", LogFileOf({kLongLine}));
  bool canceled = false;
  os.onWait = [&] { canceled |= os.Contains("Printing canceled"); };
  OpenPrintMenu();
  os.Keys({'L', key::Enter, 'O', key::Enter, 'G', key::Enter}).After(0).Key('x');
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  os.onWait = nullptr;
  EXPECT_TRUE(canceled);
  // The job had already begun when the key was noticed, so there is one, but without the call.
  ASSERT_EQ(os.printJobs.size(), 1u);
  EXPECT_EQ(os.printJobs[0].find("Baker"), std::string::npos);  // ended before the line
}

TEST_F(LogListing, WithoutALogFileItSaysSoAndPrintsNothing) {
  bool told = false;
  std::string menu;
  os.onWait = [&] { told |= os.Contains("Can't open Logfile"); };
  OpenPrintMenu();
  // No key is queued to dismiss the message; the menu comes back by itself with LOG highlighted.
  os.Keys({'L', key::Enter, 'O', key::Enter, 'G', key::Enter}).Then([&] { menu = BarHighlight(); });
  LeavePrintMenu();
  ASSERT_EQ(RunWith(testing::DirectoryOf(kThree)), Ending::ScriptEnded);
  os.onWait = nullptr;
  EXPECT_TRUE(told);
  EXPECT_EQ(menu, "LOG");
  EXPECT_TRUE(os.printJobs.empty());
}

}  // namespace
}  // namespace korva
