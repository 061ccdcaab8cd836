// The thirteen colour roles every screen draws with, and the choice between the
// colour and the monochrome set.
#pragma once

#include <cstdint>

#include "base/settings.h"

namespace korva {

struct Palette {
  int16_t WindowFore, WindowBack, DataFore, DirFore, MenuFore, MenuBack, TitleBack;
  int16_t AlertBack, PromptBack, BoxBack, InputFore, InputBack, RingFore;
  bool colour;  // the colour set is in use
};

extern const Palette kColourPalette;
extern const Palette kMonochromePalette;

// Sets every role from the monochrome set when there is no colour display or the
// user turned colour off, and from the colour set otherwise.
void ChoosePalette(Palette& palette, bool colourDisplay, const Settings& settings);

}  // namespace korva
