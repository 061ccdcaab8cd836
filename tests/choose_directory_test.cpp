// Choosing, creating and finding directory files from the main program.
#include <gtest/gtest.h>

#include <filesystem>

#include "directory/choosedir.h"
#include "tests/program_fixture.h"

namespace korva {
namespace {

using testing::DirectoryWith;
using testing::Ending;

using ChooseDirectory = testing::ProgramFixture;

TEST_F(ChooseDirectory, CreatesANewFileWhenNoneIsFound) {
  std::string message;
  bool otherOptions = false, askedNew = false;
  // With no directory file in the folder the options come up by themselves, with the entry for a
  // new name highlighted. In the question that follows the highlight starts on No, so Up moves it
  // to Yes.
  os.Then([&] { otherOptions = os.Contains(" SELECT ") && os.Contains("Quit ... return to DOS"); })
      .Key(key::Enter)  // Enter a new directory name
      .Type("friends")
      .Key(key::Enter)
      .Then([&] { askedNew = os.Contains("Yes - Create a new directory file"); })
      .Key(key::Up)
      .Key(key::Enter);
  os.onSleep = [&] {
    if (os.Contains("No directory files found or bad path")) message = "none found";
  };
  // ScriptEnded is the good ending here: the program was still running and asked for a key after
  // the last one in the script.
  ASSERT_EQ(Run({"/STANDALONE"}), Ending::ScriptEnded);
  EXPECT_TRUE(otherOptions);
  EXPECT_TRUE(askedNew);
  EXPECT_EQ(p.start.DirName, "FRIENDS");
  EXPECT_EQ(tmp.Read("FRIENDS.DIR").substr(0, 17), "KORVA60 DIRECTORY");
  EXPECT_EQ(MenuHighlight(), "UPDATE THE DIRECTORY");  // for an empty file
}

TEST_F(ChooseDirectory, TellsWhenNoFileIsFound) {
  bool told = false;
  os.After(1).Then([&] { told = os.Contains("No directory files found or bad path"); });
  Run({"/STANDALONE"});
  EXPECT_TRUE(told);
}

TEST_F(ChooseDirectory, PicksAFileFromTheList) {
  tmp.Write("ALPHA.DIR", DirectoryWith({"Ann"}));
  tmp.Write("beta.dir", DirectoryWith({"Bob", "Cy"}));
  tmp.Write("NOTES.TXT", "x");
  // Eleven characters are more than the eight a directory name can have, so the list leaves this
  // file out, like the one with another extension.
  tmp.Write("TOOLONGNAME.DIR", DirectoryWith({"Zed"}));
  std::vector<std::string> shown;
  bool titled = false;
  // Whichever order the directory gives, pick the file named BETA.
  os.Then([&] {
      for (int r = 11; r <= 12; ++r) shown.push_back(os.Text(r, 38, 10));
      titled = os.Contains("*.DIR");
      // Only the screen tells which row BETA is on, so the Down key is added while the script runs
      // and is pressed before the Enter.
      if (os.Text(11, 38, 10) != " BETA.DIR ") os.keys.push_back(key::Down);
    }).Key(key::Enter);
  ASSERT_EQ(Run({"/STANDALONE"}), Ending::ScriptEnded);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{" ALPHA.DIR", " BETA.DIR "}));
  EXPECT_TRUE(titled);
  EXPECT_EQ(p.start.DirName, "BETA");
  // RecordCount is one more than the number of names in the file, so Bob and Cy give 3.
  EXPECT_EQ(p.dir.RecordCount, 3);
}

TEST_F(ChooseDirectory, ChangesThePathAndListsItsFiles) {
  tmp.Write("lists/WORK.DIR", DirectoryWith({"Ann"}));
  bool listed = false;
  os.Key(key::Down)
      .Key(key::Enter)  // Specify drive/path
      .Type("lists")
      .Key(key::Enter)
      .Then([&] { listed = os.Contains("LISTS/*.DIR") && os.Contains(" WORK.DIR"); })
      .Key(key::Enter);
  ASSERT_EQ(Run({"/STANDALONE"}), Ending::ScriptEnded);
  EXPECT_TRUE(listed);
  // The typed path is put in capitals and given a separator at its end, and LISTS/ still finds the
  // folder that is named lists on disk.
  EXPECT_EQ(p.start.DirPath, "LISTS/");
  EXPECT_EQ(p.start.DirName, "WORK");
}

