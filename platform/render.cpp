#include "platform/render.h"

namespace korva {

namespace {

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
      look.hidden = back == 0 && (fore & 7) == 0;
      break;
  }
  return look;
}

int PairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen:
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
      spans.push_back({row, start, col - start});
    }
  }
  return spans;
}

}  // namespace korva
