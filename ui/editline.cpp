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

// Carries out one key; false when the key ends the edit.
bool ActOnKey(Field& f, KeyCode k) {
  Ui& ui = f.ui;
  std::string& b = f.buffer;
  const size_t at = static_cast<size_t>(f.pos - 1);
  switch (k) {
    case key::Backspace:
      --f.pos;
      Locate(ui, f.row, f.Column());
      ShowCursor(ui, false);
      if (f.pos >= 1) {
        if (ui.InsertMode) {
          b.erase(at - 1, 1);
          b += ' ';
        } else {
          b[at - 1] = ' ';
        }
        f.ReprintFromPos();
      }
      return true;
    case key::Left:
      --f.pos;
      return true;
    case key::Right:
      ++f.pos;
      return true;
    case key::Home:
      f.pos = 1;
      return true;
    case key::End: {
      const size_t last = b.find_last_not_of(' ');
      f.pos = std::min(last == std::string::npos ? 1 : static_cast<int>(last) + 2, f.width);
      return true;
    }
    case key::Ins:
      ui.InsertMode = !ui.InsertMode;
      ShowMode(ui);
      return true;
    case key::Del:
      b.erase(at, 1);
      b += ' ';
      ShowCursor(ui, false);
      f.ReprintFromPos();
      return true;
    default:
      break;
  }
  if (k < 32 || k > 254) return false;  // Enter, Esc, Tab, the other control keys, 255, F-keys ...
  ShowCursor(ui, false);
  const char c = static_cast<char>(k);
  if (ui.InsertMode) {
    b.insert(at, 1, c);
    b.pop_back();  // the last character of the field is lost
    f.ReprintFromPos();
  } else {
    b[at] = c;
    Print(ui, std::string(1, c));
  }
  ++f.pos;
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
  // A text longer than the field comes back whole when what the field showed
  // of it was not changed: the field cuts only what it shows.
  if (text.size() > f.buffer.size() && text.compare(0, f.buffer.size(), f.buffer) == 0) return;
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