TEST_F(ChooseDirectory, SplitsATypedNameAndShowsIt) {
  tmp.Write("c/lists/FRIENDS.DIR", DirectoryWith({"Ann"}));
  // This variable says which folder stands for drive C:, so c:\lists\friends.dir leads to
  // c/lists/FRIENDS.DIR in the scratch folder. The typed name is split after its last backslash,
  // and the extension is dropped from the name shown.
  os.env["KORVA_DRIVE_C"] = tmp / "c";
  std::string path, name;
  os.Key(key::Enter).Type("c:\\lists\\friends.dir").Key(key::Enter);
  os.onSleep = [&] {
    if (path.empty() && os.Text(14, 14, 14) == "Present path: ") {
      path = os.Text(14, 28, 9);
      name = os.Text(16, 35, 8);
    }
  };
  os.After(1).Then([&] {
    path = os.Text(14, 28, 9);
    name = os.Text(16, 35, 8);
  });
  ASSERT_EQ(Run({"/STANDALONE"}), Ending::ScriptEnded);
  EXPECT_EQ(path, "C:\\LISTS\\");
  EXPECT_EQ(name, "FRIENDS ");
  EXPECT_EQ(p.dir.RecordCount, 2);
}

TEST_F(ChooseDirectory, ALongNameIsCutToEightCharacters) {
  os.Key(key::Enter).Type("abcdefghijkl").Key(key::Enter).Key(key::Up).Key(key::Enter);
  Run({"/STANDALONE"});
  EXPECT_TRUE(std::filesystem::exists(tmp / "ABCDEFGH.DIR"));
  EXPECT_EQ(p.start.DirName, "ABCDEFGH");
}

TEST_F(ChooseDirectory, NoAtNewFileShowsTheOptionsAgain) {
  bool again = false;
  os.Key(key::Enter)
      .Type("new")
      .Key(key::Enter)
      .Key(key::Enter)  // row 2: No
      .Then([&] { again = os.Contains("Enter a new directory name"); });
  Run({"/STANDALONE"});
  EXPECT_TRUE(again);
  EXPECT_FALSE(std::filesystem::exists(tmp / "NEW.DIR"));
}

// A name the file list would never show ("MY PHONE.DIR") is refused, nothing
// is created and the options come back; an existing file of such a name still
// opens.
TEST_F(ChooseDirectory, ANameWithABlankIsRefusedAndNothingCreated) {
  std::string told;
  bool again = false;
  os.Key(key::Enter).Type("my phone").Key(key::Enter).Then([&] {
    again = os.Contains("Enter a new directory name");
  });
  os.onSleep = [&] {
    if (os.Row(25).find("Not a valid directory file name") != std::string::npos) told = os.Row(25);
  };
  Run({"/STANDALONE"});
  EXPECT_NE(told.find("Not a valid directory file name (no blanks): MY PHONE"), std::string::npos);
  EXPECT_TRUE(again);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);  // KORVA.CFG

  // The list does not show this file, so the second run also begins at the options and the same
  // keys fit.
  tmp.Write("MY PHONE.DIR", DirectoryWith({"Ann"}));
  os.Key(key::Enter).Type("my phone").Key(key::Enter);
  Run({"/STANDALONE"});
  EXPECT_EQ(p.start.DirName, "MY PHONE");
  EXPECT_EQ(p.dir.RecordCount, 2);
}

TEST_F(ChooseDirectory, AnEmptyNameGoesBackToTheFileList) {
  int lists = 0;
  os.Key(key::Enter).Key(key::Enter);  // nothing typed
  os.onSleep = [&] {
    if (os.Contains("No directory files found or bad path")) ++lists;
  };
  Run({"/STANDALONE"});
  EXPECT_GE(lists, 2);
}

TEST_F(ChooseDirectory, ACreationThatFailsIsReportedAndTheChoiceStartsAgain) {
  tmp.Write("FILE", "not a folder");
  std::string shown;
  os.Key(key::Enter).Type("file\\phone").Key(key::Enter).Key(key::Up).Key(key::Enter);
  os.onSleep = [&] {
    if (os.Row(25).find("Requested directory file not found") != std::string::npos) {
      shown = os.Row(25);
    }
  };
  Run({"/STANDALONE"});
  EXPECT_NE(shown.find("Requested directory file not found or a bad path FILE\\"),
            std::string::npos);
  EXPECT_EQ(tmp.Read("FILE"), "not a folder");
  EXPECT_EQ(p.start.DirName, "");
}

