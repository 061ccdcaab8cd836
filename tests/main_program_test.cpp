// The main program as a whole on the fake platform: start-up, the main menu's
// highlighting and dispatch, the name list, load errors and quitting.
#include <gtest/gtest.h>

#include "base/text.h"
#include "main/quit.h"
#include "main/startup.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/program_fixture.h"

namespace korva {
namespace {

using testing::Ending;
using testing::ProgramFixture;

using MainProgram = ProgramFixture;

// Runs the main program from its command line to its end on a fake platform, with real files in a
// temporary directory. A test first writes those files and queues keys and callbacks on os, then
// calls Run, which plays the queue and tells how the program ended. Callbacks queued with Then run
// at their place among the keys, so they can copy a screen that later keys replace; the state left
// in p and on the screen is checked after Run. The last tests call the reset, the search list and
// the error trap directly.
const std::vector<std::string> kTen = {"Jones", "adams", "Smith", "Baker", "Clark",
                                       "Evans", "Irwin", "Davis", "Hill",  "Green"};

TEST_F(MainProgram, RefusesToRunWithoutTheLauncher) {
  // 99 is refused here although it is a valid flag in the other direction: the program passes it
  // to the launcher when it quits.
  for (int flag : {0, 99, 1}) {
    os.launchFlag = flag;
    // A modem is attached so that opening the port before the refusal would show in openedPort.
    os.modem = &modem;
    tmp.Write("PHONE.DIR", testing::DirectoryWith({"A"}));
    ASSERT_EQ(Run({"PHONE"}), Ending::Exited);
    EXPECT_EQ(exited.status, 1);
    EXPECT_EQ(exited.lines, (std::vector<std::string>{"", "Can be executed from KORVA only"}));
    EXPECT_EQ(modem.openedPort, 0);  // the serial port is never touched
  }
}

TEST_F(MainProgram, ShowsTheVersionLineThenTheMenu) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  bool versionShown = false;
  // The line is looked for at every sleep and the result is latched, so a later screen without it
  // cannot undo a sighting.
  os.onSleep = [&] {
    versionShown |= os.Row(1).rfind("KORVA Version 6.3 compiled Jan. 2, 1991", 0) == 0;
  };
  ASSERT_EQ(Run({"/standalone", "PHONE"}), Ending::ScriptEnded);
  EXPECT_TRUE(versionShown);
  EXPECT_EQ(os.Text(8, 2, 32), "        Select a Function       ");
  EXPECT_EQ(os.Text(3, 3, 13), "Dec. 23, 2026");
  EXPECT_EQ(MenuHighlight(), "SELECT A NUMBER");  // no modem, nothing selected
  EXPECT_NE(MessageLine().find("No modem connected..Program can be used as a phone directory only"),
            std::string::npos);
}

TEST_F(MainProgram, TheMainMenuAsItLooks) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  // 17 rows are two borders, the title, its rule and 13 choices; 34 columns are the 32 of the text
  // and the two sides. The expected picture starts with a line break because the raw string does.
  EXPECT_EQ(os.Picture(7, 1, 17, 34), R"(
╒════════════════════════════════╕
│        Select a Function       │
│════════════════════════════════│
│DIAL SELECTED NUMBER            │
│HANGUP                          │
│SELECT A NUMBER                 │
│SEARCH THE DIRECTORY            │
│REPEAT THE SEARCH               │
│UPDATE THE DIRECTORY            │
│NUMBER FROM KEYBOARD            │
│EDIT PREFIXES                   │
│LOG THIS CALL                   │
│GET NEW DIRECTORY               │
│PROGRAM SETUP AND INFO          │
│UTILITIES                       │
│QUIT THIS PROGRAM               │
╘════════════════════════════════╛
)");
  EXPECT_EQ(MenuHighlight(), "SELECT A NUMBER");
}

TEST_F(MainProgram, AnEmptyDirectoryOpensOnUpdate) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith({}));
  std::string before, after;
  os.Then([&] { before = MenuHighlight(); });
  // Choosing the list by hand must lead back to the menu, with the highlight again on the update
  // choice.
  ChooseFromMenu("SELECT A NUMBER");
  os.Then([&] { after = MenuHighlight(); });
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_EQ(before, "UPDATE THE DIRECTORY");
  EXPECT_EQ(after, "UPDATE THE DIRECTORY");  // the list is not shown for an empty file
}

