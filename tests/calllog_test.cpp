// The call log file byte for byte, its failures, and the note editor.
#include "calls/calllog.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "platform/errors.h"
#include "platform/files.h"
#include "tests/test_dir.h"
#include "tests/test_names.h"
#include "tests/ui_fixture.h"
#include "ui/console.h"
#include "ui/wait.h"

namespace korva {
namespace {

using testing::NameByText;
using testing::TempDir;

// Spelt out here instead of taken from LogHeading(), so that a change to the heading's bytes fails
// a test. It is 330 bytes long with its line ends, which matters to the failure case that stops a
// write at 300.
const std::string kHeading =
    std::string(80, '=') + "\r\n" + std::string(35, ' ') + "KORVA LOG\r\n" + std::string(80, '=') +
    "\r\n" + "DATE       TIME     LENGTH    CALLED\r\n" + std::string(80, '-') + "\r\n";

struct CallLog : ::testing::Test, testing::UiBench {
  TempDir tmp;
  CallNotes notes;

  CallLog() {
    os.workDir = tmp.path();
    // The first prefix takes the place of a leading "A" in a number, so the default "A555-0104" is
    // logged as "1-800-555-0104".
    settings.Prefixes[0] = "1-800-";
  }
  // The date, time and length are fixed, so the file can be compared byte for byte. With the
  // default empty `configPath` the log lands in the working directory, which is the temporary one.
  bool Log(std::string number = "A555-0104", int16_t noteCount = 0,
           const std::string& name = "Smith, Harriet", const std::string& configPath = "") {
    LogEntry entry{"01-02-1991", "09:05:07", "00:12:30", name, number};
    return WriteCallLog(ui, configPath, entry, notes, noteCount);
  }
  std::string File() const { return tmp.Read("KORVA.LOG"); }
  // Asks for a regular file, so a directory of that name counts as no log; the "name is a
  // directory" case expects "-" for this reason.
  bool Exists() const { return std::filesystem::is_regular_file(tmp / "KORVA.LOG"); }
};

TEST_F(CallLog, TheFirstEntryComesWithTheHeadingTheSecondAlone) {
  const std::string first = "01-02-1991 09:05:07 00:12:30  Smith, Harriet   1-800-555-0104\r\n";
  EXPECT_TRUE(Log());
  EXPECT_EQ(File(), kHeading + first);
  // No letter leads this number, so it goes in unchanged, and the log now exists, so no second
  // heading is written.
  EXPECT_TRUE(Log("5550199", 0, "Number from Keyboard"));
  EXPECT_EQ(File(),
            kHeading + first + "01-02-1991 09:05:07 00:12:30  Number from Keyboard   5550199\r\n");
  EXPECT_EQ(LogHeading(), kHeading);
}

TEST_F(CallLog, EntryLinesAndNotes) {
  struct Case {
    const char* what;
    LogEntry entry;
    std::vector<std::string> notes;
    int16_t noteCount;
    std::string bytes;
  };
  // Two blanks stand before the name and three after it, which makes five when the name is empty.
  // In the last case the CR and the LF each become one blank, so "Ann\r\nX" gives two blanks and
  // "5\n5" gives one.
  const Case cases[] = {
      {"an empty name keeps both separators",
       {"12-31-2026", "23:59:30", "00:01:00", "", "555"},
       {},
       0,
       "12-31-2026 23:59:30 00:01:00     555\r\n"},
      {"the name is right-trimmed, hours of three digits",
       {"12-31-2026", "23:59:30", "123:04:05", "Ann   ", "555"},
       {},
       0,
       "12-31-2026 23:59:30 123:04:05  Ann   555\r\n"},
      {"notes 1 and 3 written: line 2 is five blanks",
       {"01-02-1991", "09:05:07", "00:00:10", "Ann", "555"},
       {"first", "", "third"},
       3,
       "01-02-1991 09:05:07 00:00:10  Ann   555\r\n     first\r\n     \r\n     third\r\n"},
      {"only the lines up to noteCount",
       {"01-02-1991", "09:05:07", "00:00:10", "Ann", "555"},
       {"first", "second"},
       1,
       "01-02-1991 09:05:07 00:00:10  Ann   555\r\n     first\r\n"},
      {"a line end inside a field does not split the entry",
       {"01-02-1991", "09:05:07", "00:00:10", "Ann\r\nX", "5\n5"},
       {},
       0,
       "01-02-1991 09:05:07 00:00:10  Ann  X   5 5\r\n"},
  };
  for (const Case& c : cases) {
    CallNotes n;
    // Lines without a text here stay as CallNotes makes them. `noteCount` is passed separately, so
    // a case can hold more notes than it asks to have written.
    for (size_t i = 0; i < c.notes.size(); ++i) n.lines[i] = c.notes[i];
    EXPECT_EQ(LogEntryLines(c.entry, n, c.noteCount), c.bytes) << c.what;
  }
}

TEST_F(CallLog, AFileEmptiedByHandGetsNoHeading) {
  // The heading goes with creating the file, not with finding it empty: this log exists at length
  // 0 and gets the entry alone.
  tmp.Write("KORVA.LOG", "");
  notes.lines[0] = "called back";
  EXPECT_TRUE(Log("555", 1));
  EXPECT_EQ(File(), "01-02-1991 09:05:07 00:12:30  Smith, Harriet   555\r\n     called back\r\n");
}

// A log whose last line has no end (one an older program left half-written)
// does not take the new entry onto that line, where it would be read as a
// note and lost from listings.
TEST_F(CallLog, AnEntryAfterALineWithoutItsEndStartsALineOfItsOwn) {
  const std::string entry = "01-02-1991 09:05:07 00:12:30  Smith, Harriet   555\r\n";
  // Only the first text lacks a line end and gets a CR LF ahead of the entry. A lone LF or a lone
  // CR already counts as an end, so nothing is added after those.
  const struct {
    const char* before;
    std::string after;
  } cases[] = {
      {"     half a no", "     half a no\r\n" + entry},
      {"old\r\n", "old\r\n" + entry},
      {"old\n", "old\n" + entry},
      {"old\r", "old\r" + entry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    tmp.Write("KORVA.LOG", c.before);
    EXPECT_TRUE(Log("555"));
    EXPECT_EQ(File(), c.after);
  }
}

TEST_F(CallLog, AppendsGoThroughOneWriteEach) {
  notes.lines[0] = "one";
  notes.lines[1] = "two";
  EXPECT_TRUE(Log("555", 2));
  EXPECT_TRUE(Log("555", 2));
  ASSERT_EQ(os.appends.size(), 2u);  // heading and first entry, then the second entry whole
  EXPECT_EQ(os.appends[0], File().substr(0, os.appends[0].size()));
  // Both calls log the same entry and notes, so the first write must be the heading followed by
  // exactly the bytes of the second. Sending them as one write is what lets a failed first entry
  // leave no heading behind.
  EXPECT_EQ(os.appends[0], kHeading + os.appends[1]);
}

// `setUp` runs on the live fixture just before Log(), to plant a file or arm an error; `message`
// is looked for in row 25, and `fileAfter` is the whole log afterwards.
struct FailureCase {
  const char* what;
  std::function<void(CallLog&)> setUp;
  const char* message;
  bool beeps;
  std::string fileAfter;  // "-" for no file
};

// GoogleTest finds this by argument lookup and prints the case's text with a failure, so it has to
// stay in the namespace of FailureCase.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.what;
}

class CallLogFailure : public CallLog, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CallLogFailure, IsShownForFourSecondsAndLogsNothing) {
  const FailureCase& c = GetParam();
  c.setUp(*this);
  std::string message;
  // Holds the moment the message was first seen, not a duration; the time shown is worked out from
  // it after Log() returns.
  double shownFor = 0;
  // Both hooks are set, so the message is caught whether its time passes in sleeps or in waits.
  // Only the first sight is recorded, because `message` is no longer empty after it.
  os.onSleep = os.onWait = [&] {
    if (message.empty() && os.Row(25).find("Can not") != std::string::npos) {
      message = os.Row(25);
      shownFor = os.Now();
    }
  };
  const double start = os.Now();
  EXPECT_FALSE(Log());
  EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
  EXPECT_GE(os.Now() - shownFor, 4.0 - 1e-6) << c.what;  // to the clock's rounding
  // Counted from before the call, so the failure may add less than half a second to the four the
  // message stays up.
  EXPECT_LT(os.Now() - start, 4.5) << c.what;
  EXPECT_EQ(os.sounds.size(), c.beeps ? 1u : 0u) << c.what;
  EXPECT_EQ(Exists() ? File() : "-", c.fileAfter) << c.what;
  EXPECT_NE(trap.ErrCode, 0) << c.what;
}

// A failed write is reported silently, a log that cannot be opened with a beep. Without an
// existing log the error decides: a full disk is a write failure, a denied permission an open
// failure. The test names are made from the `what` texts.
INSTANTIATE_TEST_SUITE_P(
    , CallLogFailure,
    ::testing::Values(FailureCase{"the first write fails: no heading is left behind",
                                  [](CallLog& t) { t.os.appendError = err::DiskFull; },
                                  "   Can not write to log file    ", false, "-"},
                      FailureCase{"a later write fails",
                                  [](CallLog& t) {
                                    t.tmp.Write("KORVA.LOG", "old\r\n");
                                    t.os.appendError = err::DeviceIo;
                                  },
                                  "   Can not write to log file    ", false, "old\r\n"},
                      FailureCase{"a write that stops part-way is taken back",
                                  [](CallLog& t) {
                                    t.tmp.Write("KORVA.LOG", "old\r\n");
                                    // Thirty bytes end just before the name: 10 for the date, 8
                                    // each for time and length, and four blanks. The old line must
                                    // survive without this fragment.
                                    t.os.writeStop = {.bytes = 30};
                                  },
                                  "   Can not write to log file    ", false, "old\r\n"},
                      FailureCase{"a first write that stops part-way leaves no log",
                                  [](CallLog& t) { t.os.writeStop = {.bytes = 300}; },
                                  "   Can not write to log file    ", false, "-"},
                      FailureCase{"the file cannot be opened for appending",
                                  [](CallLog& t) {
                                    t.tmp.Write("KORVA.LOG", "old\r\n");
                                    // The same error as in the next case, but here the log already
                                    // exists, so it is reported as a failed write and without a
                                    // beep.
                                    t.os.appendError = err::PermissionDenied;
                                  },
                                  "   Can not write to log file    ", false, "old\r\n"},
                      FailureCase{"the log cannot be created",
                                  [](CallLog& t) { t.os.appendError = err::PermissionDenied; },
                                  "   Can not open log file  ", true, "-"},
                      FailureCase{"the name is a directory",
                                  [](CallLog& t) {
                                    std::filesystem::create_directory(t.tmp / "KORVA.LOG");
                                  },
                                  "   Can not open log file  ", true, "-"}),
    NameByText<&FailureCase::what>{});

TEST_F(CallLog, ABadPathCannotOpenTheLog) {
  std::string shown;
  // Overwritten at each wait, so the message must still be on row 25 at the last one.
  os.onWait = [&] { shown = os.Row(25); };
  EXPECT_FALSE(Log("555", 0, "Ann", "NOWHERE/"));
  EXPECT_NE(shown.find("   Can not open log file  "), std::string::npos);
  EXPECT_EQ(trap.ErrCode, err::PathNotFound);
}

// The host side: O_APPEND adds at the end, a new file is made only once, and a
// file that a failed first write would leave empty is not left behind.
TEST(AppendHostFile, CreatesOnceAppendsAndLeavesNoEmptyFile) {
  TempDir tmp;
  const std::string path = tmp / "KORVA.LOG";
  // The last argument says which state is expected: false needs the file to exist, true needs it
  // not to. The final "abcd" shows that neither refused call wrote anything.
  EXPECT_EQ(AppendHostFile(path, "ab", false), err::FileNotFound);
  EXPECT_EQ(AppendHostFile(path, "ab", true), 0);
  EXPECT_EQ(AppendHostFile(path, "cd", true), err::FileAlreadyExists);
  EXPECT_EQ(AppendHostFile(path, "cd", false), 0);
  EXPECT_EQ(tmp.Read("KORVA.LOG"), "abcd");

  // A file-size limit stands in for a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the test
  // process. Only the soft limit is lowered, so the old value can be put back without privileges.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit tiny = old;
  // Four bytes is the size of "abcd": "ef" finds no room at all, while the new file can take four
  // of its ten bytes before failing and must then be removed.
  tiny.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &tiny);
  const int full = AppendHostFile(path, "ef", false);
  const int fresh = AppendHostFile(tmp / "NEW.LOG", "0123456789", true);
  // The limit holds for the whole process, so it is lifted before the checks, whose own output may
  // go to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(full, err::DiskFull);
  EXPECT_EQ(tmp.Read("KORVA.LOG"), "abcd");
  EXPECT_EQ(fresh, err::DiskFull);
  EXPECT_FALSE(std::filesystem::exists(tmp / "NEW.LOG"));
}

