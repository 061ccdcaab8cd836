// File names split into path and name, the size switch, and dial prefixes.
#include <gtest/gtest.h>

#include "base/comline.h"
#include "directory/choosedir.h"
#include "main/startup.h"
#include "modem/prefixes.h"

namespace korva {
namespace {

struct SplitCase {
  std::string text, pathBefore;
  std::string name, path;
  bool cut;  // a path or an extension was cut off
};

TEST(SplitFileName, CutsPathNameAndExtension) {
  const SplitCase cases[] = {
      {"c:\\lists\\friends.dir", "", "FRIENDS", "C:\\LISTS\\", true},
      {"FRIENDS", "D:\\OLD\\", "FRIENDS", "D:\\OLD\\", false},  // no path: the old one stays
      {" PHONE.DIR", "", "PHONE", "", true},                    // a list entry: blank and extension
      {"C:\\MY.DIR\\PHONE", "", "MY", "C:\\", true},            // the dot ends the whole text
      {"D:PHONE", "", "PHONE", "D:", true},
      {"~/lists/work", "", "WORK", "~/LISTS/", true},
      {"/home/ann/Phone", "", "PHONE", "/HOME/ANN/", true},
      {"mixed\\sep/name", "", "NAME", "MIXED\\SEP/", true},
      {"", "C:\\", "", "C:\\", false},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text, path = c.pathBefore;
    EXPECT_EQ(SplitFileName(text, path), c.cut);
    EXPECT_EQ(text, c.name);
    EXPECT_EQ(path, c.path);
  }
}

// Positions count from 1, which leaves 0 free to mean no separator: in C:\A\B the last one is the
// fifth character.
TEST(LastBackslash, FindsEitherSeparator) {
  EXPECT_EQ(LastBackslash("C:\\A\\B"), 5);
  EXPECT_EQ(LastBackslash("a/b\\c/d"), 6);
  EXPECT_EQ(LastBackslash("PHONE"), 0);
}

// A leading slash may also begin a path, so a known switch must fill the word up to its end or the
// next slash: /B is a switch, /BOB is not.
TEST(SwitchWord, IsToldByItsShape) {
  const std::pair<const char*, bool> cases[] = {
      {"/B", true},      {"/FAST", true},        {"/STANDALONE/B", true}, {"/SIZE:100/B", true},
      {"/SIZE:", true},  {"/SIZE:X/FAST", true}, {"/BOB", false},         {"/HOME/BOB/X", false},
      {"/BIN/X", false}, {"/", false},           {"/B/", false},          {"//B", false},
      {"B", false},      {"~/FRIENDS", false},   {"LISTS/WORK", false},
  };
  for (const auto& [word, isSwitch] : cases) {
    SCOPED_TRACE(word);
    EXPECT_EQ(IsSwitchWord(word), isSwitch);
  }
}

TEST(SizeSwitch, TakesTheNumberPlusOneWithinSixteenBits) {
  // The number is read from behind the six characters of /SIZE: and stops at the first one that
  // does not fit, so 50X gives 50 + 1 = 51. A fraction is rounded after the addition: 10.6 + 1 =
  // 11.6 gives 12. Too large a value stops at 32767, even 400 nines, which exceed the range of a
  // double.
  const std::pair<std::string, int16_t> cases[] = {
      {"/SIZE:500", 501},     {"/SIZE:0", 1},
      {"/SIZE:", 1},          {"/SIZE:1", 2},
      {"/SIZE:50X", 51},      {"/SIZE:GARBAGE", 1},
      {"/SIZE:10.6", 12},     {"/SIZE:32766", 32767},
      {"/SIZE:99999", 32767}, {"/SIZE:" + std::string(400, '9'), 32767},
      {"/SIZE:-5", -4},       {"/SIZE:100/B", 101},
      {"/B/SIZE:100", 1},  // from the seventh character: "E:100"
  };
  for (const auto& [word, limit] : cases) {
    SCOPED_TRACE(word.substr(0, 20));
    EXPECT_EQ(SizeLimitFromSwitch(word), limit);
  }
}

struct PrefixCase {
  const char* number;
  const char* expanded;
};

// Every letter has a prefix of its own, so that a letter left alone or given
// another letter's prefix shows in the result.
TEST(ExpandPrefixes, ReplacesTheLettersAToJ) {
  const std::array<std::string, 10> prefixes = {"9,",   "1-800-", "*70,", "D",  "",
                                                "#31#", "0,",     "1-",   "8,", "011-"};
  const PrefixCase cases[] = {
      {"A555", "9,555"},
      {"b555", "1-800-555"},
      {"C555", "*70,555"},
      {"d1", "D1"},    // a prefix holding its own letter
      {"eEe5E", "5"},  // an empty prefix removes its letter
      {"f555", "#31#555"},
      {"G555", "0,555"},
      {"h555", "1-555"},
      {"I555", "8,555"},
      {"j555", "011-555"},
      {"A1A", "9,19,"},  // every letter, also those after the first insertion
      {"aAaA", "9,9,9,9,"},
      {"555-1212A", "555-12129,"},
      {"JIHGFEDCBA", "011-8,1-0,#31#D*70,1-800-9,"},
      {"   ", ""},
      {"\t\t555 ", "555"},
      {"55\t5", "55\t5"},
      {"KXZ-99", "KXZ-99"},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(c.number);
    std::string number = c.number;
    ExpandPrefixes(number, prefixes);
    EXPECT_EQ(number, c.expanded);
  }
}

TEST(ExpandPrefixes, PrefixesThatBringInEachOthersLettersStopGrowing) {
  std::array<std::string, 10> prefixes;
  // A becomes 22 Bs, each B 22 Cs, and so on up to I, which becomes 22 Js. Unchecked, 32 As would
  // grow by a factor of 22 at each of nine steps.
  for (int k = 0; k < 9; ++k) prefixes[k] = std::string(22, static_cast<char>('B' + k));
  std::string number(32, 'A');
  ExpandPrefixes(number, prefixes);
  EXPECT_LE(number.size(), 1024u);
  // The number must still have grown, so giving up without replacing anything does not pass.
  EXPECT_GT(number.size(), 32u);
}

TEST(ExpandPrefixes, ASecondExpansionChangesNothingWithoutLettersInPrefixes) {
  std::array<std::string, 10> prefixes;
  prefixes[0] = "9,";
  std::string number = "A555";
  ExpandPrefixes(number, prefixes);
  // The first pass leaves 9,555, which holds no letter from A to J for the second to replace.
  ExpandPrefixes(number, prefixes);
  EXPECT_EQ(number, "9,555");
}

}  // namespace
}  // namespace korva