TEST_F(MainProgram, BrowsingSelectsAnEntryAndOffersTheNextRow) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  int offered = 0;
  std::string name, phone;
  // Without a modem the highlight starts on SELECT A NUMBER, so Enter alone opens the list. The
  // list is sorted without regard to case: adams, Baker, Clark, Davis. Sorted by byte value, adams
  // would come last and row 4 would be Evans.
  os.Key(key::Enter)                                        // SELECT A NUMBER
      .Keys({key::Down, key::Down, key::Down, key::Enter})  // row 4: Davis
      .Then([&] {
        offered = BrowseHighlightRow();
        name = os.Text(12, 40, 20);
        phone = os.Text(16, 40, 20);
      })
      .Key(key::Esc);
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  // The list's first row is screen row 11, so its fifth is row 15.
  EXPECT_EQ(offered, 15);  // row 5 of the list
  EXPECT_EQ(name, "Name:  Davis        ");
  EXPECT_EQ(phone, "Phone: 555-0117     ");
  // This is the entry's place in the file, counted from 1, not its row in the sorted list: Davis
  // is the eighth name of kTen but the fourth row.
  EXPECT_EQ(p.dir.SelectedEntry, 8);
  // Esc resets the remembered row, so the next visit starts at the top.
  EXPECT_EQ(p.loop.BrowseRow, 0);
  EXPECT_EQ(MenuHighlight(), "SELECT A NUMBER");   // no modem: still SELECT A NUMBER
  EXPECT_EQ(os.Text(12, 40, 12), "Name:  Davis");  // the panel stays with the menu
}

TEST_F(MainProgram, ChoosingTheLastRowOffersTheFirstAndEscStartsOverNextTime) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith({"A", "B", "C"}));
  int afterLast = 0, nextVisit = 0;
  // End moves to C, the third and last row. Taking it leaves no next row, so the offer wraps to
  // the first one, at screen row 11.
  os.Key(key::Enter)
      .Keys({key::End, key::Enter})
      .Then([&] { afterLast = BrowseHighlightRow(); })
      .Key(key::Esc)
      .Key(key::Enter)
      .Then([&] { nextVisit = BrowseHighlightRow(); });
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_EQ(afterLast, 11);
  EXPECT_EQ(nextVisit, 11);
}

TEST_F(MainProgram, WithAModemTheSelectionMovesTheHighlightToDial) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  os.modem = &modem;
  std::string first, afterChoice, message;
  // The first Enter opens the list, the second takes its first entry and Esc returns to the menu,
  // where the highlight is read again.
  os.Then([&] { first = MenuHighlight(); }).Key(key::Enter).Key(key::Enter).Key(key::Esc).Then([&] {
    afterChoice = MenuHighlight();
    message = MessageLine();
  });
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_NE(message.find("Make selection using cursor keys & press ENTER or use mouse"),
            std::string::npos);
  EXPECT_EQ(first, "SELECT A NUMBER");
  EXPECT_EQ(afterChoice, "DIAL SELECTED NUMBER");
  EXPECT_EQ(modem.openedText, "COM1:1200 ,,,,OP6000");
}

TEST_F(MainProgram, EscHangsUpAndHighlightsQuitUntilAnotherChoice) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  os.modem = &modem;
  std::string afterEsc, afterHangUp;
  os.Key(key::Esc).Then([&] { afterEsc = MenuHighlight(); });
  ChooseFromMenu("HANGUP");
  os.Then([&] { afterHangUp = MenuHighlight(); });
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_EQ(afterEsc, "QUIT THIS PROGRAM");
  // Nothing has been selected yet, so the highlight goes back to SELECT A NUMBER and not to
  // dialling.
  EXPECT_EQ(afterHangUp, "SELECT A NUMBER");
  // One hang-up command comes from Esc and the other from the HANGUP choice; Esc sends its own
  // even though no call was made.
  EXPECT_EQ(modem.lines, (std::vector<std::string>{"ATH0", "ATH0"}));
}

// The value of DIAL that names the file, and the text the message line must then contain.
struct LoadErrorCase {
  const char* what;
  std::string dial;
  std::string message;
};