// --- The note editor ---

struct NoteEditor : ::testing::Test, testing::UiBench {
  CallNotes notes;
  // A value the ten-line editor cannot give back, so a count of 0 proves that it was set.
  int16_t noteCount = 99;

  NoteEditor() { MouseReset(ui); }
  void Edit() { EditCallNotes(ui, notes, noteCount); }
  int CursorRow() const { return os.screen.cursorRow; }
};

TEST_F(NoteEditor, LinesWrapAroundAndEscCountsTheLastWrittenLine) {
  int afterUp = 0, afterWrap = 0;
  os.Type("first").Key(key::Enter);                                         // line 1, on to 2
  os.Keys({key::Up, key::Up}).Then([&] { afterUp = CursorRow(); });         // line 1, then 10
  os.Type("tenth").Key(key::Enter).Then([&] { afterWrap = CursorRow(); });  // 10 -> 1
  os.Keys({key::Down, key::Down}).Type("third").Key(key::Esc);
  Edit();
  EXPECT_EQ(afterUp, 19);
  EXPECT_EQ(afterWrap, 10);
  EXPECT_EQ(notes.lines[0], "first");
  EXPECT_EQ(notes.lines[2], "third");
  EXPECT_EQ(notes.lines[9], "tenth");
  EXPECT_EQ(noteCount, 10);
}

