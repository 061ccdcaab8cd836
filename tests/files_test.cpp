// Program file names mapped to host paths, the DOS wildcard search, and files
// replaced whole.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/errors.h"
#include "tests/fake_platform.h"
#include "tests/test_dir.h"

namespace korva {
namespace {

using testing::FakePlatform;
using testing::TempDir;

// Gives each test its own temporary directory and a fake platform whose working directory is that
// one, so relative program names resolve under tmp and tests can compare results with exact host
// paths.
struct Files : ::testing::Test {
  TempDir tmp;
  FakePlatform os;
  Files() { os.workDir = tmp.path(); }
  // Maps one program name and checks the error number on the way. The checks do not abort, so a
  // path comes back even after a mismatch; tests that expect an error ignore it.
  std::string Map(const std::string& name, int expectedError = 0) {
    std::string host;
    EXPECT_EQ(MapName(os, name, host), expectedError) << name;
    return host;
  }
};

TEST_F(Files, ComponentsMatchWithoutRegardToCase) {
  // The second directory, lists2, shares its first letters with Lists, so a lookup that compared
  // only a prefix could land in the wrong one.
  tmp.Write("Lists/Phone.dir", "x");
  tmp.Write("lists2/a", "x");
  EXPECT_EQ(Map("LISTS\\PHONE.DIR"), tmp / "Lists/Phone.dir");
  EXPECT_EQ(Map("lists/phone.DIR"), tmp / "Lists/Phone.dir");
  EXPECT_EQ(Map("LISTS/NEW.DIR"), tmp / "Lists/NEW.DIR");  // a new file keeps its name
}

// Needs a file system that tells case apart; otherwise the three writes would all go to a single
// file.
TEST_F(Files, AnExactMatchWinsThenTheFirstInByteOrder) {
  tmp.Write("phone.dir", "lower");
  tmp.Write("PHONE.DIR", "upper");
  tmp.Write("Phone.Dir", "mixed");
  EXPECT_EQ(Map("Phone.Dir"), tmp / "Phone.Dir");
  EXPECT_EQ(Map("PHONE.dir"), tmp / "PHONE.DIR");  // 'P' 'H' < 'P' 'h' < 'p'
}

TEST_F(Files, DrivesHomeAndMissingDirectories) {
  tmp.Write("c/LISTS/X.DIR", "x");
  tmp.Write("home/FILE", "x");
  os.env["KORVA_DRIVE_C"] = tmp / "c";
  os.env["HOME"] = tmp / "home";
  EXPECT_EQ(Map("c:\\lists\\x.dir"), tmp / "c/LISTS/X.DIR");
  // Without a backslash after the colon the name still resolves in the drive's own directory.
  // X.DIR exists only under LISTS, so the path returned is that of a file yet to be made.
  EXPECT_EQ(Map("C:X.DIR"), tmp / "c/X.DIR");
  EXPECT_EQ(Map("~/file"), tmp / "home/FILE");
  Map("D:\\X.DIR", err::DiskNotReady);  // no KORVA_DRIVE_D
  os.env["KORVA_DRIVE_E"] = tmp / "gone";
  Map("E:\\X.DIR", err::DiskNotReady);  // the drive's directory vanished
  Map("NOWHERE\\X.DIR", err::PathNotFound);
  Map("HOME\\FILE\\X.DIR", err::PathNotFound);  // a file on the way
}

TEST_F(Files, OpeningReportsTheProgramsNumbers) {
  std::filesystem::create_directory(tmp / "DIR.DIR");
  HostFile f;
  EXPECT_EQ(OpenFile(os, "MISSING", FileMode::Read, f), err::FileNotFound);
  EXPECT_EQ(OpenFile(os, "DIR.DIR", FileMode::Read, f), err::PathFileAccess);
  EXPECT_EQ(OpenFile(os, "DIR.DIR", FileMode::Random, f), err::PathFileAccess);
  // 300 characters pass the 255-byte limit on a name that is usual on Linux file systems.
  EXPECT_EQ(OpenFile(os, std::string(300, 'N'), FileMode::Random, f), err::BadFileName);
  EXPECT_FALSE(CanOpenForReading(os, "DIR.DIR"));
}

TEST_F(Files, FindFilesListsShortNamesInUpperCase) {
  // Only the first two fit the pattern and the 8.3 form: TOOLONGNAME has 11 characters before the
  // dot, .dirs is a longer extension, and .dir has nothing before its dot.
  for (const char* name : {"a.dir", "PHONE.DIR", "TOOLONGNAME.DIR", "x.dirs", ".dir", "b.txt"}) {
    tmp.Write(name, "x");
  }
  // A directory whose name matches the pattern must not be listed.
  std::filesystem::create_directory(tmp / "SUB.DIR");
  std::vector<std::string> names;
  ASSERT_EQ(FindFiles(os, "*.DIR", names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.DIR", "PHONE.DIR"}));
  EXPECT_EQ(FindFiles(os, "NOWHERE/*.DIR", names), err::PathNotFound);
  EXPECT_EQ(FindFiles(os, "Q:*.DIR", names), err::DiskNotReady);
}

TEST(Wildcards, MatchTheNameAndTheExtensionApart) {
  // A pattern without a dot asks for a name without an extension, so * refuses A.B, while *.* also
  // accepts README.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"*.DIR", "phone.dir", true}, {"*.DIR", "PHONE", false}, {"P?ONE.*", "PHONE.DIR", true},
      {"*.*", "README", true},      {"*", "A.B", false},       {"A*.D?R", "ABC.DIR", true},
  };
  for (const auto& [pattern, name, match] : cases) {
    EXPECT_EQ(MatchesWildcard(pattern, name), match) << pattern << " " << name;
  }
}

TEST_F(Files, ReplaceFileLeavesNoTemporaryBehind) {
  tmp.Write("CFG", "old");
  ASSERT_EQ(ReplaceFile(os, "CFG", "new"), 0);
  EXPECT_EQ(tmp.Read("CFG"), "new");
  EXPECT_EQ(ReplaceFile(os, "MISSING/CFG", "x"), err::PathNotFound);
  // The one entry left is CFG itself, which covers both the replacement that worked and the one
  // that failed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

TEST(Errors, SystemFailuresBecomeTheProgramsNumbers) {
  const struct {
    int errnoValue, number;
  } cases[] = {
      {0, 0},
      {ENOENT, err::FileNotFound},
      {ENOTDIR, err::PathNotFound},
      {EACCES, err::PermissionDenied},
      {ENOSPC, err::DiskFull},
      {ENAMETOOLONG, err::BadFileName},
      {EIO, err::DeviceIo},
      {ENODEV, err::DiskNotReady},
      {EBUSY, err::DeviceUnavailable},
      {EXDEV, err::PathFileAccess},  // any other failure
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorFromErrno(c.errnoValue), c.number) << c.errnoValue;
  EXPECT_EQ(ErrorDescription(err::NotDirectoryFile), "Not a valid directory file");
  EXPECT_EQ(ErrorDescription(1234), "Unprintable error");
}

}  // namespace
}  // namespace korva
