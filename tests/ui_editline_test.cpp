/*
 * Tests the one-line field editor by typing scripted keys into a ten-column field on the fake
 * platform. Edit places the cursor, sets the colours, runs EditLine and returns the key that ended
 * it, while the edited text comes back through its argument. Checks after Edit look at the text,
 * that key and where the cursor was left; checks queued with Then look at the screen while the
 * field is open. Insert mode lives in `ui` and carries over from one edit to the next, so a test
 * that depends on it sets it or counts on its starting value, which is insert.
 */
#include "tests/ui_fixture.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva::testing {
namespace {

// The field of these tests: row 10, columns 11-20.
constexpr int kRow = 10, kLeft = 11, kRight = 20;

class EditLineTest : public UiTest {
 protected:
  void SetUp() override { MouseReset(ui); }

  // Edits `text` from field column `at` in black on cyan.
  KeyCode Edit(std::string& text, int at = 1) {
    // EditLine is given only the field's columns; it takes its row and starting place from the
    // cursor and its colours from the current ones, so both are set first. Black on cyan is the
    // 0x30 looked for below.
    Locate(ui, kRow, kLeft + at - 1);
    SetColour(ui, 0, 3);
    KeyCode last = 0;
    EditLine(ui, text, kLeft, kRight, last);
    return last;
  }
  // The cursor's column within the field.
  int CursorInField() const { return os.screen.cursorCol - kLeft + 1; }
  // Always the full ten columns, so blanks that should follow the text are compared as well.
  std::string Field() const { return os.Text(kRow, kLeft, kRight - kLeft + 1); }
};

// The last key of each case ends the edit and must be the one returned. Insert in a full field
// pushes the last character out, so x before abcdefghij loses the j. Backspace depends on the
// mode: from column 5 of abcdef it blanks the d in overwrite but closes the gap in insert.
TEST_F(EditLineTest, KeyTable) {
  using namespace key;
  const struct {
    const char* name;
    bool insert;
    std::string text;
    int at;
    std::vector<KeyCode> keys;  // the last one ends the edit
    std::string result;
    int cursor;  // field column when the last key came
  } cases[] = {
      {"end after a short text", true, "abc", 1, {End, Enter}, "abc", 4},
      {"end on a full field", true, "abcdefghij", 1, {End, Enter}, "abcdefghij", 10},
      {"end on a blank field", true, "", 5, {End, Enter}, "", 1},
      {"home", true, "abc", 3, {Home, Enter}, "abc", 1},
      {"left and right", true, "abc", 3, {Left, Left, Right, Enter}, "abc", 2},
      {"insert pushes the rest right", true, "abcdefghij", 1, {'x', Enter}, "xabcdefghi", 2},
      {"overwrite replaces", false, "abcdef", 2, {'X', 'Y', Enter}, "aXYdef", 4},
      {"backspace in overwrite blanks", false, "abcdef", 5, {Backspace, Enter}, "abc ef", 4},
      {"backspace in insert closes up", true, "abcdef", 5, {Backspace, Enter}, "abcef", 4},
      {"del closes up", true, "abcdef", 2, {Del, Enter}, "acdef", 2},
      {"del in overwrite also closes up", false, "abcdef", 2, {Del, Enter}, "acdef", 2},
      {"leading blanks stay, trailing go",
       true,
       "",
       1,
       {' ', ' ', 'a', 'b', ' ', Enter},
       "  ab",
       6},
      {"esc ends", true, "abc", 1, {'z', Esc}, "zabc", 2},
      {"F10 ends with the text so far", true, "", 1, {'q', F10}, "q", 2},
      {"up ends", true, "abc", 2, {Up}, "abc", 2},
      {"tab ends", true, "abc", 2, {Tab}, "abc", 2},
      {"a control character ends", true, "abc", 2, {1}, "abc", 2},
      {"character 255 ends", true, "abc", 2, {255}, "abc", 2},
      {"a cursor column before the field starts at column 1",
       true,
       "abc",
       -3,
       {'x', Enter},
       "xabc",
       2},
      {"a cursor column past the field starts at its end", true, "abc", 15, {Enter}, "abc", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each case, as the mode would otherwise carry over from the one before.
    ui.InsertMode = c.insert;
    for (KeyCode k : c.keys) os.Key(k);
    std::string text = c.text;
    const KeyCode last = Edit(text, c.at);
    EXPECT_EQ(last, c.keys.back());
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(CursorInField(), c.cursor);
    EXPECT_FALSE(os.screen.cursorVisible);
    EXPECT_TRUE(os.ScriptDone());
  }
}

// A key that would take the cursor out of the field ends the edit just as Enter does. In the first
// case z is still stored in column 10, with blanks filling the gap after abc, and the cursor ends
// up one column past the field.
TEST_F(EditLineTest, LeavingTheFieldEndsTheEdit) {
  using namespace key;
  const struct {
    const char* name;
    int at;
    KeyCode k;
    std::string result;
    int screenCol;  // where the cursor is left
  } cases[] = {
      {"typing into the last column", 10, 'z', "abc      z", kRight + 1},
      {"right on the last column", 10, Right, "abc", kRight},
      {"left on the first column", 1, Left, "abc", kLeft},
      {"backspace on the first column", 1, Backspace, "abc", kLeft - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    os.Key(c.k);
    std::string text = "abc";
    EXPECT_EQ(Edit(text, c.at), c.k);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(os.screen.cursorCol, c.screenCol);
  }
}

// A text longer than the field shows its beginning; it comes back whole
// unless what the field showed was changed, and then as the field holds it.
// One that fits comes back as it was, blanks at its end too, unless changed.
TEST_F(EditLineTest, ATextComesBackAsItWasUnlessChanged) {
  // The cases with x rely on insert mode being on from the start. A change gives up both the
  // hidden tail and the blanks at the end: "9,  " with x in front comes back as "x9,".
  const struct {
    std::string text;
    std::vector<KeyCode> keys;
    std::string result;
  } cases[] = {
      {"abcdefghijKLMNOP", {key::Enter}, "abcdefghijKLMNOP"},
      {"abcdefghijKLMNOP", {key::End, key::Left, key::Tab}, "abcdefghijKLMNOP"},
      {"abcdefghijKLMNOP", {'x', key::Enter}, "xabcdefghi"},
      {"abcdefghijKLMNOP", {key::Del, key::Enter}, "bcdefghij"},
      {"9,  ", {key::Enter}, "9,  "},
      {"9,  ", {key::End, key::Tab}, "9,  "},
      {"9,  ", {'x', key::Enter}, "x9,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (KeyCode k : c.keys) os.Key(k);
    std::string text = c.text;
    Edit(text);
    EXPECT_EQ(text, c.result);
    // The column after the field stays blank, so the part of a long text that does not fit is not
    // drawn over it.
    EXPECT_EQ(os.Text(kRow, kRight + 1, 1), " ");
  }
}

TEST_F(EditLineTest, TheFieldIsShownInTheCurrentColours) {
  // Fills the row with another colour first; otherwise a field drawn one column too wide would not
  // show.
  WriteAt(ui, std::string(80, '#'), kRow, 1, 0x4E);
  os.Then([this] {
      EXPECT_EQ(Field(), "ab        ");
      EXPECT_EQ(os.Attr(kRow, kLeft), 0x30);
      EXPECT_EQ(os.Attr(kRow, kRight), 0x30);
      EXPECT_EQ(os.Attr(kRow, kRight + 1), 0x4E);
      EXPECT_TRUE(os.screen.cursorVisible);
      EXPECT_EQ(os.screen.cursorRow, kRow);
      EXPECT_EQ(os.screen.cursorCol, kLeft);
    })
      .Type("x")
      .Then([this] {
        EXPECT_EQ(Field(), "xab       ");
        EXPECT_EQ(os.Attr(kRow, kLeft), 0x30);
      })
      .Key(key::Enter);
  std::string text = "ab";
  Edit(text);
}

// Starts on the d of abcdef. Backspace takes the c and Del the d, which leaves the cursor on the
// e; after Ins switches to overwrite, Z replaces that e.
TEST_F(EditLineTest, ScreenFollowsTheBuffer) {
  ui.InsertMode = true;
  os.Key(key::Backspace)
      .Then([this] { EXPECT_EQ(Field(), "abdef     "); })
      .Key(key::Del)
      .Then([this] { EXPECT_EQ(Field(), "abef      "); })
      .Key(key::Ins)
      .Key('Z')
      .Then([this] { EXPECT_EQ(Field(), "abZf      "); })
      .Key(key::Enter);
  std::string text = "abcdef";
  Edit(text, 4);
  EXPECT_EQ(text, "abZf");
}

TEST_F(EditLineTest, InsModeIsSharedAndShownByTheCursor) {
  ui.InsertMode = true;
  os.Then([this] { EXPECT_EQ(os.screen.cursorShape, CursorShape::Block); })
      .Key(key::Ins)
      .Then([this] { EXPECT_EQ(os.screen.cursorShape, CursorShape::Underline); })
      .Key(key::Enter);
  std::string text = "abc";
  Edit(text);
  // The switch made inside the field outlives it.
  EXPECT_FALSE(ui.InsertMode);

  // The next field starts in overwrite mode.
  os.Then([this] { EXPECT_EQ(os.screen.cursorShape, CursorShape::Underline); })
      .Key('X')
      .Key(key::Enter);
  text = "abc";
  Edit(text);
  EXPECT_EQ(text, "Xbc");
}

TEST_F(EditLineTest, MouseButtonsActAsEnterAndEsc) {
  const struct {
    std::function<void()> script;
    KeyCode last;
  } cases[] = {
      {[this] { os.Click(kLeftButton, 1, 1); }, key::Enter},
      {[this] { os.Click(kRightButton, 1, 1); }, key::Esc},
      {[this] {
         os.Then([this] {
             // Sets both presses at the same moment, which two queued clicks would not do, as they
             // would come one after the other.
             os.pointer.presses[kLeftButton] = os.pointer.presses[kRightButton] = 1;
           }).MoveTo(1, 1);
       },
       key::Esc},  // both at once: the right button wins
  };
  for (const auto& c : cases) {
    // The script is queued just before its own edit, so each case has only its own input waiting.
    c.script();
    std::string text = "abc";
    EXPECT_EQ(Edit(text), c.last);
    EXPECT_EQ(text, "abc");
  }
}

// The press is already waiting when the edit begins. If it counted, it would act as Enter and the
// text would come back empty instead of as x.
TEST_F(EditLineTest, ClicksMadeBeforeTheEditAreDropped) {
  os.pointer.presses[kLeftButton] = 1;
  os.Key('x').Key(key::Enter);
  std::string text = "";
  Edit(text);
  EXPECT_EQ(text, "x");
}

// Drawing the clock moves the cursor to row 3 and uses other colours, so both must be put back
// before the next key is typed. After 2.5 seconds it shows two whole ones.
TEST_F(EditLineTest, ClockRunsOnRowThreeWhileWaiting) {
  os.After(2.5)
      .Then([this] {
        EXPECT_EQ(os.Text(3, 68, 11), "09:00:02 am");
        EXPECT_EQ(os.screen.cursorRow, kRow);  // the cursor is put back in the field
        EXPECT_EQ(os.screen.cursorCol, kLeft);
      })
      .Key('x')
      .Key(key::Enter);
  std::string text;
  Edit(text);
  EXPECT_EQ(os.Attr(kRow, kLeft), 0x30);  // typed in the field's colours, not the clock's
  EXPECT_EQ(text, "x");
}

// The only column is also the last, so typing q ends the edit at once, with q itself as the
// returned key. Of abc only the a was shown, and inserting q pushes it out. Column 80 is where a
// careless write would run on to the next row.
TEST_F(EditLineTest, AFieldOfOneColumnAtTheScreenEdge) {
  os.Key('q');
  Locate(ui, kRow, 80);
  KeyCode last = 0;
  std::string text = "abc";
  EditLine(ui, text, 80, 80, last);
  EXPECT_EQ(text, "q");
  EXPECT_EQ(last, 'q');
  EXPECT_EQ(os.Text(kRow + 1, 1, 3), "   ");  // nothing spilled over
}

}  // namespace
}  // namespace korva::testing
