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

// A moment as seconds counted across days, from a "MM-DD-YYYY" date and a
// "HH:MM:SS" time, so that a call can pass midnight and last for days.
int64_t MomentOf(const std::string& date, const std::string& time);
// The elapsed time as the timer shows it: hh:mm:ss, the hours with two digits
// or more. A clock set back before the start counts within one day, as a call
// that passed midnight on a clock without dates would.
std::string ElapsedText(int64_t start, int64_t now);

}  // namespace korva
