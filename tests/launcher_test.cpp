// The launcher on the fake platform: the reveal effects cell by cell with their
// tick pauses, the opening sequence timed on the virtual clock, skipping, the
// hand-over to kv63 and back, and the missing-file messages.
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <set>

#include "base/screenfile.h"
#include "launcher/reveal.h"
#include "tests/fake_platform.h"
#include "tests/test_dir.h"

namespace korva {
namespace {

using testing::FakePlatform;

constexpr double kTick = 1 / 18.2;

// A screen whose every cell differs from a blank one and from its neighbours.
ScreenImage Numbered(uint8_t salt) {
  ScreenImage image;
  for (int i = 0; i < kScreenCells; ++i) {
    image.cells[i] = Cell{static_cast<uint8_t>(i % 251 + 1), static_cast<uint8_t>(salt + i / 251)};
  }
  return image;
}

std::string FileBytes(const ScreenImage& image) {
  std::string bytes;
  for (const Cell& c : image.cells) {
    bytes += static_cast<char>(c.ch);
    bytes += static_cast<char>(c.attr);
  }
  return bytes;
}

// The cells an effect painted before each of its pauses, in the order of the pauses.
struct PauseRecorder {
  FakePlatform& os;
  const ScreenImage& image;
  std::vector<std::set<int>> groups;
  std::set<int> seen;

  PauseRecorder(FakePlatform& os, const ScreenImage& image) : os(os), image(image) {
    os.onSleep = [this] { Note(); };
  }
  void Note() {
    std::set<int> fresh;
    for (int i = 0; i < kScreenCells; ++i) {
      if (os.screen.image.cells[i] == image.cells[i] && !seen.contains(i)) fresh.insert(i);
    }
    if (fresh.empty()) return;
    seen.insert(fresh.begin(), fresh.end());
    groups.push_back(fresh);
  }
};

std::set<int> Columns(std::initializer_list<int> cols) {
  std::set<int> cells;
  for (int col : cols)
    for (int row = 0; row < kScreenRows; ++row) cells.insert(row * kScreenCols + col);
  return cells;
}

struct Reveals : ::testing::Test {
  FakePlatform os;
  TickClock clock;
  ScreenImage image = Numbered(1);
  PauseRecorder pauses{os, image};

  Reveals() {
    os.screen.image.cells.fill(Cell{0, 0});
    StartTicks(os, clock);
  }
};

TEST_F(Reveals, CurtainOpensColumnPairsFromTheCentreInTwentySevenTicks) {
  const uint32_t start = os.Ticks();
  CurtainReveal(os, clock, image);
  EXPECT_EQ(os.Ticks() - start, 27u);
  // Steps 1, 4, 7, ... run on into the next step without a pause.
  std::vector<std::set<int>> expected;
  std::set<int> group;
  for (int s = 0; s <= 40; ++s) {
    std::set<int> step = s == 0    ? Columns({40})
                         : s == 40 ? Columns({0})
                                   : Columns({40 + s, 40 - s});
    group.insert(step.begin(), step.end());
    if (s % 3 != 1) {
      expected.push_back(group);
      group.clear();
    }
  }
  // Step 40 ends the effect with no pause after it.
  EXPECT_EQ(pauses.groups, expected);
  EXPECT_EQ(group, Columns({0}));
  EXPECT_EQ(os.screen.image, image);  // every cell, the bottom-left one included
}

TEST_F(Reveals, SpiralPaintsOneRingPerTick) {
  const uint32_t start = os.Ticks();
  SpiralReveal(os, clock, image);
  EXPECT_EQ(os.Ticks() - start, 13u);
  ASSERT_EQ(pauses.groups.size(), 13u);
  for (int k = 0; k < 13; ++k) {
    std::set<int> ring;
    for (int row = k; row <= 24 - k; ++row)
      for (int col = k; col <= 79 - k; ++col)
        if (row == k || row == 24 - k || col == k || col == 79 - k) ring.insert(row * 80 + col);
    EXPECT_EQ(pauses.groups[k], ring) << "ring " << k;
  }
  EXPECT_EQ(os.screen.image, image);
}

TEST_F(Reveals, SweepPaintsInReadingOrderInFiveBursts) {
  const uint32_t start = os.Ticks();
  SweepReveal(os, clock, image);
  EXPECT_EQ(os.Ticks() - start, 5u);
  const int ends[] = {239, 718, 1197, 1676, 1999};
  ASSERT_EQ(pauses.groups.size(), 5u);
  int first = 0;
  for (int b = 0; b < 5; ++b) {
    EXPECT_EQ(*pauses.groups[b].begin(), first);
    EXPECT_EQ(*pauses.groups[b].rbegin(), ends[b]);
    EXPECT_EQ(static_cast<int>(pauses.groups[b].size()), ends[b] - first + 1);
    first = ends[b] + 1;
  }
}

TEST_F(Reveals, ABlankImageLeavesABlankScreenWhateverTheEffect) {
  ScreenImage blank;
  blank.cells.fill(Cell{0, 7});
  for (auto effect : {CurtainReveal, SpiralReveal, SweepReveal}) {
    os.screen.image = image;
    effect(os, clock, blank);
    EXPECT_EQ(os.screen.image, blank);
  }
}

TEST(WaitTicks, ATickBetweenTwoPausesCountsInTheNext) {
  FakePlatform os;
  TickClock clock;
  StartTicks(os, clock);
  os.Sleep(3.5 * kTick);  // the program is busy for three and a half ticks
  const double before = os.Now();
  WaitTicks(os, clock, 1);
  EXPECT_EQ(os.Now(), before);  // the tick already seen ends the pause at once
  WaitTicks(os, clock, 2);
  EXPECT_EQ(os.Ticks(), 5u);
}

// --- The launcher as a whole -----------------------------------------------

enum class End { Replaced, Exited };

struct LauncherBench {
  testing::TempDir tmp;
  FakePlatform os;
  std::unique_ptr<Launcher> k;
  testing::ProgramReplaced replaced{"", 0};
  testing::ProgramExited exited{0, {}};
  double endedAt = -1;
  const ScreenImage title1 = Numbered(1), title2 = Numbered(20), closing = Numbered(40);