TEST_F(ChooseDirectory, AnUnmappedDriveShowsTheDriveNotReadyBox) {
  std::string message;
  bool box = false;
  // No KORVA_DRIVE_Q is set, so drive Q: leads nowhere. This step reads the screen while the box
  // waits for its first key.
  os.Then([&] {
    message = MessageLine();
    box = os.Contains("Try again") && os.Contains("Quit");
  });
  os.Key(key::Down).Key(key::Enter);  // Quit
  ASSERT_EQ(Run({"/STANDALONE", "Q:PHONE"}), Ending::Exited);
  EXPECT_NE(message.find("Drive Q: not ready"), std::string::npos);
  EXPECT_TRUE(box);
  EXPECT_EQ(exited.status, 0);
  EXPECT_TRUE(os.execAttempts.empty());
}

TEST_F(ChooseDirectory, TryAgainStartsOverFromTheBeginning) {
  int versionLines = 0;
  os.onSleep = [&] {
    if (os.Row(1).rfind("KORVA Version", 0) == 0) ++versionLines;
  };
  os.Key(key::Enter);  // Try again
  os.env["KORVA_DRIVE_Q"] = "";
  Run({"/STANDALONE", "Q:PHONE"});
  EXPECT_GE(versionLines, 2);
}

TEST_F(ChooseDirectory, ReturnToPreviousMenuListsTheFilesAgain) {
  tmp.Write("ALPHA.DIR", DirectoryWith({"Ann"}));
  bool options = false, listedAgain = false;
  // With a file to list, Esc is what leads from the list to the options, and r moves to the entry
  // for the previous menu. ALPHA must be gone from the screen then, or seeing it later would not
  // prove that the list came back.
  os.Key(key::Esc)
      .Then([&] { options = os.Contains("Return to previous menu") && !os.Contains("ALPHA"); })
      .Type("r")
      .Key(key::Enter)
      .Then([&] { listedAgain = os.Contains(" ALPHA.DIR"); })
      .Key(key::Enter);
  ASSERT_EQ(Run({"/STANDALONE"}), Ending::ScriptEnded);
  EXPECT_TRUE(options);
  EXPECT_TRUE(listedAgain);
  EXPECT_EQ(p.start.DirName, "ALPHA");
}

TEST_F(ChooseDirectory, QuitFromTheOptionsEndsTheProgram) {
  os.Key(key::End).Key(key::Enter);
  ASSERT_EQ(Run({"/STANDALONE"}), Ending::Exited);
  EXPECT_EQ(exited.status, 0);
}

TEST_F(ChooseDirectory, GetNewDirectoryFromTheMenu) {
  tmp.Write("ONE.DIR", DirectoryWith({"Ann"}));
  tmp.Write("TWO.DIR", DirectoryWith({"Bob", "Cy"}));
  ChooseFromMenu("GET NEW DIRECTORY");
  // ONE is named on the command line, so the list comes up only through the menu. TWO may be on
  // either row, and Down is added if it is not on the first. The count of 3 shows that TWO was
  // read, as ONE would give 2.
  os.Then([&] {
    if (os.Text(11, 38, 8) != " TWO.DIR") os.keys.push_back(key::Down);
  });
  os.Key(key::Enter);
  Run({"/STANDALONE", "ONE"});
  EXPECT_EQ(p.start.DirName, "TWO");
  EXPECT_EQ(p.dir.RecordCount, 3);
}

struct PathCase {
  const char* typed;
  const char* path;
};

TEST_F(ChooseDirectory, EditedPathsEndInASeparator) {
  // A single letter is taken as a drive, so d becomes D:/. A path with backslashes still gets a
  // slash at its end, blanks alone give an empty path without a separator, and x/ does not get a
  // second one.
  const PathCase cases[] = {{"d", "D:/"}, {"d:\\lists", "D:\\LISTS/"}, {"  ", ""}, {"x/", "X/"}};
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string path = "OLD/";
    os.Key(key::Esc).Type(c.typed).Key(key::Enter);
    // The script may run out inside the call. The call changes the string it is given, so the
    // result is in path even when the exception ends it.
    try {
      EditDirectoryPath(p.ui, path);
    } catch (const testing::ScriptEnded&) {
    }
    EXPECT_EQ(path, c.path);
  }
}

}  // namespace
}  // namespace korva