TEST_F(MainProgram, LoadErrorsAreReportedAndLeadToTheChoice) {
  tmp.Write("NOTDIR.DIR", std::string(500, 'x'));
  // This path is 84 characters long. The wording before it takes 49 of the 70 that the expected
  // message keeps, which leaves room for the drive and 19 of the D's.
  const std::string longPath = "C:" + std::string(40, 'D') + "/" + std::string(40, 'E') + "/";
  const LoadErrorCase cases[] = {
      {"a bad path", "NOWHERE/PHONE", "Requested directory file not found or a bad path NOWHERE/"},
      {"not a directory file", "NOTDIR", "Not a valid directory file"},
      {"a long path", longPath + "PHONE",
       ("Requested directory file not found or a bad path " + longPath).substr(0, 70)},
  };
  for (const LoadErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The command line names no file in this test, so the one in DIAL is tried.
    os.env["DIAL"] = c.dial;
    std::string shown;
    // The message is read half a second into the run on the fake clock, while the error is on the
    // screen.
    os.After(0.5).Then([&] { shown = MessageLine(); });
    Run({"/STANDALONE"});
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_EQ(shown.find(c.message + "E"), std::string::npos);
    // A name that failed to load must not stay behind as the current directory file.
    EXPECT_EQ(p.start.DirName, "");
  }
}

TEST_F(MainProgram, ControlBytesOfANameReachTheScreenAsCharacters) {
  // The literal is split after \x07 because a hex escape takes in all hex digits that follow, and
  // the E of Esc is one.
  tmp.Write("PHONE.DIR", testing::DirectoryWith({"Bell\x07"
                                                 "Esc\x1b[2J",
                                                 "Other"}));
  os.Key(key::Enter).Key(key::Enter);
  Run({"/STANDALONE", "PHONE"});
  // Column 47 is where the name begins, after the seven characters of its label at column 40. The
  // 13 columns hold the 12 bytes of the name and one blank.
  EXPECT_EQ(os.Text(12, 47, 13),
            "Bell\x07"
            "Esc\x1b[2J ");
}

TEST_F(MainProgram, QuittingStandAloneStartsNothing) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  ChooseFromMenu("QUIT THIS PROGRAM");
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::Exited);
  EXPECT_EQ(exited.status, 0);
  EXPECT_TRUE(os.execAttempts.empty());
  EXPECT_EQ(os.Row(1), std::string(80, ' '));
}

TEST_F(MainProgram, QuittingHandsOverToTheLauncherBesideTheProgramThenAlongPath) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  os.env["PATH"] = "/usr/local/bin:/opt/korva";
  // Only the last place searched has the launcher, so the two attempts before it must fail without
  // ending the search.
  os.existingPrograms = {"/opt/korva/korva"};
  ChooseFromMenu("QUIT THIS PROGRAM");
  ASSERT_EQ(Run({"PHONE"}), Ending::Replaced);
  ASSERT_EQ(os.execAttempts.size(), 3u);
  EXPECT_EQ(os.execAttempts[0].path, "/korva/bin/korva");
  EXPECT_EQ(os.execAttempts[1].path, "/usr/local/bin/korva");
  EXPECT_EQ(os.execAttempts[2].path, "/opt/korva/korva");
  // The launcher takes 99 to mean that it was started from here, and shows only its closing
  // screen.
  EXPECT_EQ(os.execAttempts[2].flag, 99);
}

TEST_F(MainProgram, QuittingWithoutALauncherClearsTheScreenAndEnds) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  ChooseFromMenu("QUIT THIS PROGRAM");
  ASSERT_EQ(Run({"PHONE"}), Ending::Exited);
  // A launcher that cannot be found is not an error for the exit status.
  EXPECT_EQ(exited.status, 0);
  EXPECT_EQ(os.execAttempts.size(), 1u);  // beside the program; PATH is not set
}

TEST_F(MainProgram, TheSizeSwitchLimitsTheEntriesRead) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("Person " + std::to_string(100 + i));
  tmp.Write("PHONE.DIR", testing::DirectoryWith(names));
  std::string box;
  // The box is copied before Enter answers it, because it is gone afterwards.
  os.Then([&] { box = os.Row(13); }).Key(key::Enter);
  Run({"/STANDALONE", "/SIZE:20", "PHONE"});
  EXPECT_NE(box.find("Only 20 out of 30 records in file read in because of SIZE: parameter."),
            std::string::npos);
  // RecordCount is one more than the entries read: 20 entries give 21, as a file with one name
  // gives 2.
  EXPECT_EQ(p.dir.RecordCount, 21);
}

