#include "launcher/reveal.h"

namespace korva {

namespace {

constexpr int kLastRow = kScreenRows - 1;  // rows and columns counted from 0 here
constexpr int kLastCol = kScreenCols - 1;
constexpr int kCentreCol = 40;
constexpr int kCurtainSteps = 41;
constexpr int kSpiralRings = 13;
constexpr int kSweepBurst = 479;  // a pause after cell i when 2i + 1 is a multiple of this

// Reads the counter a few times per tick, sleeping in between.
constexpr double kTickPoll = kTickSeconds / 4;

void Paint(Platform& os, const ScreenImage& image, int row, int col) {
  const int i = row * kScreenCols + col;
  os.screen.image.cells[i] = image.cells[i];
}

void PaintColumn(Platform& os, const ScreenImage& image, int col) {
  for (int row = 0; row <= kLastRow; ++row) Paint(os, image, row, col);
}

void PaintRing(Platform& os, const ScreenImage& image, int k) {
  for (int col = k; col <= kLastCol - k; ++col) Paint(os, image, k, col);
  for (int row = k; row <= kLastRow - k; ++row) Paint(os, image, row, kLastCol - k);
  for (int col = kLastCol - k; col >= k; --col) Paint(os, image, kLastRow - k, col);
  for (int row = kLastRow - k; row >= k; --row) Paint(os, image, row, k);
}

}  // namespace

void StartTicks(Platform& os, TickClock& clock) {
  clock.last = os.Ticks();
}

void WaitTicks(Platform& os, TickClock& clock, int n) {
  // What was painted shows before the pause, even when a tick has already passed.
  os.Present();
  int counted = 0;
  while (counted < n) {
    const uint32_t now = os.Ticks();
    if (now != clock.last) {
      clock.last = now;
      ++counted;
    } else {
      os.Sleep(kTickPoll);
    }
  }
}

void CurtainReveal(Platform& os, TickClock& clock, const ScreenImage& image) {
  for (int s = 0; s < kCurtainSteps; ++s) {
    if (s == 0) {
      PaintColumn(os, image, kCentreCol);
    } else if (kCentreCol + s <= kLastCol) {
      for (int row = 0; row <= kLastRow; ++row) {
        Paint(os, image, row, kCentreCol + s);
        Paint(os, image, row, kCentreCol - s);
      }
    } else {
      PaintColumn(os, image, 0);
    }
    // Two steps in three are followed by a tick, the third runs on directly.
    if (s % 3 != 1) WaitTicks(os, clock, 1);
  }
  os.Present();
}

void SpiralReveal(Platform& os, TickClock& clock, const ScreenImage& image) {
  for (int k = 0; k < kSpiralRings; ++k) {
    PaintRing(os, image, k);
    WaitTicks(os, clock, 1);
  }
}

void SweepReveal(Platform& os, TickClock& clock, const ScreenImage& image) {
  for (int i = 0; i < kScreenCells; ++i) {
    os.screen.image.cells[i] = image.cells[i];
    if ((2 * i + 1) % kSweepBurst == 0 || i == kScreenCells - 1) WaitTicks(os, clock, 1);
  }
}

}  // namespace korva
