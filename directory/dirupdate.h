// The directory update menu: adding, editing, deleting and copying entries,
// and bringing back entries from the stack of the last ten deleted or copied
// ones. The stack is shared by every directory file opened in a run.
#pragma once

#include <cstdint>
#include <string>

#include "directory/dirfile.h"
#include "modem/selection.h"
#include "ui/ui.h"

namespace korva {

// Runs the update menu for the open directory file `directoryPath` (drive,
// path and name without extension). Leaves SelectedEntry non-zero when the
// main loop must load the file again: the entry edited, -1 after a deletion,
// -2 after the new entries filled the directory, -3 after a restore, or the
// selection as it was when a restore did not happen.
void DirectoryUpdate(Ui& ui, DirectoryState& dir, DeletedStack& deleted, Selection& selection,
                     const std::string& directoryPath);

// Pushes a copy of entry `entryNumber` onto the stack; past ten the oldest is lost.
void PushDeleted(const DirectoryState& dir, DeletedStack& deleted, int entryNumber);

}  // namespace korva
