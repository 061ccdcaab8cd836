// The error trap. File, device and serial-port operations report no results of
// their own: a failure records its error number in `ErrCode` under the handler
// in force and execution goes on with the next step. Code that cares clears
// `ErrCode` first and tests it afterwards. A number the handler in force does
// not continue after ends the program with a report.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace korva {

// The handlers, by what each continues after (the numbers of platform/errors.h).
enum class Handler {
  // Continues after err::DeviceTimeout and the file and device errors, from
  // err::BadFileNameOrNumber to err::PathNotFound.
  Main,
  // While the entry array is reserved: continues after err::ArrayTooBig.
  Memory,
  // While the display is probed: continues after err::IllegalFunction.
  DisplayProbe,
  // While a print job writes: continues after err::DeviceFault and
  // err::OutOfPaper, and ends the job after any other.
  Printing,
  // While the command shell starts: continues after err::OutOfMemory, and the
  // caller handles any other.
  Shell,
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