TEST_F(MainProgram, TheCommandLineNamesTheFileAndTheSettingsDirectory) {
  tmp.Write("LISTS/FRIENDS.DIR", testing::DirectoryWith({"Ann"}));
  tmp.Write("LISTS/KORVA.CFG", "0,0,1,1,0,7,0,0,0,0\r\n");
  // This directory must lose to the one named along with the file. DemonDelay is the sixth number
  // of the settings line, so the 7 below shows that LISTS/KORVA.CFG was read.
  os.env["KORVACFG"] = "ELSEWHERE";
  Run({"/STANDALONE", "lists\\friends.dir", "OTHER"});
  // The path is kept in capitals with the backslash as typed, and the second file word changes
  // nothing.
  EXPECT_EQ(p.start.DirPath, "LISTS\\");
  EXPECT_EQ(p.start.DirName, "FRIENDS");
  EXPECT_EQ(p.start.ConfigPath, "LISTS\\");
  EXPECT_EQ(p.settings.DemonDelay, 7);
  EXPECT_EQ(p.start.DialCommand, "ATDT");
}

TEST_F(MainProgram, DialAndKorvacfgWhenNoFileIsNamed) {
  tmp.Write("D/PHONE.DIR", testing::DirectoryWith({"Ann"}));
  tmp.Write("CFG/KORVA.CFG", "0,0,1,0,0,9,0,0,0,0\r\n");
  os.env["DIAL"] = "D\\PHONE.DIR";
  os.env["KORVACFG"] = "CFG";
  Run({"/STANDALONE"});
  EXPECT_EQ(p.start.DirPath, "D\\");
  // KORVACFG is given without a separator and gets one added. DIAL supplies the path of the
  // directory file only, not that of the settings.
  EXPECT_EQ(p.start.ConfigPath, "CFG/");
  EXPECT_EQ(p.settings.DemonDelay, 9);
  EXPECT_EQ(p.dir.RecordCount, 2);
}

TEST_F(MainProgram, SwitchesAndTheFifthWord) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith({"Ann"}));
  // Here /B is the fifth word and has no effect; as the third word in the next run it turns colour
  // off, in small letters too.
  Run({"/STANDALONE", "PHONE", "X", "Y", "/B"});
  EXPECT_TRUE(p.start.ColourDisplay);
  EXPECT_TRUE(p.palette.colour);
  Run({"/STANDALONE", "PHONE", "/b"});
  EXPECT_FALSE(p.start.ColourDisplay);
  EXPECT_FALSE(p.palette.colour);
  // A display without colour gives the monochrome palette even with no switch.
  os.colour = false;
  Run({"/STANDALONE", "PHONE"});
  EXPECT_FALSE(p.palette.colour);
}

TEST(ResetProgram, EveryPartStartsAfresh) {
  testing::FakePlatform os;
  Program p(os);
  // One or more fields of each part are moved off their defaults first, so a part that the reset
  // leaves out shows up below.
  p.trap.ErrCode = 53;
  p.settings.SoundOn = 0;
  p.palette = kMonochromePalette;
  p.start.DirName = "PHONE";
  p.search.count = 3;
  p.dir.RecordCount = 9;
  p.selection.name = "Ann";
  p.modem.ModemPort = 2;
  p.loop.MenuChoice = 13;
  p.ui.InsertMode = false;
  p.ui.con.fore = 14;
  p.ui.clock.lastShown = "09:00";
  ResetProgram(p);
  EXPECT_EQ(p.trap.ErrCode, 0);
  EXPECT_EQ(p.settings.SoundOn, Settings{}.SoundOn);
  EXPECT_TRUE(p.palette.colour);
  EXPECT_EQ(p.start.DirName, "");
  EXPECT_EQ(p.search.count, 0);
  EXPECT_EQ(p.dir.RecordCount, DirectoryState{}.RecordCount);
  EXPECT_EQ(p.selection.name, "");
  EXPECT_EQ(p.modem.ModemPort, 0);
  EXPECT_EQ(p.loop.MenuChoice, 0);
  EXPECT_TRUE(p.ui.InsertMode);
  EXPECT_EQ(p.ui.con.fore, 7);
  EXPECT_EQ(p.ui.clock.lastShown, "");
  // The toolkit still works on the program's own settings, not a copy.
  EXPECT_EQ(&p.ui.settings, &p.settings);
}

