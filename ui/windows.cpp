// Windows and the message line, drawn straight into the screen's cells.
//
// A window is three kinds of line: the top line (corners, horizontal line and
// an optional "[title]"), the middle line (vertical, blanks, vertical) repeated
// for every interior row, and the bottom line. The frame characters of each
// style are one row of a table.
#include "ui/windows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ui/console.h"

namespace korva {

namespace {

struct FrameLines {
  uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

// By FrameStyle.
constexpr FrameLines kFrameLines[5] = {
    {' ', ' ', ' ', ' ', ' ', ' '},  // no frame
    {218, 196, 191, 179, 192, 217},  // single
    {201, 205, 187, 186, 200, 188},  // double
    {214, 196, 183, 186, 211, 189},  // double vertical, single horizontal
    {213, 205, 184, 179, 212, 190},  // single vertical, double horizontal
};

constexpr int kShadowAttr = 7;

// The screen cell at a linear index, or none off the screen.
Cell* CellAt(Ui& ui, int index) {
  if (index < 0 || index >= kScreenCells) return nullptr;
  return &ui.os.screen.image.cells[index];
}

int IndexOf(int row, int col) {
  return (row - 1) * kScreenCols + (col - 1);
}

std::string Repeat(int count, uint8_t ch) {
  return std::string(static_cast<size_t>(std::max(count, 0)), static_cast<char>(ch));
}

// Draws the frame of the rectangle l..r, t..b; the interior is blanked.
void DrawRectangle(Ui& ui, int t, int l, int b, int r, const FrameLines& f, int attr,
                   const std::string& title) {
  const int w = std::max(r - l + 1, 0);
  std::string top =
      static_cast<char>(f.topLeft) + Repeat(w, f.horizontal) + static_cast<char>(f.topRight);
  const std::string middle =
      static_cast<char>(f.vertical) + Repeat(w, ' ') + static_cast<char>(f.vertical);
  const std::string bottom =
      static_cast<char>(f.bottomLeft) + Repeat(w, f.horizontal) + static_cast<char>(f.bottomRight);

  const int lineLength = w + 2;
  const int t_len = static_cast<int>(title.size());
  if (!title.empty() && t_len <= lineLength - 5) {
    const int p = RoundHalfEven(lineLength / 2.0 - (t_len + 1) / 2.0);
    top.replace(static_cast<size_t>(p - 1), static_cast<size_t>(t_len + 2), "[" + title + "]");
  }

  WriteAt(ui, top, t - 1, l - 1, attr);
  for (int row = t; row <= b; ++row) WriteAt(ui, middle, row, l - 1, attr);
  WriteAt(ui, bottom, b + 1, l - 1, attr);
}

// Greys the cells from..to of one row, keeping their characters.
void Shade(Ui& ui, int row, int from, int to) {
  for (int col = from; col <= to; ++col) {
    if (Cell* cell = CellAt(ui, IndexOf(row, col));
        cell != nullptr && col >= 1 && col <= kScreenCols) {
      cell->attr = kShadowAttr;
    }
  }
}

}  // namespace

int RoundHalfEven(double x) {
  double whole = std::floor(x);
  const double fraction = x - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<int>(std::clamp(whole, -1e9, 1e9));
}

void WriteAt(Ui& ui, const std::string& text, int row, int col, int attr) {
  const int start = IndexOf(row, col);
  const uint8_t a = static_cast<uint8_t>(attr & 0xFF);
  for (size_t i = 0; i < text.size(); ++i) {
    if (Cell* cell = CellAt(ui, start + static_cast<int>(i))) {
      *cell = Cell{static_cast<uint8_t>(text[i]), a};
    }
  }
}

void SaveScreen(Ui& ui, ScreenImage& image) {
  image = ui.os.screen.image;
}

void RestoreScreen(Ui& ui, const ScreenImage& image) {
  ui.os.screen.image = image;
}

WindowDrawn MakeWindow(Ui& ui, const WindowOptions& o) {
  const int attr = AttributeOf(o.fore, o.back);
  WindowDrawn drawn{.style = o.style, .shadow = o.shadow};
  const int style = static_cast<int>(o.style);
  if (style < 0 || style >= static_cast<int>(std::size(kFrameLines))) {
    drawn.style = FrameStyle::None;
  }
  // The frame stands one cell outside the interior; a window asked for
  // partly off the screen is cut to what fits, so that no line of it runs on
  // into the next row.
  const int left = std::max(o.interior.left, 2);
  const int right = std::min(o.interior.right, kScreenCols - 1);
  const int top = std::max(o.interior.top, 2);
  const int bottom = std::min(o.interior.bottom, kScreenRows - 1);
  const FrameLines& frame = kFrameLines[static_cast<size_t>(drawn.style)];

  if (!o.explode) {
    DrawRectangle(ui, top, left, bottom, right, frame, attr, o.title);
  } else {
    // Opens from the centre: each frame is drawn over the one before, three
    // columns and one row further out on each side, until it is the window.
    int l = left + (right - left) / 2, r = right - (right - left) / 2;
    int t = top + (bottom - top) / 2, b = bottom - (bottom - top) / 2;
    for (;;) {
      const int before[4] = {l, r, t, b};
      if (left < l) l = std::max(l - 3, left);
      if (r < right) r = std::min(r + 3, right);
      if (top < t) t -= 1;
      if (b < bottom) b += 1;
      DrawRectangle(ui, t, l, b, r, frame, attr, o.title);
      const bool whole = l == left && r == right && t == top && b == bottom;
      const bool grew = before[0] != l || before[1] != r || before[2] != t || before[3] != b;
      if (whole || !grew) break;  // an inverted rectangle can never grow into the window
    }
  }

  if (o.shadow) {
    const int s = left - 3;
    if (s < 1 || s > kScreenCols) {
      drawn.shadow = false;
    } else {
      for (int row = top; row <= bottom + 1; ++row) Shade(ui, row, s, s + 1);
      Shade(ui, bottom + 2, s, right);
    }
  }
  return drawn;
}

void ShowMessage(Ui& ui, const std::string& text) {
  const bool mono = !ColourInUse(ui);
  const int back = mono ? 0 : 1;
  SetColour(ui, back, back);
  Locate(ui, 25, 1);
  Print(ui, std::string(kScreenCols, ' '));
  if (text.empty()) return;

  // Marker, two blanks, text, two blanks, marker: a longer text is cut so the
  // line stays on row 25 (printing past its end would scroll the screen).
  const std::string shown = text.substr(0, kScreenCols - 6);
  const int t = static_cast<int>(shown.size());
  Locate(ui, 25, std::max(RoundHalfEven(36.5 - t / 2.0), 1));
  SetFore(ui, 31);
  Print(ui, "\x0F  ");
  SetColour(ui, 15, back);
  Print(ui, shown + "  ");
  SetFore(ui, 31);
  Print(ui, "\x0F");
}

void ClearField(Ui& ui, int row, int col, int width) {
  Locate(ui, row, col);
  Print(ui, std::string(static_cast<size_t>(std::max(width, 0)), ' '));
  Locate(ui, row, col);
}

void PrintCentred(Ui& ui, const std::string& text, int row) {
  Locate(ui, row, 40 - static_cast<int>(text.size()) / 2);
  Print(ui, text);
}

}  // namespace korva
