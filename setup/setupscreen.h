// The setup screen behind "PROGRAM SETUP AND INFO": the settings beside a list
// of items that toggle or edit them, saving to the settings file, leaving
// without saving, the information screen and the return address.
#pragma once

#include <string>
#include <vector>

#include "modem/modem.h"
#include "ui/ui.h"

namespace korva {

// The editor behind "RETURN ADDRESS": it edits the four ReturnAddress lines of
// ui.settings in place; saving them is the setup screen's business.
using ReturnAddressEditor = void (*)(Ui& ui);

// The return-address editor of the running program.
extern const ReturnAddressEditor kReturnAddressEditor;

// Runs the setup screen until SAVE AND EXIT or EXIT (NO SAVE). Every change is
// in effect at once; SAVE AND EXIT writes all settings to `configFile` (after
// sending a changed modem string to the modem), EXIT (NO SAVE) puts back the
// values the screen found. `colourDisplay` is the display's, for the palette.
void SetupScreen(Ui& ui, ModemState& modem, bool colourDisplay, const std::string& configFile,
                 ReturnAddressEditor editReturnAddress = kReturnAddressEditor);

// The texts of the setup list's items, in the order shown: item k stands on
// row 9 + k, beside its value.
std::vector<std::string> SetupItems();

// A typed re-dial delay as seconds: the number at its start taken to the
// nearest whole (a half to the even one), 0 for none or a negative one.
int16_t DelayFromText(const std::string& text);

}  // namespace korva
