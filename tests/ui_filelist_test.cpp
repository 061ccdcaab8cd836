/*
 * Runs PopDir on real files in a temporary directory and checks the choice it returns, the rows it
 * draws and the error code it leaves. A test writes its files, queues its keys on the fake
 * platform and only then calls Run, because the input must be waiting when PopDir asks for it. Run
 * replaces files with the returned choice, which the assertions then read.
 */
#include <algorithm>

#include "platform/errors.h"
#include "tests/test_dir.h"
#include "tests/ui_fixture.h"
#include "ui/filelist.h"

namespace korva::testing {
namespace {

class PopDirTest : public UiTest {
 protected:
  TempDir dir;
  // Holds values that no test expects, so an assertion can pass only on what Run has assigned.
  FileChoice files{.found = 99, .chosen = "stale"};

  void SetUp() override { os.workDir = dir.path(); }
  void Run(const std::string& pattern) {
    // Title row 9, items from row 11, column 38.
    files = PopDir(ui, {.pattern = pattern, .position = "8:38", .shadow = true, .clockRow = 3});
    os.ExpectScriptUsed();
  }
  std::vector<std::string> ItemRows(int n) const {
    std::vector<std::string> rows;
    for (int k = 0; k < n; ++k) rows.push_back(os.Text(11 + k, 38, 10));
    return rows;
  }
};

TEST_F(PopDirTest, ListsTheMatchingFilesUnderThePattern) {
  dir.Write("phone.dir", "");
  dir.Write("WORK.DIR", "");
  dir.Write("B.Dir", "");
  dir.Write("NOTES.TXT", "");
  // This file and the directory below fit the pattern but must not be listed.
  dir.Write("TOOLONGNAME.DIR", "");
  std::filesystem::create_directory(dir / "SUB.DIR");
  std::vector<std::string> shown;
  // The directory order is left open, so the rows are captured as shown: sorted they must be the
  // expected names, unsorted the second one must be the choice.
  os.Then([&] { shown = ItemRows(3); }).Key(key::Down).Key(key::Enter);
  Run("*.DIR");
  EXPECT_EQ(files.found, 3);
  EXPECT_EQ(os.Text(9, 38, 10), "  *.DIR   ");              // the title row
  EXPECT_EQ(os.Text(14, 38, 10), std::string(10, '\xCD'));  // the frame: three rows only
  std::vector<std::string> sorted = shown;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{" B.DIR    ", " PHONE.DIR", " WORK.DIR "}));
  // The choice keeps the leading blank of its row but not the padding behind: " B.DIR    " comes
  // back as " B.DIR".
  std::string second = shown[1];
  second.erase(second.find_last_not_of(' ') + 1);
  EXPECT_EQ(files.chosen, second);
  EXPECT_EQ(files.position, "08:038");
}

TEST_F(PopDirTest, EscChoosesNothing) {
  dir.Write("A.DIR", "");
  dir.Write("B.DIR", "");
  dir.Write("C.DIR", "");
  os.Key(key::Esc);
  Run("*.DIR");
  EXPECT_EQ(files.chosen, "");
  EXPECT_EQ(files.found, 3);
}

TEST_F(PopDirTest, NoMatchShowsNothing) {
  dir.Write("NOTES.TXT", "");
  Run("*.DIR");
  EXPECT_EQ(files.found, 0);
  EXPECT_EQ(files.chosen, "");
  EXPECT_EQ(trap.ErrCode, 0);
  EXPECT_EQ(os.Row(9), std::string(80, ' '));
}

TEST_F(PopDirTest, FailedSearchesReachTheErrorTrap) {
  const struct {
    const char* what;
    std::string pattern;
    int error;
  } cases[] = {
      {"a drive that is not ready", "Q:\\*.DIR", err::DiskNotReady},
      {"a path that does not exist", "NOWHERE\\*.DIR", err::PathNotFound},
  };
  for (const auto& c : cases) {
    // The code outlasts a Run, so the second case would otherwise start with the error of the
    // first.
    trap.ErrCode = 0;
    Run(c.pattern);
    EXPECT_EQ(trap.ErrCode, c.error) << c.what;
    EXPECT_EQ(files.found, 0) << c.what;
    EXPECT_EQ(files.chosen, "") << c.what;
  }
}

TEST_F(PopDirTest, PathInThePattern) {
  dir.Write("LISTS/FRIENDS.DIR", "");
  os.Key(key::Enter);
  // The directory was made in capitals, so the path part has to match without regard to case.
  Run("lists\\*.DIR");
  EXPECT_EQ(files.chosen, " FRIENDS.DIR");
  EXPECT_EQ(files.found, 1);
}

}  // namespace
}  // namespace korva::testing
