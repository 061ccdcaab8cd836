// The settings file: its exact layout, reading with corrections, damaged files,
// and saving that never leaves half a file.
#include "setup/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "platform/errors.h"
#include "tests/fake_platform.h"
#include "tests/ordinary_user.h"
#include "tests/test_dir.h"
#include "tests/ui_fixture.h"

namespace korva {
namespace {

using testing::FakePlatform;
using testing::TempDir;

// Checks the settings format on plain strings, then loading and saving on real files in a
// temporary directory, with a fake platform whose screen rows can be read back. Sample() supplies
// the known values that most cases format, save or compare with what is on disk. A message is read
// by an action set for half a second ahead, so the action has to be scheduled before the load or
// save is called. The cases that depend on permission bits run through AsOrdinaryUser at the end.
Settings Sample() {
  Settings s;
  s.ColourOff = 0;
  s.ScreenBlanking = 0;
  s.SoundOn = 1;
  s.ToneDialing = 1;
  s.UpperCaseLabels = 0;
  s.DemonDelay = 30;
  s.ModemInit = "ATE1Q0V1X6";
  s.ReturnAddress = {"Ann Example", "1 Main St", "Brookfield", ""};
  s.Prefixes[0] = "9,";
  s.Prefixes[9] = "*70,";
  return s;
}

TEST(SettingsFile, HasTheTwentyOneLinesByteForByte) {
  const std::string expected =
      "0,0,1,1,0,30,0,0,0,0\r\n"
      "\"ATE1Q0V1X6\"\r\n"
      "\"Ann Example\"\r\n\"1 Main St\"\r\n\"Brookfield\"\r\n\"\"\r\n"
      "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
      "\"9,\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"*70,\"\r\n";
  EXPECT_EQ(FormatSettings(Sample()), expected);
}

TEST(SettingsFile, ReadsBackWhatItWrites) {
  Settings s = Sample();
  // Quotes and commas also serve as punctuation in the file, so a reader that stopped at the first
  // quote, split texts at commas or trimmed trailing blanks would lose part of these values.
  s.ModemInit = "AT\"quoted\"  ";
  s.ReturnAddress[1] = "\"";
  s.Prefixes[4] = "a,b";
  s.ScreenBlanking = -3;
  Settings back;
  EXPECT_TRUE(ParseSettings(FormatSettings(s), back));
  EXPECT_EQ(back.ModemInit, s.ModemInit);
  EXPECT_EQ(back.ReturnAddress, s.ReturnAddress);
  EXPECT_EQ(back.Prefixes, s.Prefixes);
  EXPECT_EQ(back.ScreenBlanking, -3);
  EXPECT_EQ(back.DemonDelay, 30);
}

struct LineOneCase {
  const char* line;
  int16_t colourOff, soundOn, toneDialing, demonDelay;
};

TEST(SettingsFile, CorrectsTheNumbersOfLineOne) {
  // The flags checked here lose their sign: -2 gives 2 and -7 gives 7. A negative delay becomes 20
  // and one above the limit 999. In the third row -40000 is first clamped to -32768, whose
  // positive counterpart does not fit 16 bits, so the result is 32767; 70000 goes to 32767 and
  // then to 999.
  const LineOneCase cases[] = {
      {"0,0,-1,0,0,-5,0,0,0,0", 0, 1, 0, 20},
      {"-2,0,1,-7,0,1500,0,0,0,0", 2, 1, 7, 999},
      {"0,0,-40000,0,0,70000,0,0,0,0", 0, 32767, 0, 999},  // clamped to 16 bits first
      {"0,0,1,0,0,-70000,0,0,0,0", 0, 1, 0, 20},
      {" 1 , 0 , 0 , 1 , 0 , 12 ,0,0,0,0", 1, 0, 1, 12},
  };
  for (const LineOneCase& c : cases) {
    SCOPED_TRACE(c.line);
    Settings s;
    ParseSettings(std::string(c.line) + "\r\n", s);
    EXPECT_EQ(s.ColourOff, c.colourOff);
    EXPECT_EQ(s.SoundOn, c.soundOn);
    EXPECT_EQ(s.ToneDialing, c.toneDialing);
    EXPECT_EQ(s.DemonDelay, c.demonDelay);
  }
}

TEST(SettingsFile, APartialFileGivesWhatItHoldsAndDefaultsForTheRest) {
  Settings s;
  EXPECT_FALSE(ParseSettings("1,1,0,1,-1,45,0,0,0,0\r\n", s));
  EXPECT_EQ(s.ColourOff, 1);
  EXPECT_EQ(s.UpperCaseLabels, -1);
  EXPECT_EQ(s.DemonDelay, 45);
  EXPECT_EQ(s.ModemInit, "");
  EXPECT_EQ(s.Prefixes[0], "");

  Settings t;
  EXPECT_FALSE(ParseSettings("0,0,x,1\r\n\"ATZ", t));
  EXPECT_EQ(t.SoundOn, 1);  // not a number: the default stays
  EXPECT_EQ(t.ToneDialing, 1);
}

TEST(SettingsFile, DamagedBytesNeverCrash) {
  // The fixed seed gives the same 2000 inputs on every run, so a failure can be repeated.
  std::mt19937 rng(99);
  // Mostly digits, commas, quotes and line ends, so that many inputs get past the first character
  // and reach the number and text handling; the last two bytes lie outside printable ASCII.
  const std::string alphabet = "0123456789,\"\r\n -.aZ\x01\xff";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(rng() % 300);
    for (int i = 0; i < length; ++i) bytes += alphabet[rng() % alphabet.size()];
    Settings s;
    // Random bytes may or may not form a complete file, so the result says nothing here. What must
    // hold for any input is the range of the corrected numbers.
    ParseSettings(bytes, s);
    EXPECT_GE(s.DemonDelay, 0);
    EXPECT_LE(s.DemonDelay, 999);
    EXPECT_GE(s.SoundOn, 0);
  }
}

struct ConfigFixture : testing::UiTest {
  TempDir tmp;
  // Relative names are looked up from workDir, which keeps each test inside its own temporary
  // directory.
  ConfigFixture() { os.workDir = tmp.path(); }

