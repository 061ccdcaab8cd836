// The field is a buffer of exactly its width; pos (1 .. width) is the cursor's
// place in it. The keys the field handles change the buffer or pos; any other
// key ends the edit and is handed to the caller.
#include "ui/editline.h"

#include <algorithm>

#include "ui/clock.h"
#include "ui/console.h"
#include "ui/wait.h"

namespace korva {

namespace {

constexpr int kClockRow = 3;

struct Field {
  Ui& ui;
  int row, left, width;
  std::string buffer;
  int pos = 1;

  int Column() const { return left + pos - 1; }
  // Prints the buffer from pos to its end.
  void ReprintFromPos() {
    Locate(ui, row, Column());
    Print(ui, buffer.substr(static_cast<size_t>(pos - 1)));
  }
};

void ShowMode(Ui& ui) {
  SetCursorShape(ui, ui.InsertMode ? CursorShape::Block : CursorShape::Underline);
}

// Waits for a key or a button, keeping the clock up to date meanwhile.
KeyCode WaitForKey(Field& f, int fore, int back) {
  Ui& ui = f.ui;
  for (;;) {
    ShowClock(ui, kClockRow);
    Locate(ui, f.row, f.Column());
    SetColour(ui, fore, back);
    const KeyCode k = InKey(ui);
    int16_t left = 0, right = 0;
    MousePresses(ui, left, right);
    if (right > 0) return key::Esc;
    if (left > 0) return key::Enter;
    if (k != 0) return k;
    AwaitUser(ui);
  }
}

void EraseBefore(Field& f) {
  Ui& ui = f.ui;
  const size_t at = static_cast<size_t>(f.pos - 1);
  --f.pos;
  Locate(ui, f.row, f.Column());
  ShowCursor(ui, false);
  if (f.pos < 1) return;
  if (ui.InsertMode) {
    f.buffer.erase(at - 1, 1);
    f.buffer += ' ';
  } else {
    f.buffer[at - 1] = ' ';
  }
  f.ReprintFromPos();
}

void EraseAt(Field& f) {
  f.buffer.erase(static_cast<size_t>(f.pos - 1), 1);
  f.buffer += ' ';
  ShowCursor(f.ui, false);
  f.ReprintFromPos();
}

// After the last character that is not a blank, or on the field's last place.
void GoToEnd(Field& f) {
  const size_t last = f.buffer.find_last_not_of(' ');
  f.pos = std::min(last == std::string::npos ? 1 : static_cast<int>(last) + 2, f.width);
}

void ToggleInsert(Field& f) {
  f.ui.InsertMode = !f.ui.InsertMode;
  ShowMode(f.ui);
}

struct EditKey {
  KeyCode key;
  void (*act)(Field&);
};

// The keys that edit the field or move in it; one that moves pos past either
// end of the field ends the edit.
constexpr EditKey kEditKeys[] = {
    {key::Backspace, EraseBefore},
    {key::Left, [](Field& f) { --f.pos; }},
    {key::Right, [](Field& f) { ++f.pos; }},
    {key::Home, [](Field& f) { f.pos = 1; }},
    {key::End, GoToEnd},
    {key::Ins, ToggleInsert},
    {key::Del, EraseAt},
};

// A character typed at pos: put in before what is there, the field's last
// character being lost, or put over it.
void Type(Field& f, char c) {
  Ui& ui = f.ui;
  const size_t at = static_cast<size_t>(f.pos - 1);
  ShowCursor(ui, false);
  if (ui.InsertMode) {
    f.buffer.insert(at, 1, c);
    f.buffer.pop_back();
    f.ReprintFromPos();
  } else {
    f.buffer[at] = c;
    Print(ui, std::string(1, c));
  }
  ++f.pos;
}

// Carries out one key; false when the key ends the edit.
bool ActOnKey(Field& f, KeyCode k) {
  for (const EditKey& e : kEditKeys) {
    if (e.key == k) {
      e.act(f);
      return true;
    }
  }
  if (k < 32 || k > 254) return false;  // Enter, Esc, Tab, the other control keys, 255, F-keys ...
  Type(f, static_cast<char>(k));
  return true;
}

}  // namespace

void EditLine(Ui& ui, std::string& text, int left, int right, KeyCode& lastKey) {
  left = std::clamp(left, 1, kScreenCols);
  right = std::clamp(right, left, kScreenCols);
  Field f{.ui = ui,
          .row = ui.os.screen.cursorRow,
          .left = left,
          .width = right - left + 1,
          .buffer = text};
  f.buffer.resize(static_cast<size_t>(f.width), ' ');
  f.pos = std::clamp(ui.os.screen.cursorCol - left + 1, 1, f.width);

  Locate(ui, f.row, left);
  Print(ui, f.buffer);
  int16_t l = 0, r = 0;
  MousePresses(ui, l, r);
  ShowMode(ui);

  for (;;) {
    Locate(ui, f.row, f.Column());
    ShowCursor(ui, true);
    const uint8_t attr = ScreenAttr(ui, f.row, f.Column());
    lastKey = WaitForKey(f, attr % 16, attr / 16);
    if (!ActOnKey(f, lastKey)) break;
    if (f.pos < 1 || f.pos > f.width) break;
  }

  ShowCursor(ui, false);
  // What the field showed, left as it was, comes back as it was: a text
  // longer than the field whole (the field cuts only what it shows), and one
  // that fits with the blanks at its end.
  std::string shown = text.substr(0, f.buffer.size());
  shown.resize(f.buffer.size(), ' ');
  if (f.buffer == shown) return;
  const size_t end = f.buffer.find_last_not_of(' ');
  text = end == std::string::npos ? std::string() : f.buffer.substr(0, end + 1);
}

void EditUntilEnter(Ui& ui, std::string& text, int row, int left, int right) {
  KeyCode lastKey = 0;
  Locate(ui, row, left);
  for (;;) {
    EditLine(ui, text, left, right, lastKey);
    if (lastKey == key::Enter) return;
    if (lastKey == key::Esc) {
      text.clear();
      Locate(ui, row, left);
    }
  }
}

}  // namespace korva
