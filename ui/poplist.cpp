// The pop-up list selector.
//
// The window's interior is `top` (title row), `top + 1` (separator) and the
// item rows firstRow..lastRow, columns left..right (right = left + W - 1). The
// page shows items topItem..bottomItem; `previous` is the item highlighted by
// the last drawing pass, on screen row `highlightRow`. Moving the highlight
// within the page rewrites only the old and the new highlighted rows; any other
// change of the page rewrites every item row.
#include "ui/poplist.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/quadrant.h"
#include "base/text.h"
#include "ui/beeps.h"
#include "ui/clock.h"
#include "ui/console.h"
#include "ui/delay.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr uint8_t kArrowUp = 30, kArrowDown = 31, kDoubleLine = 205;

// A list wider than this cannot be framed on an 80-column screen.
constexpr int kWidestList = kScreenCols - 2;

struct List {
  Ui& ui;
  const ListItems& items;
  int count = 0, rows = 0, width = 0;
  int top = 0, left = 0, bottom = 0, right = 0, firstRow = 0, lastRow = 0;
  int topItem = 1, bottomItem = 1;
  int previous = 1, highlightRow = 0;
  int drawnTop = 0;  // first item of the page on the screen, 0 before the first pass
  int16_t selected = 1;
  int16_t clockRow = 0;
  int32_t blankAfter = 0;
  double idleStart = 0;
  std::optional<std::pair<int, int>> clickCell{};
  std::optional<ScreenImage> blankImage{};
  int normalAttr = 0, highlightAttr = 0;
};

// The part of an item that is shown: what comes before a character 0 that
// stands after its first character.
std::string_view ShownText(std::string_view item) {
  const size_t nul = item.find('\0', 1);
  return item.substr(0, nul);
}

