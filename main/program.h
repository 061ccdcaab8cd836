// The main program's state, gathered in one place: everything lives here for
// the whole run, and a test builds it afresh around a fake platform.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/errtrap.h"
#include "base/palette.h"
#include "base/programsearch.h"
#include "base/settings.h"
#include "calls/calllog.h"
#include "directory/dirfile.h"
#include "directory/search.h"
#include "modem/modem.h"
#include "modem/selection.h"
#include "platform/platform.h"
#include "printing/printmenu.h"
#include "ui/ui.h"

namespace korva {

// Values start-up sets and the rest of the program reads.
struct StartupValues {
  std::string DialCommand = "ATDP";  // its fourth letter follows ToneDialing
  int16_t SavedForeground = 7;       // colours to give back at the end
  int16_t SavedBackground = 0;
  std::vector<std::string> CommandWords;
  bool RunStandAlone = false;  // started with the private switch
  bool ColourDisplay = true;   // a colour display, and no "/B"
  std::string DirPath;         // empty, or ending in a separator or a colon
  std::string DirName;         // without extension; empty: none chosen yet
  std::string ConfigPath;      // empty, or ending in a separator
};

// The main loop's memory between visits of its screens.
struct MainLoopState {
  int16_t MenuChoice = 0;  // last item chosen, also the next to highlight
  int16_t BrowseRow = 0;   // last row chosen in the name list
  int16_t LoadStatus = 0;
};

// Everything the program remembers, as one value: a fresh one is the state of
// the program's first start, so starting afresh is one assignment.
struct ProgramState {
  ErrorTrap trap;
  Settings settings;
  Palette palette = kColourPalette;
  StartupValues start;
  SearchList search;
  DirectoryState dir;
  DeletedStack deleted;
  SearchState finder;  // the directory search's text and last entry found
  Selection selection;
  ModemState modem;
  MainLoopState loop;
  CallNotes notes;  // the call notes, kept from call to call
  PrintingState printing;
};

// The state with the platform it runs on and the toolkit that lends its
// settings, palette and error trap.
struct Program : ProgramState {
  explicit Program(Platform& os) : os(os), ui(os, settings, palette, trap) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Platform& os;
  Ui ui;
};

// Sets every part of the state up as at the program's first start.
void ResetProgram(Program& p);

// Runs the main program: start-up, then the main loop, until the user quits.
[[noreturn]] void RunMainProgram(Program& p);

}  // namespace korva
