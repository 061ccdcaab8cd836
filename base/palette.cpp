#include "base/palette.h"

namespace korva {

// clang-format off
//                                  Window   Data Dir  Menu     Title Alert Prompt Box  Input   Ring
const Palette kColourPalette     = {15, 1,   12,  7,   1, 7,    3,    3,    6,     140, 0, 3,   30, true};
const Palette kMonochromePalette = {0,  7,   0,   7,   0, 7,    7,    0,    7,     128, 15, 0,  16, false};
// clang-format on

void ChoosePalette(Palette& palette, bool colourDisplay, const Settings& settings) {
  palette = (!colourDisplay || settings.ColourOff != 0) ? kMonochromePalette : kColourPalette;
}

}  // namespace korva
