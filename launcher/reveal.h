// The three reveal effects that paint a whole screen image onto the text
// screen cell by cell, and the tick pauses that pace them. The cells are
// written straight into the screen, bypassing the cursor; the platform shows
// the screen before every pause, so each step is visible before it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace korva {

constexpr double kTickSeconds = 1 / 18.2;

// The tick counter as the pauses last read it. It carries over from one pause
// to the next, so a tick that passed between two pauses counts in the next.
struct TickClock {
  uint32_t last = 0;
};

// Starts the count from the counter as it reads now.
void StartTicks(Platform& os, TickClock& clock);

// Pauses until the tick counter has been seen to change `n` times.
void WaitTicks(Platform& os, TickClock& clock, int n);

// Columns in pairs from the centre outward, 41 steps in 27 ticks.
void CurtainReveal(Platform& os, TickClock& clock, const ScreenImage& image);
// Rings from the screen edge inward, 13 steps of one tick each.
void SpiralReveal(Platform& os, TickClock& clock, const ScreenImage& image);
// All cells in reading order, in five bursts of one tick each.
void SweepReveal(Platform& os, TickClock& clock, const ScreenImage& image);

}  // namespace korva