TEST_F(NoteEditor, TheWindowTheMessageAndTheScreenGivenBack) {
  notes.lines[1] = "from the last call";
  ScreenImage before = os.screen.image;
  // A marked cell under the window, so that giving back a blank screen would not pass.
  before.at(5, 5) = Cell{'#', 0x4E};
  os.screen.image = before;
  os.Then([&] {
      EXPECT_TRUE(os.Contains("[NOTE TO BE ENTERED INTO LOG FILE]"));
      EXPECT_NE(os.Row(25).find("Press ESC or right button when done, F10 to clear previous text."),
                std::string::npos);
      EXPECT_EQ(os.Text(11, 10, 18), "from the last call");
      EXPECT_EQ(os.Attr(11, 10), 0x70);  // black on the menu background
      EXPECT_EQ(CursorRow(), 10);
      EXPECT_EQ(os.screen.cursorCol, 10);
    }).Key(key::Esc);
  Edit();
  EXPECT_EQ(noteCount, 2);
  EXPECT_TRUE(os.screen.image == before);
}

TEST_F(NoteEditor, F10ClearsEveryLineAndStartsAgainOnLineOne) {
  notes.lines[0] = "old one";
  notes.lines[6] = "old seven";
  int rowAfter = 0;
  std::string lineSeven;
  os.Keys({key::Down, key::Down}).Type("x").Key(key::F10).Then([&] {
    rowAfter = CursorRow();
    lineSeven = os.Text(16, 10, 9);
  });
  os.Key(key::Esc);
  Edit();
  EXPECT_EQ(rowAfter, 10);
  EXPECT_EQ(lineSeven, std::string(9, ' '));
  EXPECT_EQ(notes.lines, CallNotes{}.lines);
  EXPECT_EQ(noteCount, 0);
}

TEST_F(NoteEditor, ALineHoldsSixtyOneCharactersAndTheRightButtonEnds) {
  os.Type(std::string(70, 'n')).Click(kRightButton, 12, 40);
  Edit();
  EXPECT_EQ(notes.lines[0], std::string(kNoteWidth, 'n'));
  EXPECT_EQ(noteCount, 1);
}

}  // namespace
}  // namespace korva
