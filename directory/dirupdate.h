// The directory update menu: adding, editing, deleting and copying entries,
// and bringing back entries from the stack of the last ten deleted or copied
// ones. The stack is shared by every directory file opened in a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The texts of the update menu's items, in the order shown.
std::vector<std::string> DirectoryUpdateItems();

// Pushes a copy of entry `entryNumber` onto the stack; past ten the oldest is lost.
void PushDeleted(const DirectoryState& dir, DeletedStack& deleted, int entryNumber);
// The same for any entry.
void PushEntry(DeletedStack& deleted, const DirEntry& entry);

// After the file was read again because another program had changed it: the
// entry the editor could not save then (Unsaved) is offered in the editor
// again, as the edit of its entry when that entry is still as it was, as a
// new entry otherwise. Where it cannot be saved now (the directory is full, or
// another program holds the file), it goes onto the stack, as
// StackUnsavedEntry puts it. SelectedEntry is left as the editor leaves it.
void OfferUnsavedEntry(Ui& ui, DirectoryState& dir, DeletedStack& deleted, Selection& selection);
// Puts the unsaved entry onto the stack, to be restored later, and says so.
void StackUnsavedEntry(Ui& ui, DirectoryState& dir, DeletedStack& deleted);

}  // namespace korva
