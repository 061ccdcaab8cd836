/*
 * Checks pauses, key and button polling and the mouse calls by means of the fake platform's clock,
 * key queue and press counts. SetUp resets the mouse before each test, so that ui.mouse starts
 * from a known state. Input that comes during a wait is scripted with After, Key and Click, while
 * Pending puts keys and presses in place before the call.
 */
#include "tests/ui_fixture.h"
#include "ui/delay.h"
#include "ui/wait.h"

namespace korva::testing {
namespace {

class WaitTest : public UiTest {
 protected:
  void SetUp() override { MouseReset(ui); }
  void Pending(std::initializer_list<KeyCode> keys, int left = 0, int right = 0) {
    for (KeyCode k : keys) os.keys.push_back(k);
    os.pointer.presses[kLeftButton] = left;
    os.pointer.presses[kRightButton] = right;
  }
};

TEST_F(WaitTest, OutOfRangePausesLastOneSecond) {
  // NaN fails ordered comparisons, so a test such as asked <= 0 would let it through.
  for (float asked : {0.0f, -5.0f, 86400.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // Setting the clock also starts Now at 0 again, so each round can expect 1.0.
    os.SetClock(12, 23, 2026, 3600);
    EXPECT_FALSE(WaitOrEscape(ui, asked));
    EXPECT_NEAR(os.Now(), 1.0, 0.05) << asked;
  }
}

TEST_F(WaitTest, PauseRunsAcrossMidnight) {
  os.SetClock(12, 23, 2026, 86395);
  WaitOrEscape(ui, 10.0f);
  // Five of the ten seconds belong to the old day, so the pause ends 5 s into the next.
  EXPECT_NEAR(os.TimeOfDay(), 5.0, 0.05);
  EXPECT_EQ(os.DateString(), "12-24-2026");
}

TEST_F(WaitTest, OnlyEscOrTheRightButtonCutAPauseShort) {
  const struct {
    const char* what;
    std::function<void()> script;
    bool interrupted;
  } cases[] = {
      {"a letter", [this] { os.After(1).Key('A'); }, false},
      {"the left button", [this] { os.After(1).Click(kLeftButton, 5, 5); }, false},
      {"Esc", [this] { os.After(1).Key(key::Esc); }, true},
      {"the right button", [this] { os.After(1).Click(kRightButton, 5, 5); }, true},
  };
  for (const auto& c : cases) {
    os.SetClock(12, 23, 2026, 3600);
    c.script();
    EXPECT_EQ(WaitOrEscape(ui, 4), c.interrupted) << c.what;
    EXPECT_NEAR(os.Now(), c.interrupted ? 1.0 : 4.0, 0.05) << c.what;
    EXPECT_TRUE(os.keys.empty()) << c.what;  // a key is taken, not left for later
  }
}

TEST_F(WaitTest, PollKeyOrButton) {
  const struct {
    std::vector<KeyCode> keys;
    int left, right;
    // The right button wins over the left one and over a waiting key, which is taken and dropped.
    // An extended key such as Up is taken too, but gives 0.
    int16_t code;
  } cases[] = {
      {{}, 0, 0, 0},          {{'a'}, 0, 0, 'a'},   {{key::Up}, 0, 0, 0},
      {{}, 1, 0, key::Enter}, {{}, 1, 1, key::Esc}, {{'a'}, 0, 2, key::Esc},
  };
  for (const auto& c : cases) {
    os.keys.assign(c.keys.begin(), c.keys.end());
    Pending({}, c.left, c.right);
    EXPECT_EQ(PollKeyOrButton(ui), c.code);
    EXPECT_TRUE(os.keys.empty());
  }
}

// The right button gives F10 here, not the Esc that PollKeyOrButton makes of it.
TEST_F(WaitTest, WaitKeyOrButton) {
  const struct {
    std::function<void()> script;
    KeyCode code;
  } cases[] = {
      {[this] { os.Click(kRightButton, 3, 3); }, key::F10},
      {[this] { os.Click(kLeftButton, 3, 3); }, key::Enter},
      {[this] { os.Key(key::F2); }, key::F2},
      {[this] { os.Press(kLeftButton).Release(kLeftButton); }, key::Enter},
  };
  for (const auto& c : cases) {
    c.script();
    EXPECT_EQ(WaitKeyOrButton(ui), c.code);
    EXPECT_TRUE(os.ScriptDone());
  }
}

TEST_F(WaitTest, WithoutAMouseOutputsStayAsTheyWere) {
  os.mouse = false;
  // SetUp has already found a mouse, so its absence is noticed only after another reset.
  MouseReset(ui);
  EXPECT_EQ(ui.mouse.MousePresent, 0);
  os.pointer.presses[kLeftButton] = 1;
  // Five different values, so that an output overwritten or mixed up with another shows.
  int16_t x = 11, y = 22, left = 33, right = 44, buttons = 55;
  MousePosition(ui, x, y);
  MousePresses(ui, left, right);
  MouseState(ui, buttons, x, y);
  MouseButtonsDown(ui, left, right);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 22);
  EXPECT_EQ(left, 33);
  EXPECT_EQ(right, 44);
  EXPECT_EQ(buttons, 55);
}

// Shows do not count beyond 0, but hides add up, so two hides need two shows before the pointer is
// back.
TEST_F(WaitTest, PointerVisibilityCounter) {
  EXPECT_EQ(ui.mouse.visibility, -1);
  MouseShow(ui);
  MouseShow(ui);
  EXPECT_EQ(ui.mouse.visibility, 0);
  MouseHide(ui);
  MouseHide(ui);
  EXPECT_EQ(ui.mouse.visibility, -2);
  MouseReset(ui);
  EXPECT_EQ(ui.mouse.visibility, -1);
}

TEST_F(WaitTest, DelayRunsAcrossMidnightAndNotForNothing) {
  os.SetClock(12, 23, 2026, 86399);
  DelaySeconds(ui, 2);
  EXPECT_NEAR(os.TimeOfDay(), 1.0, 0.05);
  for (float none : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // The comparison below is exact, because a delay of nothing must not move the clock at all.
    const double before = os.Now();
    DelaySeconds(ui, none);
    EXPECT_EQ(os.Now(), before);
  }
}

}  // namespace
}  // namespace korva::testing
