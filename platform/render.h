// How the screen model looks on a terminal, without the terminal itself: the
// colours and attributes of an attribute byte, and which cells changed since
// the image last shown.
//
// The PC numbers its colours black, blue, green, cyan, red, magenta, brown,
// grey; ANSI terminals black, red, green, yellow, blue, magenta, cyan, white.
// Codes 8-15 are the bright forms in both. A terminal with only 8 colours shows
// a bright foreground as bold; one without colours shows the monochrome
// adapter's attributes (reverse for a light background, underline for blue).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace korva {

enum class ColourDepth { None, Eight, Sixteen };

// The terminal colour (0-15) of a PC colour (0-15).
int AnsiColour(int pcColour);

struct CellLook {
  int fore = 7;  // terminal colours
  int back = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool hidden = false;  // black on black without colours: shows as a blank
  bool operator==(const CellLook&) const = default;
};

CellLook LookOf(uint8_t attr, ColourDepth depth);

// Colour pairs this renderer defines: with 16 colours, pair 1 + back * 16 +
// fore; with 8, back * 8 + fore, but pair 0 (the terminal's own default,
// assumed grey on black) stands for grey on black and pair 7 for black on
// black, so that 64 pairs are enough.
int PairCount(ColourDepth depth);
int PairOf(int fore, int back, ColourDepth depth);

// A run of changed cells in one row, rows and columns from 1.
struct Span {
  int row;
  int col;
  int length;
  bool operator==(const Span&) const = default;
};

// The runs of cells that differ between two images, row by row.
std::vector<Span> ChangedSpans(const ScreenImage& shown, const ScreenImage& now);

// The lines of the notice shown on a terminal smaller than 80 x 25, its
// words wrapped to `cols` columns (a word wider than that is cut), at most
// `rows` lines.
std::vector<std::string> EnlargeNotice(int cols, int rows);

}  // namespace korva
