/*
 * Decides from the handler in force whether a failed operation lets execution go on, ends only the
 * current job, or ends the program.
 */
#include "base/errtrap.h"

#include "platform/errors.h"

namespace korva {

namespace {

bool MainHandlerContinues(int number) {
  return number == err::DeviceTimeout ||
         (number >= err::BadFileNameOrNumber && number <= err::PathNotFound);
}

}  // namespace

bool Trap(ErrorTrap& trap, Platform& os, int number) {
  if (number == 0) return true;
  trap.ErrCode = static_cast<int16_t>(number);
  switch (trap.handler) {
    case Handler::Main:
      if (MainHandlerContinues(number)) return true;
      break;
    case Handler::Memory:
      if (number == err::ArrayTooBig) return true;
      break;
    case Handler::DisplayProbe:
      if (number == err::IllegalFunction) return true;
      break;
    case Handler::Printing:
      return number == err::DeviceFault || number == err::OutOfPaper;
    case Handler::Shell:
      return number == err::OutOfMemory;
  }
  // Reached only from Main, Memory and DisplayProbe; Printing and Shell return their answer
  // directly, so an error there never ends the program here.
  FailProgram(os, number, ErrorDescription(number));
}

}  // namespace korva
