// The platform of a real Linux terminal (ncursesw), clock, speaker or bell,
// environment and process hand-over, serial port and printer.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace korva {

// Takes the command-line words and the hand-over flag (KORVA_LAUNCHFLAG, which
// it removes from the environment). The terminal is set up on first use and
// given back by Exit, Fatal, SIGHUP and SIGTERM.
std::unique_ptr<Platform> MakeLinuxPlatform(int argc, char** argv);

// The hand-over flag a KORVA_LAUNCHFLAG value carries: a decimal number, 0 when
// the variable is unset or does not hold one.
int LaunchFlagFrom(const char* text);

}  // namespace korva
