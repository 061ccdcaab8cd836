// The launcher, the program users start: it reveals the title screens, then
// starts kv63 in its own place with the same command-line words. Started again
// by kv63 at quit (hand-over flag 99), it shows the closing screen and ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/programsearch.h"
#include "launcher/reveal.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace korva {

constexpr int kLaunchedFlag = -1;  // set for kv63: started by the launcher
constexpr int kClosingFlag = 99;   // set by kv63 at quit: show the closing screen

// The launcher's whole state for its one run, built afresh by a test.
struct Launcher : StandAloneUi {
  explicit Launcher(Platform& os) : StandAloneUi(os), os(os) {}

  Platform& os;
  SearchList search;
  bool fast = false;  // "/FAST": no timed show
  TickClock ticks;
  int16_t SavedForeground = 7;  // the colours to give back at the end
  int16_t SavedBackground = 0;
  ScreenImage Title1, Title2, Blank, Closing;
};

// Waits up to `seconds`; true when Esc or a mouse press ended the wait early.
// Other keys are taken and ignored, all that have arrived at each look.
bool WaitOrSkip(Launcher& k, double seconds);

// Loads a title image: along the search list (the current directory, then
// PATH), and only when it is found nowhere there, beside the running program
// and in the installed share/korva/.
bool LoadTitleImage(Launcher& k, ScreenImage& image, const std::string& fileName);

// Runs the launcher to its end: the opening sequence and the hand-over to
// kv63, or the closing screen.
[[noreturn]] void RunLauncher(Launcher& k);

}  // namespace korva
