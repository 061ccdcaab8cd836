// Screen image files and the command-line words, the parts of the base layer
// the launcher shares with kv63.
#include <gtest/gtest.h>

#include "base/cmdwords.h"
#include "base/screenfile.h"
#include "tests/fake_platform.h"
#include "tests/test_dir.h"

namespace korva {
namespace {

// Every character code and every attribute byte, the blink bit included.
std::string AllBytes() {
  std::string bytes;
  // Seven shares no factor with 256, so any 256 cells in a row take every attribute once, just as
  // they take every character. Cell 0 holds 0 and 128, cell 1 holds 1 and 135.
  for (int i = 0; i < kScreenCells; ++i) {
    bytes += static_cast<char>(i % 256);
    bytes += static_cast<char>((i * 7 + 128) % 256);
  }
  return bytes;
}

struct ScreenFile : ::testing::Test {
  testing::TempDir tmp;
  testing::FakePlatform os;
  SearchList list;
  ScreenImage image;

  ScreenFile() {
    os.workDir = tmp.path();
    os.env["PATH"] = tmp / "path";
    // The list is built from `os`, so the working directory and PATH must be set before this call.
    // The tests below count on the working directory being entry 0 and the PATH directory entry 1.
    BuildSearchList(os, list);
  }
};

TEST_F(ScreenFile, LoadsEveryByteAsItIs) {
  tmp.Write("KORVA1.BIN", AllBytes());
  ASSERT_TRUE(LoadScreenImage(os, list, image, "KORVA1.BIN"));
  const std::string bytes = AllBytes();
  for (int i = 0; i < kScreenCells; ++i) {
    ASSERT_EQ(image.cells[i],
              (Cell{static_cast<uint8_t>(bytes[2 * i]), static_cast<uint8_t>(bytes[2 * i + 1])}))
        << "cell " << i;
  }
}

TEST_F(ScreenFile, AFileOfAnyOtherLengthIsRejectedAndTheImageKept) {
  const ScreenImage before = image;
  // Nothing at all, one byte short, one byte over and twice the length; the resize below cuts the
  // full image or pads it with 'x'.
  for (size_t length : {0, 3999, 4001, 8000}) {
    SCOPED_TRACE(length);
    std::string bytes = AllBytes();
    bytes.resize(length, 'x');
    tmp.Write("KORVA1.BIN", bytes);
    EXPECT_FALSE(LoadScreenImage(os, list, image, "KORVA1.BIN"));
    EXPECT_EQ(image, before);
  }
  EXPECT_FALSE(LoadScreenImage(os, list, image, "KORVA2.BIN"));  // missing
}

TEST_F(ScreenFile, TheFirstEntryHoldingTheFileIsTheOneRead) {
  tmp.Write("path/KORVA1.BIN", AllBytes());
  EXPECT_EQ(FindScreenFile(os, list, "KORVA1.BIN"), 1);
  EXPECT_TRUE(LoadScreenImage(os, list, image, "KORVA1.BIN"));
  // One found first with a wrong length is not passed over for a later one.
  tmp.Write("KORVA1.BIN", "short");
  EXPECT_EQ(FindScreenFile(os, list, "KORVA1.BIN"), 0);
  EXPECT_FALSE(LoadScreenImage(os, list, image, "KORVA1.BIN"));
}

TEST(CommandWords, APieceOfASwitchWordButNotOfAPath) {
  // A piece runs from one slash to the next and must match whole, in either case: "/FASTER" fails,
  // while "/SIZE:/FAST" passes because its second slash starts a new piece. A word that does not
  // lead with a switch, like "lists/FAST", has none.
  const std::pair<const char*, bool> cases[] = {
      {"/FAST", true},       {"/fast", true},       {"/B/Fast", true},     {"/FAST/SIZE:9", true},
      {"/B", false},         {"/FASTER", false},    {"/home/FAST", false}, {"FAST", false},
      {"/SIZE:/FAST", true}, {"lists/FAST", false},
  };
  for (auto [word, has] : cases) EXPECT_EQ(SwitchWordHas(word, "FAST"), has) << word;
}

TEST(CommandWords, HelpAndVersionAreFoundAnywhere) {
  using W = std::vector<std::string>;
  EXPECT_EQ(InfoRequested(W{}), InfoRequest::None);
  EXPECT_EQ(InfoRequested(W{"FRIENDS", "--help"}), InfoRequest::Help);
  EXPECT_EQ(InfoRequested(W{"--version", "--help"}), InfoRequest::Version);
  // Unlike the switch words, these are matched exactly: one dash or capitals ask for nothing.
  EXPECT_EQ(InfoRequested(W{"-help", "--HELP"}), InfoRequest::None);
}

}  // namespace
}  // namespace korva
