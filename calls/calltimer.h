// The call timer: the elapsed time of a call in a window at the bottom of the
// screen, a tone at every full minute, and a bar menu for the beeper, the
// calendar, notes, stopping, logging and leaving.
#pragma once

#include <cstdint>
#include <string>

#include "calls/calllog.h"
#include "ui/ui.h"

namespace korva {

// Times a call to `name` at `number` from now until the user logs it (to
// configPath + "KORVA.LOG", which expands the prefix letters of `number` in
// place) or leaves. The minute beeper's switch lasts for this call only: the
// sound setting is as it was on return. The caller redraws its screen.
void CallTimer(Ui& ui, CallNotes& notes, const std::string& configPath, std::string& name,
               std::string& number);

// The elapsed time as the timer shows it, of whole seconds: hh:mm:ss, the
// hours with two digits or more.
std::string ElapsedText(double seconds);

}  // namespace korva