// COLOR OFF in the settings file: the directory choice, its message line and
// the first main menu are already monochrome (black background, black line).
TEST_F(MainProgram, ColourOffHoldsFromTheFirstScreen) {
  tmp.Write("KORVA.CFG", "1,0,1,0,0,0,0,0,0,0\r\n");
  tmp.Write("PHONE.DIR", testing::DirectoryWith({"Ann"}));
  // -1 cannot be mistaken for the expected 0x00, so a callback that did not run fails the test.
  int chooseBack = -1, chooseLine = -1, menuBack = -1, menuLine = -1;
  // No file is named, so the program opens on the directory choice. The first callback reads that
  // screen, Enter takes PHONE, and the second reads the main menu.
  os.Then([&] {
      chooseBack = os.Attr(23, 75);
      chooseLine = os.Attr(25, 1);
    })
      .Key(key::Enter)
      .Then([&] {
        menuBack = os.Attr(23, 75);
        menuLine = os.Attr(25, 1);
      });
  ASSERT_EQ(Run({"/STANDALONE"}), Ending::ScriptEnded);
  EXPECT_EQ(p.start.DirName, "PHONE");
  EXPECT_EQ(chooseBack, 0x00);
  EXPECT_EQ(chooseLine, 0x00);
  EXPECT_EQ(menuBack, 0x00);
  EXPECT_EQ(menuLine, 0x00);
}

// The words of one command line and what must come of them; dirPath is also the expected settings
// path, and sizeLimit is one more than the number in the switch.
struct CommandLineCase {
  std::vector<std::string> words;
  std::string dirPath, dirName;
  bool colour;
  int16_t sizeLimit;
};

// Switch words are told by their shape; every other word may be a Linux path,
// and a "/B" inside one switches nothing.
TEST_F(MainProgram, CommandLineWordsNameFilesOrSwitch) {
  for (const char* dir : {"bob", "lists", "home"}) {
    tmp.Write(std::string(dir) + "/FRIENDS.DIR", testing::DirectoryWith({"Ann"}));
    tmp.Write(std::string(dir) + "/KORVA.CFG", "0,0,1,0,0,0,0,0,0,0\r\n");
  }
  os.env["HOME"] = tmp / "home";
  const std::string bob = tmp / "bob/FRIENDS.DIR";
  // DirPath is expected in capitals although the directory on disk may have small letters; the
  // record count checked below shows that the file was still found.
  const std::string bobPath = UpperCase(tmp / "bob/");
  // A size counts only at the start of its word: /SIZE:100/B sets 101 and turns colour off, while
  // /B/SIZE:100 only turns colour off and leaves 501. The first word that is not a switch names
  // the file, so /FAST is passed over and a second path is ignored. The ~ is kept unexpanded in
  // DirPath.
  const CommandLineCase cases[] = {
      {{"/STANDALONE", bob}, bobPath, "FRIENDS", true, 501},
      {{"/STANDALONE", "~/friends"}, "~/", "FRIENDS", true, 501},
      {{"/STANDALONE", "lists/FRIENDS"}, "LISTS/", "FRIENDS", true, 501},
      {{"/standalone/b", "lists/friends.dir"}, "LISTS/", "FRIENDS", false, 501},
      {{"/STANDALONE", "/SIZE:100/B", "lists/FRIENDS"}, "LISTS/", "FRIENDS", false, 101},
      {{"/STANDALONE", "/B/SIZE:100", "lists/FRIENDS"}, "LISTS/", "FRIENDS", false, 501},
      {{"/STANDALONE", "/FAST", bob, "lists/FRIENDS"}, bobPath, "FRIENDS", true, 501},
      {{"/STANDALONE", "lists\\FRIENDS", "/SIZE:9"}, "LISTS\\", "FRIENDS", true, 10},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.words.back());
    Run(c.words);
    EXPECT_EQ(p.start.DirPath, c.dirPath);
    EXPECT_EQ(p.start.DirName, c.dirName);
    EXPECT_EQ(p.start.ConfigPath, c.dirPath);
    EXPECT_EQ(p.dir.RecordCount, 2);  // the file was opened and read
    EXPECT_EQ(p.start.ColourDisplay, c.colour);
    EXPECT_EQ(p.dir.SizeLimit, c.sizeLimit);
  }
}

TEST(SearchList, StartsWithTheCurrentDirectoryAndTakesNineteenPathEntries) {
  testing::FakePlatform os;
  SearchList list;
  // With no PATH set, the count of 1 is the current directory alone.
  EXPECT_EQ(BuildSearchList(os, list), 1);
  // The empty entry between the colons is dropped, so the count is 3 and not 4. A slash is added
  // only where one is missing.
  os.env["PATH"] = "/usr/bin::/opt/k/";
  EXPECT_EQ(BuildSearchList(os, list), 3);
  EXPECT_EQ(list.entries[1], "/usr/bin/");
  EXPECT_EQ(list.entries[2], "/opt/k/");
  std::string path;
  for (int i = 1; i <= 25; ++i) path += "/d" + std::to_string(i) + ":";
  os.env["PATH"] = path;
  // Of the 25 directories the first 19 are kept, which with the current directory makes 20.
  EXPECT_EQ(BuildSearchList(os, list), 20);
  EXPECT_EQ(list.entries[19], "/d19/");
}

