// The program's settings, as "KORVA.CFG" holds them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korva {

struct Settings {
  int16_t ColourOff = 0;        // non-zero: the monochrome palette even on a colour display
  int16_t ScreenBlanking = 0;   // 1: pop-up lists blank the screen after 300 s without input
  int16_t SoundOn = 1;          // non-zero: beeps and tunes are played
  int16_t ToneDialing = 0;      // non-zero: tone dialing ("ATDT"), else pulse ("ATDP")
  int16_t UpperCaseLabels = 0;  // non-zero: mailing labels in upper case
  int16_t DemonDelay = 0;       // seconds between automatic redials; 0: no redial
  std::string ModemInit;        // sent to the modem at start-up
  std::array<std::string, 4> ReturnAddress;
  std::array<std::string, 10> Prefixes;  // for the letters A to J
  // "KORVA.CFG" is there but could not be read whole (too long, unreadable):
  // a save must not replace it and lose what was not read.
  bool FileNotReadWhole = false;
};

}  // namespace korva