std::string Padded(std::string_view text, int width) {
  std::string s(text.substr(0, static_cast<size_t>(width)));
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

double Now(const List& l) {
  return l.ui.os.TimeOfDay();
}

void MoveTo(Ui& ui, int row, int col) {
  MouseMoveTo(ui, static_cast<int16_t>((col - 1) * 8), static_cast<int16_t>((row - 1) * 8));
}

void DiscardPresses(Ui& ui) {
  for (;;) {
    int16_t left = 0, right = 0;
    MousePresses(ui, left, right);
    if (left == 0 && right == 0) return;
  }
}

void WriteItem(List& l, int item, int row, int attr) {
  WriteAt(l.ui, Padded(ShownText(l.items.at(static_cast<size_t>(item - 1))), l.width), row, l.left,
          attr);
}

// --- Placement ---------------------------------------------------------

// "row:col": the row of the frame's top line and the first column inside the
// frame; out-of-range values are replaced and the text is written back.
void PlaceAtRowColumn(List& l, std::string& position) {
  position = Trimmed(position);
  size_t colon = position.find(':');
  if (colon == 0) {
    position = "02" + position;
    colon = 2;
  }
  int row = RoundHalfEven(NumericValue(position.substr(0, colon)));
  if (row < 1 || row > 24) row = 2;
  if (colon + 1 == position.size()) position += "00";
  int col = RoundHalfEven(NumericValue(position.substr(colon + 1)));
  if (col < 1 || col > 80) {
    col = RoundHalfEven(40 - l.width / 2.0);
    if (col < 2) col = 2;
  }
  position = "0" + std::to_string(row) + ":0" + std::to_string(col);
  l.top = row + 1;
  l.left = col;
}

void PlaceInQuadrant(List& l, const std::string& position) {
  int q = RoundHalfEven(NumericValue(position));
  if (q < 0 || q > 4) q = 0;
  int16_t quadrant = static_cast<int16_t>(q);
  int centreRow = 12, centreCol = 40;
  QuadrantCentre(quadrant, centreRow, centreCol, l.width, l.rows);
  l.top = RoundHalfEven(centreRow - (l.rows + 2) / 2.0 + 0.5);
  l.left = RoundHalfEven(centreCol - l.width / 2.0 + 0.5);
}

// --- Drawing -----------------------------------------------------------

// Brings the state to a page that can be shown: the page within the list, and
// the highlight on the last item when it ran past it.
void ClampToPage(List& l) {
  if (l.topItem < 1) l.topItem = 1;
  if (l.bottomItem > l.count) l.bottomItem = l.count;
  if (l.bottomItem == l.count && l.selected >= l.count) l.selected = static_cast<int16_t>(l.count);
}

// The screen row of the selected item on the page.
int SelectedRow(const List& l) {
  return l.lastRow - std::clamp(l.bottomItem - l.selected, 0, l.rows - 1);
}

// Draws the page and the highlight as the state has them, and remembers what
// the screen now shows.
void Draw(List& l) {
  // Only the old highlight changes when the page on the screen is still the
  // page to show; after a scroll or a jump every row must be rewritten, or
  // the rows would keep the items of the old page.
  const bool samePage = l.topItem == l.drawnTop;
  if (l.selected != l.previous && l.topItem <= l.previous && l.previous <= l.bottomItem &&
      samePage) {
    WriteItem(l, l.previous, l.highlightRow, l.normalAttr);
  } else {
    for (int i = l.topItem; i <= l.bottomItem; ++i) {
      WriteItem(l, i, l.top + 2 + (i - l.topItem), l.normalAttr);
    }
  }
  l.drawnTop = l.topItem;
  l.highlightRow = SelectedRow(l);
  WriteItem(l, l.selected, l.highlightRow, l.highlightAttr);

  if (l.rows != l.count) {
    const std::string marks{' ', static_cast<char>(kArrowUp),   ' ', static_cast<char>(kDoubleLine),
                            ' ', static_cast<char>(kArrowDown), ' '};
    const int col = RoundHalfEven(l.left + (l.right - l.left) / 2.0 - 3);
    WriteAt(l.ui, marks, l.top + 1, col, l.normalAttr);
    WriteAt(l.ui, marks, l.lastRow + 1, col, l.normalAttr);
  }
}

// Shows the state that a key or a click left: the page, then the pointer on
// the highlight (or where it was clicked), with presses meanwhile dropped.
void Show(List& l) {
  Ui& ui = l.ui;
  ClampToPage(l);
  MouseHide(ui);
  Draw(l);
  const std::pair<int, int> target =
      l.clickCell.value_or(std::pair<int, int>{l.highlightRow, l.left + l.width / 2});
  l.clickCell.reset();
  l.previous = l.selected;
  MoveTo(ui, target.first, target.second);
  DiscardPresses(ui);
  MouseShow(ui);
}

void GoToItem(List& l, int i) {
  l.selected = static_cast<int16_t>(i);
  if (l.topItem > i || i > l.bottomItem) {
    l.previous = i;
    l.topItem = i;
    l.bottomItem = i + l.rows - 1;
    if (l.bottomItem > l.count) {
      l.bottomItem = l.count;
      l.topItem = l.count - l.rows + 1;
    }
  }
  Show(l);
}

// --- Keys --------------------------------------------------------------

void KeyHome(List& l) {
  l.previous = l.selected;
  if (l.selected == 1) {
    ListBeep(l.ui);
    return;
  }
  l.selected = 1;
  l.topItem = 1;
  l.bottomItem = l.rows;
  Show(l);
}

void KeyEnd(List& l) {
  l.previous = l.selected;
  if (l.selected == l.count) {
    ListBeep(l.ui);
    return;
  }
  l.selected = static_cast<int16_t>(l.count);
  l.bottomItem = l.count;
  l.topItem = l.count - l.rows + 1;
  Show(l);
}

void KeyDown(List& l) {
  int s = l.selected + 1;
  if (s > l.count) {
    if (l.rows == l.count) {  // the whole list is visible: wrap to the top
      l.topItem = 1;
      l.previous = l.count;
      l.selected = 1;
      l.bottomItem = l.count;
      Show(l);
    } else {
      l.selected = static_cast<int16_t>(l.count);
      ListBeep(l.ui);
    }
    return;
  }
  l.selected = static_cast<int16_t>(s);
  if (s > l.bottomItem) {
    ++l.topItem;
    ++l.bottomItem;
    l.previous = 0;
  }
  Show(l);
}

void KeyUp(List& l) {
  int s = l.selected - 1;
  if (s < 1) {
    if (l.rows == l.count) {  // the whole list is visible: wrap to the bottom
      l.topItem = 1;
      l.previous = 1;
      l.selected = static_cast<int16_t>(l.count);
      l.bottomItem = l.count;
      Show(l);
    } else {
      l.selected = 1;
      ListBeep(l.ui);
    }
    return;
  }
  l.selected = static_cast<int16_t>(s);
  if (s < l.topItem) {
    --l.topItem;
    --l.bottomItem;
    l.previous = 0;
  }
  Show(l);
}

void KeyPgUp(List& l) {
  l.previous = l.selected;
  const int s = l.selected - l.rows;
  if (s < 1) {
    l.selected = static_cast<int16_t>(l.previous);
    KeyEnd(l);
    return;
  }
  l.selected = static_cast<int16_t>(s);
  l.topItem -= l.rows;
  l.bottomItem -= l.rows;
  if (l.topItem < 1) {
    l.topItem = 1;
    l.bottomItem = l.rows;
  }
  Show(l);
}

void KeyPgDn(List& l) {
  l.previous = l.selected;
  const int s = l.selected + l.rows;
  if (s > l.count && l.bottomItem >= l.count) {
    l.selected = static_cast<int16_t>(l.previous);
    KeyHome(l);
    return;
  }
  l.selected = static_cast<int16_t>(s);
  l.topItem += l.rows;
  l.bottomItem += l.rows;
  if (l.bottomItem > l.count) {
    l.bottomItem = l.count;
    l.topItem = l.count - l.rows + 1;
    l.selected = static_cast<int16_t>(l.count);
    l.previous = l.count;
  }
  Show(l);
}

// Acts on an extended key; false when the list has no use for it.
bool ActOnExtendedKey(List& l, KeyCode k) {
  switch (k) {
    case key::Down:
      KeyDown(l);
      return true;
    case key::Up:
      KeyUp(l);
      return true;
    case key::PgUp:
      KeyPgUp(l);
      return true;
    case key::PgDn:
      KeyPgDn(l);
      return true;
    case key::Home:
      KeyHome(l);
      return true;
    case key::End:
      KeyEnd(l);
      return true;
    default:
      return false;
  }
}

// Moves to the next item, after the selected one and round, whose first
// non-blank character is `typed`.
void LetterSearch(List& l, KeyCode typed) {
  const char wanted = UpperChar(static_cast<char>(typed));
  for (int n = 1; n <= l.count; ++n) {
    const int i = (l.selected - 1 + n) % l.count + 1;
    const std::string_view text = ShownText(l.items.at(static_cast<size_t>(i - 1)));
    const size_t first = text.find_first_not_of(' ');
    if (first != std::string_view::npos && UpperChar(text[first]) == wanted) {
      GoToItem(l, i);
      return;
    }
  }
}

// --- Waiting -----------------------------------------------------------

// Blanks the screen until a key (which is dropped) or a button.
void BlankScreen(List& l) {
  Ui& ui = l.ui;
  MouseHide(ui);
  SaveScreen(ui, *l.blankImage);
  l.idleStart = Now(l);
  SetColour(ui, 0, 0);
  ClearScreen(ui);
  for (;;) {
    if (InKey(ui) != 0) break;
    int16_t left = 0, right = 0;
    MousePresses(ui, left, right);
    if (left > 0 || right > 0) break;
    AwaitUser(ui);
  }
  WaitButtonsUp(ui);
  RestoreScreen(ui, *l.blankImage);
  l.idleStart = Now(l);
  MouseShow(ui);
}

// What the pointer asks for: Enter, Esc, a page key, or 0 for nothing.
KeyCode PointerCommand(List& l) {
  Ui& ui = l.ui;
  int row = 1, col = 1;
  MouseCell(ui, row, col);
  int16_t left = 0, right = 0;

  if (row >= l.firstRow && row <= l.lastRow && col >= l.left && col <= l.right) {
    const int i = l.topItem - l.firstRow + row;
    if (i < l.topItem || i > l.bottomItem) return 0;
    if (i != l.previous) {
      // A first click on another item only moves the highlight there.
      MousePresses(ui, left, right);
      if (right > 0) return key::Esc;
      if (left == 0) return 0;
      l.idleStart = Now(l);
      l.selected = static_cast<int16_t>(i);
      Show(l);
    }
    l.selected = static_cast<int16_t>(l.previous);
    left = right = 0;
    MousePresses(ui, left, right);
    if (right > 0) return key::Esc;
    return left > 0 ? key::Enter : 0;
  }

  MousePresses(ui, left, right);
  if (left == 0 && right == 0) return 0;
  if (col < l.left - 1 || col > l.right + 1) return key::Esc;  // beside the frame
  l.clickCell = {row, col};
  const bool scrolling = l.rows != l.count;
  const uint8_t ch = row >= 1 && row <= kScreenRows ? ScreenChar(ui, row, col) : 0;
  if (scrolling && row == l.firstRow - 1) return ch == kArrowDown ? key::PgDn : key::PgUp;
  if (scrolling && row == l.lastRow + 1) return ch == kArrowUp ? key::PgUp : key::PgDn;
  return key::Esc;
}

KeyCode WaitForCommandKey(List& l) {
  Ui& ui = l.ui;
  for (;;) {
    if (l.clockRow != 0) {
      l.clockRow = static_cast<int16_t>(std::clamp<int>(l.clockRow, 1, kScreenRows));
      ShowClock(ui, l.clockRow);
    }
    if (l.blankAfter > 0) {
      double idle = Now(l) - l.idleStart;
      if (idle < 0) idle += 86400;  // the day turned while the list stood idle
      if (idle >= l.blankAfter) BlankScreen(l);
    }
    if (ui.mouse.MousePresent != 0) {
      if (KeyCode k = PointerCommand(l)) return k;
    }
    if (KeyCode k = InKey(ui)) return k;
    AwaitUser(ui);
  }
}

// Reads and carries out one command; true when it ends the list.
bool ReadCommand(List& l) {
  for (;;) {
    DiscardPresses(l.ui);
    const KeyCode k = WaitForCommandKey(l);
    l.idleStart = Now(l);
    if (k < 0) {
      if (ActOnExtendedKey(l, k)) return false;
      ListBeep(l.ui);
      continue;
    }
    if (k == key::Enter) return true;
    if (k == key::Esc) {
      l.selected = 0;
      return true;
    }
    const int before = l.selected;
    LetterSearch(l, k);
    if (l.selected != before) return false;
    ListBeep(l.ui);
  }
}

void OpenMouse(Ui& ui) {
  MouseReset(ui);
  DelaySeconds(ui, 0.1f);
  if (ui.mouse.MousePresent == 0) return;
  WaitButtonsUp(ui);
  DiscardPresses(ui);
  MouseShow(ui);
  MouseMoveTo(ui, 0, 0);
  MouseHide(ui);
}

// The list's width: its widest item or the title, at most what a frame fits;
// a longer title is cut to it.
void MeasureList(List& l, std::string& title) {
  int width = static_cast<int>(title.size());
  for (int i = 0; i < l.count; ++i) {
    width = std::max(width, static_cast<int>(ShownText(l.items.at(static_cast<size_t>(i))).size()));
  }
  l.width = std::min(width, kWidestList);
  if (static_cast<int>(title.size()) > l.width) title.resize(static_cast<size_t>(l.width));
}

// A list placed partly off the screen moves left and up until its frame fits,
// and one taller than the rows below its top shows fewer rows at a time:
// written past column 80 its cells would go on in the next row.
void KeepOnScreen(List& l) {
  constexpr int kLowestTop = kScreenRows - 3;  // the title, separator, one item, the frame
  l.left = std::clamp(l.left, 2, kScreenCols - l.width);
  l.top = std::clamp(l.top, 2, kLowestTop);
  l.rows = std::min(l.rows, kScreenRows - 2 - l.top);
}

// Where the window goes: at "row:col", or centred in a quadrant (a number).
void PlaceList(List& l, std::string& position) {
  if (position.find(':') != std::string::npos) {
    PlaceAtRowColumn(l, position);
  } else {
    PlaceInQuadrant(l, position);
  }
  KeepOnScreen(l);
  l.bottom = l.top + l.rows + 1;
  l.right = l.left + l.width - 1;
  l.firstRow = l.top + 2;
  l.lastRow = l.bottom;
}

// The frame, the title centred in the list's width, and the separator below it.
bool DrawFrame(List& l, std::string& title, const PopListOptions& o) {
  Ui& ui = l.ui;
  const WindowDrawn drawn = MakeWindow(ui, {.interior = {l.top, l.left, l.bottom, l.right},
                                            .style = FrameStyle::DoubleHorizontal,
                                            .fore = o.fore,
                                            .back = o.back,
                                            .shadow = o.shadow});
  const int t = static_cast<int>(title.size());
  if (t != l.width) {
    std::string centred(static_cast<size_t>(l.width), ' ');
    const int at = RoundHalfEven(l.width / 2.0 - t / 2.0 - 0.5);
    centred.replace(static_cast<size_t>(std::max(at, 0)), static_cast<size_t>(t), title);
    title = centred;
  }
  WriteAt(ui, title, l.top, l.left,
          AttributeOf(o.titleFore.value_or(o.fore), o.titleBack.value_or(o.back)));
  WriteAt(ui, std::string(static_cast<size_t>(l.width), static_cast<char>(kDoubleLine)), l.top + 1,
          l.left, l.normalAttr);
  return drawn.shadow;
}

// The first page, then the wanted item (the first when out of range).
void ShowFirstPage(List& l, int wanted) {
  if (wanted < 1 || wanted > l.count) wanted = 1;
  l.selected = 1;
  l.previous = 1;
  l.topItem = 1;
  l.bottomItem = l.rows;
  Show(l);
  if (wanted != 1) GoToItem(l, wanted);
}

}  // namespace

