// The selected number: a directory entry picked from the list or found by a
// search, or a number typed at the keyboard, and the panel that shows it.
#pragma once

#include <cstdint>
#include <string>

#include "directory/dirfile.h"
#include "ui/ui.h"

namespace korva {

struct Selection {
  std::string name, addr1, addr2, addr3, phone, note;
};

// How the panel shows the prefix letters of the phone number.
enum class PrefixLetters { AsTyped, Expanded };

// Fills `sel` from `dir.SelectedEntry` (an entry, the typed number, a blank new
// entry, or the entry being restored from the stack's work slot), expands the
// prefix letters of its phone when asked to, and draws the panel.
void ShowSelection(Ui& ui, const DirectoryState& dir, const DeletedStack& deleted, Selection& sel,
                   PrefixLetters letters);

// Tells the user that nothing is selected yet.
void NoNumberSelected(Ui& ui);

// Lets the user type or edit a number, starting with `number`; Esc erases it.
// Ends only with Enter (or the left button); the number comes back trimmed.
void EnterNumber(Ui& ui, std::string& number);

}  // namespace korva
