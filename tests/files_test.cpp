// Program file names mapped to host paths, the DOS wildcard search, and files
// replaced whole.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/errors.h"
#include "tests/fake_platform.h"
#include "tests/ordinary_user.h"
#include "tests/test_dir.h"

namespace korva {
namespace {

using testing::FakePlatform;
using testing::TempDir;

// Gives each test a directory of its own and makes it the platform's working directory, so that
// relative names land there. Members are destroyed in reverse order, so the directory outlives the
// platform that uses it.
struct Files : ::testing::Test {
  TempDir tmp;
  FakePlatform os;
  Files() { os.workDir = tmp.path(); }
  // Checks the error number and returns the host path, so one call serves both kinds of test.
  // Calls that expect an error ignore the path.
  std::string Map(const std::string& name, int expectedError = 0) {
    std::string host;
    EXPECT_EQ(MapName(os, name, host), expectedError) << name;
    return host;
  }
};

TEST_F(Files, ComponentsMatchWithoutRegardToCase) {
  tmp.Write("Lists/Phone.dir", "x");
  // A directory whose name merely begins like the wanted one must not be taken for it.
  tmp.Write("lists2/a", "x");
  EXPECT_EQ(Map("LISTS\\PHONE.DIR"), tmp / "Lists/Phone.dir");
  EXPECT_EQ(Map("lists/phone.DIR"), tmp / "Lists/Phone.dir");
  EXPECT_EQ(Map("LISTS/NEW.DIR"), tmp / "Lists/NEW.DIR");  // a new file keeps its name
}

// The three files differ only in case, so this needs a file system that tells such names apart.
TEST_F(Files, AnExactMatchWinsThenTheFirstInByteOrder) {
  tmp.Write("phone.dir", "lower");
  tmp.Write("PHONE.DIR", "upper");
  tmp.Write("Phone.Dir", "mixed");
  EXPECT_EQ(Map("Phone.Dir"), tmp / "Phone.Dir");
  EXPECT_EQ(Map("PHONE.dir"), tmp / "PHONE.DIR");  // 'P' 'H' < 'P' 'h' < 'p'
}

// A folder of mode 111 may be passed through but not listed: a name in it is
// found as it is, or in small letters, and a file so named opens.
TEST(FilesInAFolderNotListed, AreFoundByTheirExactNames) {
  // Root passes over permission bits and could list the folder anyway, so the body has to run as
  // an ordinary user.
  testing::AsOrdinaryUser([] {
    TempDir tmp;
    FakePlatform os;
    os.workDir = tmp.path();
    tmp.Write("lists/FRIENDS.DIR", "x");
    tmp.Write("lists/phone.dir", "y");
    // The files are made before this, because mode 111 also takes away the right to create any in
    // the folder.
    chmod((tmp / "lists").c_str(), 0111);
    const struct {
      const char* name;
      std::string host;
    } cases[] = {
        {"LISTS/FRIENDS.DIR", tmp / "lists/FRIENDS.DIR"},
        {"LISTS/PHONE.DIR", tmp / "lists/phone.dir"},
        {"LISTS/NEW.DIR", tmp / "lists/NEW.DIR"},  // not there: named as held
    };
    for (const auto& c : cases) {
      std::string host;
      EXPECT_EQ(MapName(os, c.name, host), 0) << c.name;
      EXPECT_EQ(host, c.host) << c.name;
    }
    EXPECT_TRUE(CanOpenForReading(os, "LISTS/FRIENDS.DIR"));
    // Without its read and write bits back, the folder could not be listed and emptied afterwards.
    chmod((tmp / "lists").c_str(), 0755);
  });
}

// Drive letters find their directory through the KORVA_DRIVE_ variables and ~ through HOME, both
// set in the fake platform's own map and not in the environment of the test process.
TEST_F(Files, DrivesHomeAndMissingDirectories) {
  tmp.Write("c/LISTS/X.DIR", "x");
  tmp.Write("home/FILE", "x");
  os.env["KORVA_DRIVE_C"] = tmp / "c";
  os.env["HOME"] = tmp / "home";
  EXPECT_EQ(Map("c:\\lists\\x.dir"), tmp / "c/LISTS/X.DIR");
  // Without a backslash after the colon the name still starts at the drive's directory. X.DIR lies
  // in LISTS and not there, so this is the path of a new file.
  EXPECT_EQ(Map("C:X.DIR"), tmp / "c/X.DIR");
  EXPECT_EQ(Map("~/file"), tmp / "home/FILE");
  Map("D:\\X.DIR", err::DiskNotReady);  // no KORVA_DRIVE_D
  os.env["KORVA_DRIVE_E"] = tmp / "gone";
  Map("E:\\X.DIR", err::DiskNotReady);  // the drive's directory vanished
  Map("NOWHERE\\X.DIR", err::PathNotFound);
  // HOME finds the directory home, but FILE in it is a plain file, so the path cannot go on
  // through it.
  Map("HOME\\FILE\\X.DIR", err::PathNotFound);  // a file on the way
}

TEST_F(Files, OpeningReportsTheProgramsNumbers) {
  // POSIX lets a directory be opened for reading, so the refusal in Read mode has to come from
  // more than the open call itself.
  std::filesystem::create_directory(tmp / "DIR.DIR");
  HostFile f;
  EXPECT_EQ(OpenFile(os, "MISSING", FileMode::Read, f), err::FileNotFound);
  EXPECT_EQ(OpenFile(os, "DIR.DIR", FileMode::Read, f), err::PathFileAccess);
  EXPECT_EQ(OpenFile(os, "DIR.DIR", FileMode::Random, f), err::PathFileAccess);
  // 300 characters are more than the 255 bytes that common file systems allow for one name.
  EXPECT_EQ(OpenFile(os, std::string(300, 'N'), FileMode::Random, f), err::BadFileName);
  EXPECT_FALSE(CanOpenForReading(os, "DIR.DIR"));
}

TEST_F(Files, FindFilesListsShortNamesInUpperCase) {
  // Only two of these qualify: TOOLONGNAME has 11 letters where a short name holds 8, x.dirs has
  // four letters in its extension, .dir has nothing before the dot, and b.txt has another
  // extension.
  for (const char* name : {"a.dir", "PHONE.DIR", "TOOLONGNAME.DIR", "x.dirs", ".dir", "b.txt"}) {
    tmp.Write(name, "x");
  }
  // Fits the pattern by name but is a directory, so it must not be listed.
  std::filesystem::create_directory(tmp / "SUB.DIR");
  std::vector<std::string> names;
  ASSERT_EQ(FindFiles(os, "*.DIR", names), 0);
  // Sorted first, so that the test does not depend on the order in which names are found.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.DIR", "PHONE.DIR"}));
  EXPECT_EQ(FindFiles(os, "NOWHERE/*.DIR", names), err::PathNotFound);
  EXPECT_EQ(FindFiles(os, "Q:*.DIR", names), err::DiskNotReady);
}

// Each half of the pattern is held against its own half of the name. A lone * asks for an empty
// extension and so refuses A.B, while *.* takes README, whose extension is empty.
TEST(Wildcards, MatchTheNameAndTheExtensionApart) {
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
  // The one entry is CFG itself: neither the replacement that worked nor the one that failed left
  // a file here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

// Every way the platform writes a file, stopped part-way as a full disk stops
// it: the write fails with the stop's error, and the file is as it was before
// (or, when the write was to make it, not there), with nothing left beside it.
struct ShortWriteCase {
  const char* what;
  const char* before;  // the file's bytes before the write; null: no file
  // Writers that take a host path use the second argument; those that map program names open F in
  // the working directory, which is the same file.
  std::function<int(FakePlatform&, const std::string& host)> write;
  int reported = 0;  // what the failure reports; 0: the stop's error
};

TEST_F(Files, AWriteThatStopsShortLeavesTheFileAsItWas) {
  const std::string record(194, 'r');
  // Opens F anew for each call and closes it on return, before the test reads the file back. An
  // error on opening becomes the result and so shows up as a wrong number.
  auto openAnd = [](FakePlatform& os, auto act) {
    HostFile file;
    const int e = OpenFile(os, "F", FileMode::Random, file);
    return e != 0 ? e : act(file);
  };
  const ShortWriteCase cases[] = {
      {"a record added at the end", "HEADER",
       [&](FakePlatform& os, const std::string&) {
         // Offset 6 is the length of HEADER, so undoing the write means cutting the file back to 6
         // bytes.
         return openAnd(os,
                        [&](HostFile& f) { return f.WriteOrUndo(6, record.data(), 194, false); });
       }},
      {"a record written over its old bytes, flushed", "0123456789ABCDEF",
       [&](FakePlatform& os, const std::string&) {
         // The bytes that get through from offset 2 replace the start of "234", which must be put
         // back.
         return openAnd(os, [&](HostFile& f) { return f.WriteOrUndo(2, record.data(), 20, true); });
       }},
      {"a record over the end of the file", "0123456789",
       [&](FakePlatform& os, const std::string&) {
         // From offset 4 in a 10-byte file the record covers 6 old bytes and would add 188 new
         // ones, so both the content and the length have to be restored.
         return openAnd(os,
                        [&](HostFile& f) { return f.WriteOrUndo(4, record.data(), 194, false); });
       }},
      {"an append", "line 1\r\n",
       [&](FakePlatform& os, const std::string& host) {
         return os.AppendFile(host, record, false);
       },
       err::DiskFull},  // one write, cut short: nothing tells why
      {"an append that makes the file", nullptr,
       [&](FakePlatform& os, const std::string& host) { return os.AppendFile(host, record, true); },
       err::DiskFull},
      {"a file replaced whole", "old settings",
       [&](FakePlatform& os, const std::string&) { return ReplaceFile(os, "F", record); }},
      {"a file made whole", nullptr,
       [&](FakePlatform& os, const std::string& host) {
         // CreateWholeFile is given no platform, so the stop is handed to it directly.
         return CreateWholeFile(host, record, os.WriteStopFor(host));
       }},
  };
  for (const ShortWriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case without the file, so that a case with no bytes before really has to make
    // it.
    std::filesystem::remove(tmp / "F");
    if (c.before != nullptr) tmp.Write("F", c.before);
    // Two different errors show that the cause is passed on and is not a fixed number. F is not
    // written afresh between them, so the second round builds on what the first one restored.
    for (const int error : {err::DiskFull, err::DeviceIo}) {
      // writeStopFile is empty, so the stop also holds for a temporary file under another name.
      os.writeStop = {.bytes = 3, .error = error};
      EXPECT_EQ(c.write(os, tmp / "F"), c.reported != 0 ? c.reported : error);
      EXPECT_EQ(std::filesystem::exists(tmp / "F"), c.before != nullptr);
      if (c.before != nullptr) {
        EXPECT_EQ(tmp.Read("F"), c.before);
      }
      // A temporary file left behind would make the count one higher than expected.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}),
                c.before != nullptr ? 1 : 0);
    }
  }
  // Without a stop the same writes go through.
  os.writeStop = {};
  tmp.Write("F", "HEADER");
  // Shows that the failures above came from the stop: the first case now adds its 194 bytes to the
  // 6 of HEADER.
  EXPECT_EQ(cases[0].write(os, tmp / "F"), 0);
  EXPECT_EQ(tmp.Read("F"), "HEADER" + record);
}

TEST_F(Files, APathNamesTheOpenFileUntilAnotherTakesItsPlace) {
  tmp.Write("F", "one");
  HostFile file;
  ASSERT_EQ(OpenFile(os, "F", FileMode::Random, file), 0);
  EXPECT_TRUE(file.IsNamedBy(tmp / "F"));
  // New content written in place leaves it the same file, so the path still names what is open.
  tmp.Write("F", "appended to in place");
  EXPECT_TRUE(file.IsNamedBy(tmp / "F"));
  tmp.Write("G", "two");
  // The rename puts another file under the name F, while the open handle keeps the old one, which
  // no longer has a name.
  std::filesystem::rename(tmp / "G", tmp / "F");
  EXPECT_FALSE(file.IsNamedBy(tmp / "F"));
  // With no file at the path the answer is a plain no.
  std::filesystem::remove(tmp / "F");
  EXPECT_FALSE(file.IsNamedBy(tmp / "F"));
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
  EXPECT_EQ(FolderErrorFromErrno(ENOENT), err::PathNotFound);  // a missing folder is a path
  // A refusal keeps the number it has for files; ENOENT is the one shown here to differ.
  EXPECT_EQ(FolderErrorFromErrno(EACCES), err::PermissionDenied);
  EXPECT_EQ(ErrorDescription(err::NotDirectoryFile), "Not a valid directory file");
  // A number without a text of its own still gets a description, so a message is never empty for
  // it.
  EXPECT_EQ(ErrorDescription(1234), "Unprintable error");
}

}  // namespace
}  // namespace korva