ListItems::ListItems(std::span<const std::string> texts)
    : ListItems(texts.data(), texts.size(), [](const void* source, size_t item) {
        return std::string_view(static_cast<const std::string*>(source)[item]);
      }) {}

ListChoice PopList(Ui& ui, const ListItems& items, const PopListOptions& options) {
  ListChoice choice{.title = options.title,
                    .rows = static_cast<int16_t>(std::clamp<int>(options.rows, 0, INT16_MAX)),
                    .position = options.position,
                    .shadow = options.shadow,
                    .clockRow = static_cast<int16_t>(options.clockRow)};
  List l{.ui = ui, .items = items, .clockRow = choice.clockRow};
  l.count = static_cast<int>(std::min<size_t>(items.size(), INT16_MAX));
  if (l.count < 1) return choice;  // nothing to choose from
  // A negative time-out (a damaged settings file) never blanks.
  l.blankAfter = std::max<int32_t>(options.blankAfter, 0);
  if (l.blankAfter != 0) l.blankImage.emplace();
  l.idleStart = Now(l);
  if (choice.rows > l.count) choice.rows = static_cast<int16_t>(l.count);
  l.rows = std::max<int>(choice.rows, 1);

  OpenMouse(ui);
  MeasureList(l, choice.title);
  PlaceList(l, choice.position);
  l.normalAttr = AttributeOf(options.fore, options.back);
  l.highlightAttr = AttributeOf(options.back, options.fore);
  choice.shadow = DrawFrame(l, choice.title, options);
  ShowFirstPage(l, options.selected);
  l.idleStart = Now(l);

  bool done = false;
  while (!done) {
    done = ReadCommand(l);
    l.idleStart = Now(l);
  }
  MouseHide(ui);
  choice.item = l.selected;
  choice.clockRow = l.clockRow;
  return choice;
}

}  // namespace korva