// An error number met under a handler, and whether the program may go on after it.
struct TrapCase {
  Handler handler;
  int number;
  bool continues;
};

// Trap has three outcomes: true with the number stored in ErrCode, an exception when the handler
// does not cover the number, and, while printing, false for an error that ends only the job.
TEST(ErrorTrap, EachHandlerContinuesAfterItsOwnNumbers) {
  const TrapCase cases[] = {
      {Handler::Main, 24, true},        {Handler::Main, 53, true},
      {Handler::Main, 71, true},        {Handler::Main, 76, true},
      {Handler::Main, 7, false},        {Handler::Main, 25, false},
      {Handler::Memory, 9, true},       {Handler::Memory, 53, false},
      {Handler::DisplayProbe, 5, true}, {Handler::DisplayProbe, 7, false},
  };
  for (const TrapCase& c : cases) {
    SCOPED_TRACE(c.number);
    // A new platform and trap for each case keep an earlier ErrCode from passing as this one's.
    testing::FakePlatform os;
    ErrorTrap trap{0, c.handler};
    if (c.continues) {
      EXPECT_TRUE(Trap(trap, os, c.number));
      EXPECT_EQ(trap.ErrCode, c.number);
    } else {
      EXPECT_THROW(Trap(trap, os, c.number), testing::ProgramFailed);
    }
  }
  testing::FakePlatform os;
  ErrorTrap printing{0, Handler::Printing};
  EXPECT_TRUE(Trap(printing, os, 27));
  EXPECT_FALSE(Trap(printing, os, 57));  // the job ends; the program goes on
}

// Two programs on one directory file never both write it: the first holds its
// lock for as long as it has the file open; the second browses and says so,
// and its update menu refuses.
TEST_F(MainProgram, AFileAnotherProgramHoldsIsOnlyBrowsed) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  const std::string before = tmp.Read("PHONE.DIR");
  // This handle stands for the other program and must stay open until Run has returned, as closing
  // it would release the lock. Both sides are in one process, so the lock has to belong to the
  // open file: classic POSIX record locks belong to the process and would let both succeed.
  HostFile other;
  ASSERT_EQ(other.OpenHost(tmp.path() + "/PHONE.DIR", FileMode::Random), 0);
  ASSERT_EQ(other.TryLock(), 0);
  std::string message, box;
  os.Then([&] { message = MessageLine(); });
  ChooseFromMenu("UPDATE THE DIRECTORY");
  // All 25 rows are searched, so the test does not depend on where the box is drawn. The Enter
  // queued after the callback answers the box.
  os.Then([&] {
      for (int row = 1; row <= 25; ++row) {
        if (os.Row(row).find("Directory in use") != std::string::npos) box = os.Row(row);
      }
    }).Key(key::Enter);
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_NE(message.find("Directory in use by another program: it can be browsed but not changed"),
            std::string::npos)
      << message;
  EXPECT_NE(box.find(" Directory in use by another program: changes are not possible now "),
            std::string::npos)
      << box;
  EXPECT_EQ(MenuHighlight(), "SELECT A NUMBER");  // back in the menu as after any return to it
  // The whole file is compared, so even a rewrite of a header or a single record would be noticed.
  EXPECT_EQ(tmp.Read("PHONE.DIR"), before);
}

TEST_F(MainProgram, TheOpenFileIsLockedAgainstOtherWriters) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith(kTen));
  int second = -1;
  // The lock is tried while the program is running with the file open; after Run it could already
  // have been released.
  os.Then([&] {
    HostFile other;
    // If the file cannot be opened at all, second stays -1 and the test fails instead of taking
    // that for a refused lock.
    if (other.OpenHost(tmp.path() + "/PHONE.DIR", FileMode::Random) == 0) second = other.TryLock();
  });
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_EQ(second, err::FileAlreadyOpen);
  // The program that holds the lock itself keeps the right to change the file.
  EXPECT_FALSE(p.dir.BrowseOnly);
}

}  // namespace
}  // namespace korva
