// Fixed pauses.
#pragma once

#include "ui/ui.h"

namespace korva {

// Returns after `seconds` (none for 0 or less), also across midnight. Reads no
// input; keys typed meanwhile stay queued.
void DelaySeconds(Ui& ui, float seconds);

}  // namespace korva
