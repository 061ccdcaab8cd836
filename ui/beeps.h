// The program's sounds.
#pragma once

#include "ui/ui.h"

namespace korva {

// 1000 Hz for one tick, 1500 Hz for two, 500 Hz for one (a tick is 1/18.2 s).
void ErrorBeep(Ui& ui);
// A short high note (1760 Hz) that opens many screens.
void BlipHigh(Ui& ui);
// The same note at 440 Hz.
void BlipLow(Ui& ui);
// The lists' refusal sound, the tones of ErrorBeep, played even with sound off.
void ListBeep(Ui& ui);

}  // namespace korva
