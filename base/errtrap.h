// The error trap. File, device and serial-port operations report no results of
// their own: a failure records its error number in `ErrCode` under the handler
// in force and execution goes on with the next step. Code that cares clears
// `ErrCode` first and tests it afterwards. A number the handler in force does
// not continue after ends the program with a report.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace korva {

enum class Handler {
  Main,          // continues after 24 and 52 to 76
  Memory,        // while the entry array is reserved: continues after 9
  DisplayProbe,  // while the display is probed: continues after 5
  Printing,      // while a print job writes: continues after 25 and 27, ends the job otherwise
  Shell,  // while the command shell starts: continues after 7, handled by the caller otherwise
};

struct ErrorTrap {
  int16_t ErrCode = 0;
  Handler handler = Handler::Main;
};

// Records a failed operation's error number (0 is no failure and changes
// nothing). Returns true when execution continues with the next step, false when
// the handler in force ends the operation in progress (printing, shell); an error
// no handler takes ends the program and does not return.
bool Trap(ErrorTrap& trap, Platform& os, int number);

}  // namespace korva
