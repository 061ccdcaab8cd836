#include "ui/beeps.h"

#include <array>

namespace korva {

namespace {

constexpr double kTick = 1 / 18.2;

constexpr std::array<Tone, 3> kWarble = {{{1000, kTick}, {1500, 2 * kTick}, {500, kTick}}};

// A sixty-fourth note at 200 quarter notes a minute: it sounds for 7/8 of its
// length and rests for the rest.
constexpr double kBlipLength = 60.0 / 200 / 16;

void Blip(Ui& ui, double hz, bool cue) {
  if (ui.settings.SoundOn == 0) return;
  const std::array<Tone, 2> note = {{{hz, kBlipLength * 7 / 8}, {0, kBlipLength / 8}}};
  ui.os.Play(note, cue);
}

}  // namespace

void ErrorBeep(Ui& ui) {
  if (ui.settings.SoundOn == 0) return;
  ui.os.Play(kWarble, false);
}

void BlipHigh(Ui& ui) {
  Blip(ui, 1760, true);
}

void BlipLow(Ui& ui) {
  Blip(ui, 440, false);
}

void ListBeep(Ui& ui) {
  ui.os.Play(kWarble, false);
}

}  // namespace korva
