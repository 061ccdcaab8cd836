// Folders of the host by their paths: listing, making, and replacing many
// files at once whole, as korvadir does for a vdir (a folder with one file a
// contact, which vdirsyncer keeps in step with an address book server); the
// renames, removals and folder flushes of platform/files.h are these too.
// Every operation returns 0 or one of the program's error numbers.
#pragma once

#include <string>
#include <vector>

namespace korva {

struct FolderEntry {
  std::string name;
  bool regular = false;  // a regular file; a link, a folder or a device is not
  bool folder = false;   // a folder (not a link to one)
};

// The entries of a folder, "." and ".." left out, in byte order of their names.
int ListFolder(const std::string& dir, std::vector<FolderEntry>& entries);

// Makes a folder (one level) unless it is there; 75 when the name is taken by
// something that is not a folder.
int MakeFolder(const std::string& dir);

// Writes `bytes` to a new file in `dir` named ".korva-XXXXXX.tmp" (vdirsyncer
// passes over files ending in .tmp), readable as a new file of the user's
// would be, and gives its path. The disk write is started, not waited for:
// many files written one after the other are then flushed (SyncHostFile)
// in about the time of one.
int WriteTemporaryFile(const std::string& dir, const std::string& bytes, std::string& path);

// Waits until a file's bytes are on disk.
int SyncHostFile(const std::string& path);

// Renames `from` to `to`, replacing the file of that name in one step.
int RenameHostFile(const std::string& from, const std::string& to);

// Removes a file.
int RemoveHostFile(const std::string& path);

// True when `path` names a place under /dev, where the program makes no files:
// links are followed, also one that names nothing (the link to a printer that
// is unplugged), since creating through it would make the file it names.
bool IsDevicePath(const std::string& path);

// Flushes a folder's entries (names made, renamed or removed) to disk.
int SyncFolder(const std::string& dir);

// The permission bits of a new file: read and write for everyone the user's
// umask leaves them to.
unsigned NewFilePermissions();

}  // namespace korva