  LauncherBench() {
    os.workDir = tmp.path();
    os.existingPrograms = {"/korva/bin/kv63"};
    WriteImages();
  }
  void WriteImages() {
    tmp.Write("KORVA1.BIN", FileBytes(title1));
    tmp.Write("KORVA2.BIN", FileBytes(title2));
    tmp.Write("KORVA3.BIN", FileBytes(closing));
  }
  End Run(std::vector<std::string> args, int flag = 0) {
    os.args = std::move(args);
    os.launchFlag = flag;
    k = std::make_unique<Launcher>(os);
    try {
      RunLauncher(*k);
    } catch (const testing::ProgramReplaced& r) {
      replaced = r;
      endedAt = os.Now();
      return End::Replaced;
    } catch (const testing::ProgramExited& e) {
      exited = e;
      endedAt = os.Now();
      return End::Exited;
    }
    ADD_FAILURE() << "the launcher returned";
    return End::Exited;
  }
};

struct LauncherRun : ::testing::Test, LauncherBench {
  using LauncherBench::Run;
};

// Ticks of the opening sequence: two curtains and the pause, then the spiral
// of the hand-over; the timed show adds its waits and its effects.
constexpr double kFastTicks = 27 + 27 + 27 + 13;
constexpr double kShowTicks = 13 + 5 + 5 + 5 + 13 + 13 + 5;
constexpr double kShowSeconds = 4 + 0.1 + 1 + 3 + 3;
// The counter is read a few times per tick, so a pause ends a little after its tick.
constexpr double kPollSlack = 0.3 * kTick;
// A tick that passes during a timed wait ends the next effect's first pause at
// once, and the part of a tick already gone when the wait ends is not waited
// again: each of the five timed waits saves between one and two ticks.
constexpr double kFullShow = (kFastTicks + kShowTicks) * kTick + kShowSeconds;
constexpr double kFullShowLeast = kFullShow - 10 * kTick;
constexpr double kFullShowMost = kFullShow - 5 * kTick + kPollSlack;
// A wait skipped at 6 s, then the hand-over's spiral, its first pause carried.
constexpr double kSkippedLeast = 6 + 11 * kTick;
constexpr double kSkippedMost = 6 + 12 * kTick + kPollSlack;

TEST_F(LauncherRun, FastShowsTheCurtainsAndHandsOverWithTheWordsAndTheFlag) {
  ASSERT_EQ(Run({"/fast", "FRIENDS", "/B"}), End::Replaced);
  EXPECT_EQ(replaced.path, "/korva/bin/kv63");
  EXPECT_EQ(replaced.flag, -1);
  EXPECT_EQ(os.launchFlag, -1);
  EXPECT_EQ(os.args, (std::vector<std::string>{"/fast", "FRIENDS", "/B"}));  // unchanged for kv63
  EXPECT_NEAR(endedAt, kFastTicks * kTick, kPollSlack);
  // The screen ends blank, with the saved colours' blank at the top left.
  EXPECT_EQ(os.screen.image.at(1, 1), (Cell{' ', 7}));
  EXPECT_EQ(os.screen.image.at(25, 80), (Cell{0, 7}));
}

TEST_F(LauncherRun, TheWholeOpeningSequenceTakesItsTicksAndSeconds) {
  bool title2Shown = false;
  os.onSleep = [&] { title2Shown |= os.screen.image == title2; };
  ASSERT_EQ(Run({"FRIENDS"}), End::Replaced);
  EXPECT_TRUE(title2Shown);
  EXPECT_GE(endedAt, kFullShowLeast);
  EXPECT_LE(endedAt, kFullShowMost);
}

TEST_F(LauncherRun, FastIsASwitchWordAndNotPartOfAPath) {
  for (auto [word, fast] : std::vector<std::pair<std::string, bool>>{
           {"/FAST", true}, {"/B/fast", true}, {"/home/fast", false}, {"FAST", false}}) {
    SCOPED_TRACE(word);
    Run({word});
    EXPECT_EQ(k->fast, fast);
  }
}

TEST_F(LauncherRun, AKeyDuringTheCurtainsSkipsTheTimedShow) {
  os.After(1).Key('x');
  ASSERT_EQ(Run({}), End::Replaced);
  EXPECT_NEAR(endedAt, kFastTicks * kTick, kPollSlack);
  EXPECT_TRUE(os.keys.empty());
}

TEST(LauncherSkip, EscOrAClickSkipsAWaitButOtherKeysDoNot) {
  struct Case {
    const char* what;
    std::function<void(FakePlatform&)> script;
    bool mouse;
    bool skips;
  };
  const Case cases[] = {
      {"Esc", [](FakePlatform& f) { f.After(6).Key(key::Esc); }, true, true},
      {"left click",
       [](FakePlatform& f) {
         f.After(6).MoveTo(5, 5).After(0).Press(kLeftButton).After(0).Release(kLeftButton);
       },
       true, true},
      {"right click",
       [](FakePlatform& f) {
         f.After(6).MoveTo(5, 5).After(0).Press(kRightButton).After(0).Release(kRightButton);
       },
       true, true},
      {"a letter", [](FakePlatform& f) { f.After(6).Key('q'); }, true, false},
      {"Enter", [](FakePlatform& f) { f.After(6).Key(key::Enter); }, true, false},
      // Keys typed in a burst are all read at the wait's next look.
      {"Esc behind eight letters",
       [](FakePlatform& f) {
         f.After(6).Burst({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', key::Esc});
       },
       true, true},
      {"twenty letters and Alt keys",
       [](FakePlatform& f) {
         std::vector<KeyCode> burst(20, 'x');
         burst.insert(burst.begin() + 5, {-30, -16});  // Alt+A, Alt+Q
         f.After(6).Burst(burst);
       },
       true, false},
      {"a click without a mouse",
       [](FakePlatform& f) {
         f.After(6).MoveTo(5, 5).After(0).Press(kLeftButton).After(0).Release(kLeftButton);
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherBench b;
    b.os.mouse = c.mouse;
    c.script(b.os);
    ASSERT_EQ(b.Run({}), End::Replaced);
    EXPECT_GE(b.endedAt, c.skips ? kSkippedLeast : kFullShowLeast);
    EXPECT_LE(b.endedAt, c.skips ? kSkippedMost : kFullShowMost);
    EXPECT_TRUE(b.os.ScriptDone());
  }
}

// On a terminal too small for the screen the title screens wait for it to
// grow, instead of playing unseen; Esc meanwhile goes to kv63 without them.
TEST_F(LauncherRun, ATerminalTooSmallAtTheStartHoldsTheTitleScreens) {
  os.screenHidden = true;
  os.After(2).Key('x').After(1).TerminalSize(25, 80);  // the letter is not seen
  ASSERT_EQ(Run({}), End::Replaced);
  // The whole show from the moment the terminal was large enough; a tick
  // passed meanwhile shortens the first pause.
  EXPECT_GE(endedAt, 3 + kFullShowLeast - kTick);
  EXPECT_LE(endedAt, 3 + kFullShowMost);
}

TEST_F(LauncherRun, EscOnATerminalTooSmallSkipsTheTitleScreens) {
  os.screenHidden = true;
  bool titleShown = false;
  os.onSleep = [&] { titleShown |= os.screen.image.at(1, 1) == title1.at(1, 1); };
  os.After(2).Key(key::Esc);
  ASSERT_EQ(Run({}), End::Replaced);
  EXPECT_FALSE(titleShown);
  EXPECT_NEAR(endedAt, 2 + 12 * kTick, kTick);  // the hand-over's spiral only
}

TEST_F(LauncherRun, AMissingOrWronglySizedImageStopsBeforeKv63) {
  const std::string good = FileBytes(title1);
  struct Case {
    const char* file;
    std::optional<std::string> bytes;  // none: missing
  };
  const Case cases[] = {{"KORVA1.BIN", std::nullopt},
                        {"KORVA2.BIN", good.substr(1)},
                        {"KORVA3.BIN", good + "x"},
                        {"KORVA3.BIN", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteImages();
    std::filesystem::remove(tmp / c.file);
    if (c.bytes) tmp.Write(c.file, *c.bytes);
    os.execAttempts.clear();
    ASSERT_EQ(Run({"/FAST"}), End::Exited);
    EXPECT_EQ(exited.status, 1);
    EXPECT_EQ(exited.lines, (std::vector<std::string>{"One or more KORVAn.BIN files not found."}));
    EXPECT_TRUE(os.execAttempts.empty());
  }
}

TEST_F(LauncherRun, Kv63IsLookedForBesideTheLauncherThenAlongPathButNotHere) {
  os.existingPrograms.clear();
  os.env["PATH"] = "/usr/bin:/opt/k";
  ASSERT_EQ(Run({"/FAST"}), End::Exited);
  EXPECT_EQ(exited.status, 1);
  EXPECT_EQ(exited.lines, (std::vector<std::string>{"Can't find KV63.EXE"}));
  std::vector<std::string> tried;
  for (const auto& a : os.execAttempts) tried.push_back(a.path);
  EXPECT_EQ(tried, (std::vector<std::string>{"/korva/bin/kv63", "/usr/bin/kv63", "/opt/k/kv63"}));

  os.existingPrograms = {"/opt/k/kv63"};
  ASSERT_EQ(Run({"/FAST"}), End::Replaced);
  EXPECT_EQ(replaced.path, "/opt/k/kv63");
}

TEST_F(LauncherRun, ImagesAreFoundHereFirstThenAlongPath) {
  const std::string other = tmp / "share";
  std::filesystem::create_directories(other);
  os.env["PATH"] = other;
  for (const char* name : {"KORVA1.BIN", "KORVA2.BIN", "KORVA3.BIN"})
    std::filesystem::rename(tmp / name, other + "/" + name);
  tmp.Write("KORVA2.BIN", FileBytes(closing));  // here wins over PATH
  ASSERT_EQ(Run({"/FAST"}), End::Replaced);
  EXPECT_EQ(k->Title1, title1);
  EXPECT_EQ(k->Title2, closing);
}

TEST_F(LauncherRun, FromKv63OnlyTheClosingScreenShowsThenTheSavedColours) {
  os.screen.image.at(1, 1).attr = 0x1E;  // the user's colours: yellow on blue
  bool closingShown = false;
  os.onSleep = [&] { closingShown |= os.screen.image == closing; };
  ASSERT_EQ(Run({"FRIENDS"}, 99), End::Exited);
  EXPECT_EQ(exited.status, 0);
  EXPECT_TRUE(exited.lines.empty());
  EXPECT_TRUE(closingShown);
  EXPECT_TRUE(os.execAttempts.empty());
  EXPECT_NEAR(endedAt, (13 + 36) * kTick, kPollSlack);
  for (const Cell& c : os.screen.image.cells) ASSERT_EQ(c, (Cell{' ', 0x1E}));
}

TEST_F(LauncherRun, WithoutAClosingImageTheLauncherJustEnds) {
  std::filesystem::remove(tmp / "KORVA3.BIN");
  ASSERT_EQ(Run({}, 99), End::Exited);
  EXPECT_EQ(exited.status, 0);
  EXPECT_EQ(endedAt, 0);
}

TEST(WaitOrSkip, RunsItsLengthAcrossMidnight) {
  FakePlatform os;
  os.SetClock(12, 31, 2026, 86399.0);
  Launcher k(os);
  EXPECT_FALSE(WaitOrSkip(k, 3));
  EXPECT_NEAR(os.Now(), 3, 0.1);
}

}  // namespace
}  // namespace korva
