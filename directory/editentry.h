// The entry editor: six fields edited in turn, a menu to save, start over,
// go on or leave, and the prefix letters beside them as a reminder.
#pragma once

#include <cstdint>

#include "directory/dirfile.h"
#include "modem/selection.h"
#include "ui/ui.h"

namespace korva {

// Edits entry `entryNumber` (k > 0), a run of new entries (0), or the entry in
// the stack's work slot 0 as a new one (-1). A saved entry goes into Entries
// and the index and is written to its record at once. `entryNumber` is 0
// after a save has ended the editor.
void EditEntry(Ui& ui, DirectoryState& dir, const DeletedStack& deleted, Selection& selection,
               int16_t& entryNumber);

// The editor on what was typed before in it (when another program's change to
// the file kept it from being saved): as the edit of entry `entryNumber`
// (k > 0) or as new entries (0), the fields filled with `typed` at first.
void EditTypedEntry(Ui& ui, DirectoryState& dir, const DeletedStack& deleted, Selection& selection,
                    const DirEntry& typed, int16_t& entryNumber);

// True when the directory holds as many entries as the size limit allows.
inline bool DirectoryFull(const DirectoryState& dir) {
  return dir.SizeLimit <= dir.RecordCount;
}

}  // namespace korva