  // Gives the screen row that holds the message, or an empty string if none appeared; a search in
  // the empty string finds nothing, so the caller's check fails.
  std::string MessageShown(const std::string& configPath) {
    std::string seen;
    os.After(0.5).Then([&] {
      for (int r = 1; r <= kScreenRows; ++r) {
        // Leaving out the first letter matches the word with a capital or a small c. If several
        // rows match, the last one is kept.
        if (os.Row(r).find("onfiguration") != std::string::npos) seen = os.Row(r);
      }
    });
    ReadSettings(ui, settings, configPath);
    return seen;
  }
};

TEST_F(ConfigFixture, ReportsAMissingFileOrPath) {
  EXPECT_NE(MessageShown("").find("No configuration file found on path "), std::string::npos);
  EXPECT_EQ(trap.ErrCode, err::FileNotFound);
  EXPECT_NE(MessageShown("NOWHERE/").find("NOWHERE/ is a bad path for configuration file."),
            std::string::npos);
  // A directory with the file's name is found but cannot be read as a file, which leads to the
  // third message instead of the one for a missing file.
  std::filesystem::create_directory(tmp / "KORVA.CFG");
  EXPECT_NE(MessageShown("").find("Error trying to read configuration file"), std::string::npos);
  EXPECT_EQ(settings.SoundOn, 1);
}

TEST_F(ConfigFixture, ReadsTheFileInTheConfigurationPath) {
  // The file is written in small letters and asked for in capitals, so this also checks that the
  // lookup ignores case.
  tmp.Write("cfg/korva.cfg", FormatSettings(Sample()));
  ReadSettings(ui, settings, "CFG/");
  EXPECT_EQ(settings.ModemInit, "ATE1Q0V1X6");
  EXPECT_EQ(settings.DemonDelay, 30);
}

TEST_F(ConfigFixture, SavingReplacesTheFileWhole) {
  tmp.Write("KORVA.CFG", "old contents");
  WriteSettings(ui, Sample(), "KORVA.CFG");
  EXPECT_EQ(tmp.Read("KORVA.CFG"), FormatSettings(Sample()));
  // One entry in the directory means that no temporary file is left beside the saved one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

TEST_F(ConfigFixture, AFailedSaveKeepsTheOldFileAndSaysSo) {
  std::string seen;
  os.After(0.5).Then([&] { seen = os.Row(13); });
  WriteSettings(ui, Sample(), "MISSING/KORVA.CFG");
  EXPECT_NE(seen.find("Unable to open configuration file MISSING/KORVA.CFG"), std::string::npos);
  EXPECT_EQ(trap.ErrCode, err::PathNotFound);
  // A save does not create the missing directory of its target.
  EXPECT_FALSE(std::filesystem::exists(tmp / "MISSING"));
}

// What a box on row 13 says, half a second into `action`.
std::string BoxDuring(testing::UiBench& b, const std::function<void()>& action) {
  // The scheduled action writes to this local by reference, which works because `action` runs to
  // its end before the function returns.
  std::string seen;
  b.os.After(0.5).Then([&] { seen = b.os.Row(13); });
  action();
  return seen;
}

TEST_F(ConfigFixture, ATextPast255CharactersIsCutAndItsLineNamed) {
  Settings s = Sample();
  s.Prefixes[2] = std::string(300, 'c');  // line 14
  // Formatting writes all 300 characters; the cut to 255 happens on reading.
  tmp.Write("KORVA.CFG", FormatSettings(s));
  const std::string box = BoxDuring(*this, [&] { ReadSettings(ui, settings, ""); });
  EXPECT_NE(box.find("KORVA.CFG line 14: cut to 255 characters"), std::string::npos) << box;
  EXPECT_EQ(settings.Prefixes[2], std::string(255, 'c'));
  // A cut text does not count as an incomplete read, so a later save is still allowed.
  EXPECT_FALSE(settings.FileNotReadWhole);
}

// A file that cannot be read whole is said to be so at start-up, and a save
// does not replace it, so that the lines not read are not lost.
TEST_F(ConfigFixture, AFileNotReadWholeIsNotReplaced) {
  // The 21 good lines come first and 1,048,576 more bytes follow, so the settings can be read
  // although the file as a whole is not.
  const std::string huge = FormatSettings(Sample()) + std::string(1 << 20, '#');
  tmp.Write("KORVA.CFG", huge);
  const std::string read = BoxDuring(*this, [&] { ReadSettings(ui, settings, ""); });
  EXPECT_NE(read.find("KORVA.CFG could not be read whole: a save will not replace it"),
            std::string::npos)
      << read;
  EXPECT_EQ(settings.Prefixes[9], "*70,");  // what was read is in force
  // The same settings object is passed on, since it carries the FileNotReadWhole mark from the
  // read to the save.
  const std::string saved = BoxDuring(*this, [&] { WriteSettings(ui, settings, "KORVA.CFG"); });
  EXPECT_NE(saved.find("KORVA.CFG was not read whole: it is not replaced"), std::string::npos)
      << saved;
  EXPECT_EQ(tmp.Read("KORVA.CFG"), huge);
}

// A save takes the place of a file only: a FIFO of that name, or a link to
// one, stays as it is and the save is refused as any other.
TEST_F(ConfigFixture, ASaveReplacesOnlyARegularFile) {
  namespace fs = std::filesystem;
  ASSERT_EQ(mkfifo((tmp / "PIPE").c_str(), 0644), 0);
  fs::create_directory(tmp / "LINKED");
  // The link's target is relative to LINKED, so it leads to the FIFO one level up.
  fs::create_symlink("../PIPE", tmp / "LINKED/KORVA.CFG");
  ASSERT_EQ(mkfifo((tmp / "KORVA.CFG").c_str(), 0644), 0);
  // A plain open for writing would block on a FIFO that nobody reads, so here a save that did not
  // look at the file type first could hang rather than fail.
  for (const char* name : {"KORVA.CFG", "LINKED/KORVA.CFG"}) {
    const std::string box = BoxDuring(*this, [&] { WriteSettings(ui, Sample(), name); });
    EXPECT_NE(box.find(std::string("Unable to open configuration file ") + name), std::string::npos)
        << box;
  }
  EXPECT_TRUE(fs::is_fifo(tmp / "KORVA.CFG"));
  EXPECT_TRUE(fs::is_fifo(tmp / "PIPE"));
  EXPECT_TRUE(fs::is_symlink(tmp / "LINKED/KORVA.CFG"));
}

// A link to a name under /dev that is missing (a device not plugged in) is
// not followed to make a file there, which as root would stand in for the
// device.
TEST_F(ConfigFixture, ASaveMakesNoFileUnderDev) {
  namespace fs = std::filesystem;
  // The process id keeps the names of test runs going on at the same time apart.
  const fs::path missing = "/dev/korva-no-such-device-" + std::to_string(getpid());
  fs::create_symlink(missing, tmp / "KORVA.CFG");
  const std::string box = BoxDuring(*this, [&] { WriteSettings(ui, Sample(), "KORVA.CFG"); });
  // symlink_status looks at the name itself without following a link. The answer is kept and the
  // file removed before the check, so that a failing run leaves nothing in /dev.
  const bool made = fs::exists(fs::symlink_status(missing));
  if (made) fs::remove(missing);
  EXPECT_FALSE(made);
  EXPECT_NE(box.find("Unable to open configuration file KORVA.CFG"), std::string::npos) << box;
  EXPECT_TRUE(fs::is_symlink(tmp / "KORVA.CFG"));
}

TEST_F(ConfigFixture, ANewFileTakesTheUsersUmask) {
  // Mask 077 must give mode 0600 and mask 027 mode 0640, both from 0666.
  for (const mode_t mask : {077, 027}) {
    // Each round needs a file that does not exist yet, since the mask applies only when a file is
    // created.
    std::filesystem::remove(tmp / "KORVA.CFG");
    const mode_t before = umask(mask);
    WriteSettings(ui, Sample(), "KORVA.CFG");
    // The mask belongs to the whole process, so it is put back before an ASSERT can leave the
    // test.
    umask(before);
    struct stat st {};
    ASSERT_EQ(stat((tmp / "KORVA.CFG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
  }
}

// Saving against real files whose permissions say what the user wants. These
// need an ordinary user: root may write where the permissions say no.
std::string SaveMessage(testing::UiBench& b, const std::string& name) {
  std::string seen;
  b.os.After(0.5).Then([&] { seen = b.os.Row(13); });
  WriteSettings(b.ui, Sample(), name);
  return seen;
}

// The blocks share one temporary directory and so use different subdirectories, but each has its
// own bench, so that an error code or screen from one case cannot reach the next.
void SaveCasesAgainstRealFiles() {
  namespace fs = std::filesystem;
  TempDir tmp;
  const std::string saved = FormatSettings(Sample());
  {
    SCOPED_TRACE("a read-only file is kept and the user told");
    testing::UiBench b;
    b.os.workDir = tmp.path();
    tmp.Write("KORVA.CFG", "old");
    // The directory stays writable, so renaming a new file over this one would succeed; the file's
    // own mode has to be what refuses the save.
    chmod((tmp / "KORVA.CFG").c_str(), 0444);
    EXPECT_NE(SaveMessage(b, "KORVA.CFG").find("Unable to open configuration file KORVA.CFG"),
              std::string::npos);
    EXPECT_EQ(b.trap.ErrCode, err::PermissionDenied);
    EXPECT_EQ(tmp.Read("KORVA.CFG"), "old");
    EXPECT_EQ(fs::status(tmp / "KORVA.CFG").permissions() & fs::perms::all, fs::perms(0444));
  }
  {
    SCOPED_TRACE("a writable file in a read-only directory is saved in place");
    testing::UiBench b;
    b.os.workDir = tmp.path();
    tmp.Write("RO/KORVA.CFG", std::string(300, 'x'));  // longer than the new contents
    struct stat before {};
    stat((tmp / "RO/KORVA.CFG").c_str(), &before);
    // Without write permission on the directory no temporary file can be made there, which leaves
    // writing into the existing file as the only way.
    chmod((tmp / "RO").c_str(), 0555);
    WriteSettings(b.ui, Sample(), "RO/KORVA.CFG");  // no message box: nothing waits
    EXPECT_EQ(b.trap.ErrCode, 0);
    chmod((tmp / "RO").c_str(), 0755);
    // The old contents were longer, so a save that did not shorten the file would leave a tail of
    // x here.
    EXPECT_EQ(tmp.Read("RO/KORVA.CFG"), saved);
    struct stat after {};
    stat((tmp / "RO/KORVA.CFG").c_str(), &after);
    // The same inode number shows that the file was written in place and not replaced by another.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "RO"), {}), 1);
  }
  {
    SCOPED_TRACE("saved in place, a write that stops short puts the old file back");
    testing::UiBench b;
    b.os.workDir = tmp.path();
    const std::string old(300, 'x');
    tmp.Write("RO2/KORVA.CFG", old);
    chmod((tmp / "RO2").c_str(), 0555);
    // Writing stops after 50 bytes, when part of the 300 old ones may already be overwritten; the
    // old text must be back in full afterwards.
    b.os.writeStop = {.bytes = 50, .error = err::DiskFull};
    EXPECT_NE(SaveMessage(b, "RO2/KORVA.CFG").find("Unable to open configuration file"),
              std::string::npos);
    chmod((tmp / "RO2").c_str(), 0755);
    EXPECT_EQ(tmp.Read("RO2/KORVA.CFG"), old);
  }
  {
    SCOPED_TRACE("a file the user may not read is not replaced");
    testing::UiBench b;
    b.os.workDir = tmp.path();
    tmp.Write("WO/KORVA.CFG", "old lines");
    // Mode 0200 allows writing but not reading, so a save could destroy lines that the program
    // never saw.
    chmod((tmp / "WO/KORVA.CFG").c_str(), 0200);
    ReadSettings(b.ui, b.settings, "WO/");
    EXPECT_TRUE(b.settings.FileNotReadWhole);
    WriteSettings(b.ui, b.settings, "WO/KORVA.CFG");
    // The test itself needs read permission to compare the contents.
    chmod((tmp / "WO/KORVA.CFG").c_str(), 0600);
    EXPECT_EQ(tmp.Read("WO/KORVA.CFG"), "old lines");
  }
  {
    SCOPED_TRACE("a symbolic link is followed and kept");
    testing::UiBench b;
    b.os.workDir = tmp.path();
    tmp.Write("REAL/KORVA.CFG", "old");
    fs::create_directory(tmp / "LINKED");
    fs::create_symlink("../REAL/KORVA.CFG", tmp / "LINKED/KORVA.CFG");
    WriteSettings(b.ui, Sample(), "LINKED/KORVA.CFG");
    EXPECT_EQ(b.trap.ErrCode, 0);
    EXPECT_TRUE(fs::is_symlink(tmp / "LINKED/KORVA.CFG"));
    EXPECT_EQ(tmp.Read("REAL/KORVA.CFG"), saved);
    // The directory the link leads to must not keep a temporary file either.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "REAL"), {}), 1);
  }
}

TEST(SettingsSave, KeepsReadOnlyFilesFollowsLinksAndSavesInReadOnlyDirectories) {
  testing::AsOrdinaryUser(SaveCasesAgainstRealFiles);
}

}  // namespace
}  // namespace korva
