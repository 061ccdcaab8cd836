/*
 * Pure calculations that turn screen attributes and images into what a terminal can show, keeping
 * no state between calls. LookOf splits an attribute byte into terminal colours and flags, and
 * PairOf numbers such a fore and back within the range PairCount gives. ChangedSpans compares two
 * images so that only differing cells need redrawing.
 */
#include "platform/render.h"

namespace korva {

namespace {

// Swaps bits 0 and 2, so the table is its own inverse: 3 gives 6 and 6 gives 3.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

int AnsiColour(int pc) {
  return kPcToAnsi[pc & 7] | (pc & 8);
}

CellLook LookOf(uint8_t attr, ColourDepth depth) {
  const int fore = attr & 15;
  const int back = (attr >> 4) & 7;
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  switch (depth) {
    case ColourDepth::Sixteen:
      // For 0x1E, fore 14 becomes 11 and back 1 becomes 4.
      look.fore = AnsiColour(fore);
      look.back = AnsiColour(back);
      break;
    case ColourDepth::Eight:
      look.fore = AnsiColour(fore & 7);
      look.back = AnsiColour(back);
      look.bold = (fore & 8) != 0;
      break;
    case ColourDepth::None:
      look.bold = (fore & 8) != 0;
      look.reverse = back != 0;
      look.underline = back == 0 && (fore & 7) == 1;
      // Tested only on a black background, so 0x70 stays visible as reverse.
      look.hidden = back == 0 && (fore & 7) == 0;
      break;
  }
  return look;
}

int PairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen:
      // Pair 0 is left out of the formula, so the highest is 1 + 7 * 16 + 15 = 128.
      return 1 + 8 * 16;
    case ColourDepth::Eight:
      return 64;
    case ColourDepth::None:
      break;
  }
  return 0;
}

int PairOf(int fore, int back, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen:
      return 1 + (back & 7) * 16 + (fore & 15);
    case ColourDepth::Eight: {
      const int pair = (back & 7) * 8 + (fore & 7);
      // Exchanging 0 and 7 keeps the numbering one to one.
      if (pair == 7) return 0;
      if (pair == 0) return 7;
      return pair;
    }
    case ColourDepth::None:
      break;
  }
  return 0;
}

std::vector<Span> ChangedSpans(const ScreenImage& shown, const ScreenImage& now) {
  std::vector<Span> spans;
  for (int row = 1; row <= kScreenRows; ++row) {
    int col = 1;
    while (col <= kScreenCols) {
      if (shown.at(row, col) == now.at(row, col)) {
        ++col;
        continue;
      }
      const int start = col;
      while (col <= kScreenCols && !(shown.at(row, col) == now.at(row, col))) ++col;
      // If columns 5 to 7 differ, col stops at 8 and the length is 3.
      spans.push_back({row, start, col - start});
    }
  }
  return spans;
}

namespace {

// Appends `text` to `lines`, its words wrapped to `width` columns.
void WrapInto(const std::string& text, size_t width, std::vector<std::string>& lines) {
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    // Needs a width of at least 1: at 0 the word would never shrink.
    while (word.size() > width) {  // longer than a line: cut into pieces
      if (!line.empty()) lines.push_back(line);
      line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    // Consecutive blanks give empty words.
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
}

}  // namespace

std::vector<std::string> EnlargeNotice(int cols, int rows) {
  std::vector<std::string> lines;
  if (cols < 1 || rows < 1) return lines;
  const size_t width = static_cast<size_t>(cols);
  WrapInto("Please enlarge the terminal to 80 x 25", width, lines);
  WrapInto("(now " + std::to_string(cols) + " x " + std::to_string(rows) + ")", width, lines);
  // Lines are cut from the end, so the current size goes first.
  if (lines.size() > static_cast<size_t>(rows)) lines.resize(static_cast<size_t>(rows));
  return lines;
}

}  // namespace korva
