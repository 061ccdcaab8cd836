// The state every screen routine works on. The program state owns the settings,
// the palette and the error trap, which outlive any screen, and lends them here;
// the rest belongs to the toolkit itself. Tests build one afresh around a fake
// platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errtrap.h"
#include "base/palette.h"
#include "base/settings.h"
#include "base/token.h"
#include "platform/platform.h"

namespace korva {

constexpr const char* kProgramVersion = "6.3";
constexpr const char* kCompileDate = "Jan. 2, 1991";

// Cursor output: the colours that printed text takes. A foreground of 16 to 31
// is colour (fore - 16) blinking.
struct Console {
  int fore = 7;
  int back = 0;
  int areaTop = 1;  // the text area: the rows that printing scrolls and clearing clears
  int areaBottom = kScreenRows;
};

// The mouse layer's own state.
struct MouseLayer {
  int16_t MousePresent = 0;  // buttons reported by the last reset, 0 for no mouse
  int visibility = -1;       // the pointer shows while this is 0
};

// The clock in the corner: the time text it printed last.
struct ClockState {
  std::string lastShown;
};

// The toolkit's own state, as one value: a fresh one is the state at start.
struct UiState {
  Console con;
  MouseLayer mouse;
  ClockState clock;
  TokenScan token;         // the one scan of `NextToken`
  bool InsertMode = true;  // the line editor's mode, shared by all fields
  // A colour display, and no "/B": set by start-up from the display probe and
  // the command line, before anything is drawn.
  bool ColourDisplay = true;
};

struct Ui : UiState {
  Ui(Platform& os, Settings& settings, Palette& palette, ErrorTrap& trap)
      : os(os), settings(settings), palette(palette), trap(trap) {}
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  Platform& os;
  Settings& settings;
  Palette& palette;
  ErrorTrap& trap;
};

// A toolkit with settings, a palette and an error trap of its own, for code
// that draws without the main program's state: the launcher, the probes, the
// benchmarks, the fuzz targets and the tests.
struct StandAloneUi {
  explicit StandAloneUi(Platform& os) : ui(os, settings, palette, trap) {}
  StandAloneUi(const StandAloneUi&) = delete;
  StandAloneUi& operator=(const StandAloneUi&) = delete;

  Settings settings;
  Palette palette = kColourPalette;
  ErrorTrap trap;
  Ui ui;
};

// The colour set is in use: a colour display and COLOR not turned off. The
// main screen and the message line test this themselves, so that they follow
// the settings as soon as they are read.
inline bool ColourInUse(const Ui& ui) {
  return ui.ColourDisplay && ui.settings.ColourOff == 0;
}

// Records a failed operation under the error trap in force (see base/errtrap.h).
inline bool Trap(Ui& ui, int number) {
  return Trap(ui.trap, ui.os, number);
}

// The next token of the toolkit's one scan (see base/token.h).
inline std::string NextToken(Ui& ui, const std::string& text, const std::string& delimiters) {
  return NextToken(ui.token, text, delimiters);
}

}  // namespace korva
