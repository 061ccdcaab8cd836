/*
 * Checks three groups of helpers: splitting a text token by token, splitting a command line into
 * words, and the beeps. NextToken keeps its place in ui.token between calls, so the order of calls
 * within a test matters: a non-empty text starts a scan and an empty one continues it. The beep
 * tests look at the tones that the fake platform recorded.
 */
#include "base/comline.h"
#include "base/token.h"
#include "tests/ui_fixture.h"
#include "ui/beeps.h"

namespace korva::testing {
namespace {

class NextTokenTest : public UiTest {};

TEST_F(NextTokenTest, HandsOutTokensThenEmptyTexts) {
  // Neither the doubled nor the trailing semicolon produces an empty token, so an empty result
  // means that the text is used up.
  EXPECT_EQ(NextToken(ui, "C:\\DOS;;C:\\BIN;", ";"), "C:\\DOS");
  EXPECT_EQ(NextToken(ui, "", ";"), "C:\\BIN");
  EXPECT_EQ(NextToken(ui, "", ";"), "");
  EXPECT_EQ(NextToken(ui, "", ";"), "");
  EXPECT_EQ(NextToken(ui, "A;B", ";"), "A");  // a new text restarts the scan
  EXPECT_EQ(NextToken(ui, "", ";"), "B");
}

TEST_F(NextTokenTest, EveryDelimiterCharacterSeparates) {
  EXPECT_EQ(NextToken(ui, " one,two ;three", " ,;"), "one");
  EXPECT_EQ(NextToken(ui, "", " ,;"), "two");
  EXPECT_EQ(NextToken(ui, "", " ,;"), "three");
  EXPECT_EQ(NextToken(ui, "", " ,;"), "");
}

TEST_F(NextTokenTest, OnlyDelimitersOrNothingScanned) {
  EXPECT_EQ(NextToken(ui, ";;;", ";"), "");
  // Drops the scan left by the call above, so that the next call continues without a text ever
  // having been given.
  ui.token = {};
  EXPECT_EQ(NextToken(ui, "", ";"), "");
  EXPECT_EQ(NextToken(ui, "abc", ""), "abc");  // no delimiters: the whole text
}

TEST(SplitCommandLine, Words) {
  const struct {
    std::string line;
    int maxWords;
    std::vector<std::string> words;
  } cases[] = {
      {" \t/B  PHONE.DIR", 4, {"/B", "PHONE.DIR"}},
      {"a b c d e f", 4, {"a", "b", "c", "d"}},
      {"", 4, {}},
      {" \t ", 4, {}},
      {"one", 0, {}},
      {"one two", -1, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    // A count that no case expects, so that leaving it unwritten fails even where there are no
    // words.
    int16_t count = 99;
    SplitCommandLine(c.line, count, words, c.maxWords);
    EXPECT_EQ(count, static_cast<int>(c.words.size())) << c.line;
    // Cuts the vector to the counted words, because slots beyond the count may remain in it.
    words.resize(static_cast<size_t>(count));
    EXPECT_EQ(words, c.words) << c.line;
  }
}

TEST(SplitCommandLine, FillsTheSlotsTheCallerPasses) {
  std::vector<std::string> words(4);
  int16_t count = 0;
  SplitCommandLine("X Y", count, words, 4);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(words, (std::vector<std::string>{"X", "Y", "", ""}));
}

class BeepsTest : public UiTest {};

TEST_F(BeepsTest, Tones) {
  // One tick is about 0.055 s, so the three tones of the error beep last four ticks, about 0.22 s.
  constexpr double tick = 1 / 18.2;
  const struct {
    const char* name;
    void (*sound)(Ui&);
    // The blips split 0.01875 s into 7/8 at their pitch, about 0.0164 s, and 1/8 at 0 Hz, about
    // 0.0023 s.
    std::vector<Tone> tones;
    bool cue;
  } cases[] = {
      {"ErrorBeep", ErrorBeep, {{1000, tick}, {1500, 2 * tick}, {500, tick}}, false},
      {"ListBeep", ListBeep, {{1000, tick}, {1500, 2 * tick}, {500, tick}}, false},
      {"BlipHigh", BlipHigh, {{1760, 0.01875 * 7 / 8}, {0, 0.01875 / 8}}, true},
      {"BlipLow", BlipLow, {{440, 0.01875 * 7 / 8}, {0, 0.01875 / 8}}, false},
  };
  for (const auto& c : cases) {
    os.sounds.clear();
    c.sound(ui);
    ASSERT_EQ(os.sounds.size(), 1u) << c.name;
    const PlayedSound& s = os.sounds[0];
    ASSERT_EQ(s.tones.size(), c.tones.size()) << c.name;
    for (size_t i = 0; i < c.tones.size(); ++i) {
      EXPECT_DOUBLE_EQ(s.tones[i].hz, c.tones[i].hz) << c.name;
      EXPECT_NEAR(s.tones[i].seconds, c.tones[i].seconds, 1e-9) << c.name;
    }
    EXPECT_EQ(s.cue, c.cue) << c.name;
  }
}

TEST_F(BeepsTest, SoundOffSilencesAllButTheListBeep) {
  settings.SoundOn = 0;
  ErrorBeep(ui);
  BlipHigh(ui);
  BlipLow(ui);
  EXPECT_TRUE(os.sounds.empty());
  ListBeep(ui);
  EXPECT_EQ(os.sounds.size(), 1u);
}

}  // namespace
}  // namespace korva::testing
