// Writing the directory file back without one entry: the new file is built
// beside the old one under ".$$$", and only when it is complete and on disk does
// it take the ".DIR" name; the old contents stay as ".BAK".
#pragma once

#include <cstdint>
#include <string>

#include "directory/dirfile.h"
#include "ui/ui.h"

namespace korva {

// Removes entry SelectedEntry from the open directory file `directoryPath` +
// ".DIR" (`directoryPath` without extension). On success the new file is the
// open one, locked all along, RecordCount and `recordCount` are one less and
// SelectedEntry is -1; on failure the file is as it was, the failure box has
// been shown and SelectedEntry and `recordCount` are unchanged. Either way the
// entry is pushed onto the deleted-entry stack. A file that another program
// has changed (FileUnchanged) is not rewritten and nothing is pushed:
// SelectedEntry stays, so that the file is read again.
void RewriteWithoutEntry(Ui& ui, DirectoryState& dir, DeletedStack& deleted,
                         const std::string& directoryPath, int16_t& recordCount);

// The box that tells the user the directory file could not be written, then
// waits for a key or a button. `fileRestored` adds the lines of a failed
// rewrite; without it only the first two lines and the prompt are shown.
void WriteFailureBox(Ui& ui, bool fileRestored);

}  // namespace korva
