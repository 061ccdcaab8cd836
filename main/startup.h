// Start-up of the main program.
#pragma once

#include <cstdint>
#include <string>

#include "main/program.h"

namespace korva {

// Runs every start-up step up to the main screen. Ends the program when it was
// not started by the launcher and the private switch is not given.
void StartUp(Program& p);

// The size limit a "/SIZE:nnn" word asks for: the number from its seventh
// character on, plus one, rounded; a request beyond the 16-bit range holds 32767.
int16_t SizeLimitFromSwitch(const std::string& word);

}  // namespace korva
