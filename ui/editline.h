// The one-line text field behind every prompt that asks for a text.
#pragma once

#include <string>

#include "ui/ui.h"

namespace korva {

// Edits `text` in the field from column `left` to column `right` of the row the
// cursor stands on, starting at the cursor's column, in the current colours.
// Insert and overwrite mode (Ins) are shared by all fields through
// ui.InsertMode. Returns as soon as a key arrives that the field does not
// handle itself (Enter, Esc, Tab, Up, F10 ...), or the cursor is moved out of
// the field; `lastKey` is that key (the left button counts as Enter, the right
// button as Esc). `text` comes back without trailing blanks; the cursor is
// hidden. A text longer than the field shows its beginning there, and comes
// back whole unless that was changed.
void EditLine(Ui& ui, std::string& text, int left, int right, KeyCode& lastKey);

// The prompt most fields use: edits `text` on `row` until Enter (or the left
// button); Esc (or the right button) empties it and editing goes on.
void EditUntilEnter(Ui& ui, std::string& text, int row, int left, int right);

}  // namespace korva
