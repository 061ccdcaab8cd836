// Files as the program names them and as the host holds them.
//
// The program keeps file names the way its screens show them: upper case, with a
// drive letter and backslashes as typed. `MapName` turns such a name into a host
// path: either separator, "~/" for $HOME, a drive letter through KORVA_DRIVE_<L>,
// and every component matched against the existing entries without regard to case.
// Every operation returns 0 or one of the program's error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace korva {

// A write that stops short, as a full disk or a file-size limit makes one; the
// fake platform of the tests sets one to try every path that writes a file.
// The writes through it take `bytes` more bytes in all: the write that reaches
// that many is cut there, and the next write through it fails with `error`
// and ends the stop, so that putting the file back afterwards goes through.
struct WriteStop {
  int64_t bytes = -1;  // below 0: no stop
  int error = err::DiskFull;
};

enum class FileMode {
  Read,    // existing file, reading only
  Random,  // reading and writing at any offset; created when missing
  Create,  // created anew (an existing file is emptied) for writing and reading
  Append,  // writing at the end; created when missing
  Update,  // existing file, reading and writing at any offset
};

// An open host file; closes itself.
class HostFile {
 public:
  HostFile() = default;
  ~HostFile() { Close(); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  HostFile(HostFile&& other) noexcept : fd_(other.fd_), stop_(other.stop_) { other.fd_ = -1; }
  HostFile& operator=(HostFile&& other) noexcept;

  bool IsOpen() const { return fd_ >= 0; }
  // True when the file was opened for writing too.
  bool IsWritable() const;
  int OpenHost(const std::string& hostPath, FileMode mode);
  // Closes the file; 0 or the error number of a failed close.
  int Close();

  int Length(int64_t& length) const;
  // Reads up to `size` bytes at `offset`; `got` tells how many arrived (fewer at the end).
  int ReadAt(int64_t offset, void* buffer, size_t size, size_t& got) const;
  // Writes all `size` bytes at `offset`.
  int WriteAt(int64_t offset, const void* buffer, size_t size) const;
  // Writes all `size` bytes at `offset` (and with `flush` puts them on disk),
  // or leaves the file as it was: after a write that fails part-way the file
  // is cut back to its old length and the bytes it held there are written back.
  int WriteOrUndo(int64_t offset, const void* buffer, size_t size, bool flush) const;
  int Sync() const;
  // Gives this file the permission bits of `other`.
  int CopyModeFrom(const HostFile& other) const;
  // Cuts the file to `length` bytes.
  int Truncate(int64_t length) const;
  // Takes the advisory lock (flock) that a program writing the file holds,
  // without waiting: 0, or 55 (file already open) while another program holds it.
  int TryLock() const;
  // True when `hostPath` names this very file (the same device and inode), not
  // another one put in its place, nor none.
  bool IsNamedBy(const std::string& hostPath) const;
  // Writes through this file go through `stop` (see WriteStop); none by default.
  void SetWriteStop(WriteStop* stop) { stop_ = stop; }

 private:
  friend bool ViewFileInBlock(void* block, size_t blockBytes, const HostFile& file, size_t bytes);
  int fd_ = -1;
  WriteStop* stop_ = nullptr;
};

// Adds bytes at the end of a host file in one O_APPEND write; with `create`,
// makes the file instead, whole or not at all (see Platform::AppendFile). A
// write that stops part-way is taken back: the file keeps its old length.
int AppendHostFile(const std::string& hostPath, const std::string& bytes, bool create,
                   WriteStop* stop = nullptr);

// Maps a program file name to a host path. Components that exist are matched
// without regard to case; the last one may be missing (it is then named as the
// program holds it). Returns 76 when a directory on the way is missing, 71 for a
// drive letter without a mapping.
int MapName(Platform& os, const std::string& name, std::string& hostPath);

// The same, then symbolic links followed to the file they name: where a file
// that is replaced by a rename has to be written, so that a link stays a link.
int MapNameThroughLinks(Platform& os, const std::string& name, std::string& hostPath);

// Opens a file by its program name; its writes go through the platform's stop
// for it (Platform::WriteStopFor).
int OpenFile(Platform& os, const std::string& name, FileMode mode, HostFile& file);

// True when the file can be opened for reading (and is not a directory).
bool CanOpenForReading(Platform& os, const std::string& name);

int RemoveFile(Platform& os, const std::string& name);
int RenameFile(Platform& os, const std::string& from, const std::string& to);
// Gives the file `name` the further name `link` (see Platform::LinkFile).
int LinkFile(Platform& os, const std::string& name, const std::string& link);
// Flushes to disk the entries of the directory that holds the file `name`.
int SyncDirectoryOf(Platform& os, const std::string& name);

// Replaces a file whole: the bytes go to a temporary file in the same
// directory, which is flushed to disk and renamed into place, so the old file
// stays complete when anything fails. A symbolic link is followed and its
// target replaced; a file without write permission is refused (70), and so is
// anything but a regular file (75: a device, a FIFO, a directory); where no
// temporary file can be made (a directory the user may not write), an existing
// writable file is overwritten in place and flushed, and put back as it was
// when that fails. A new file gets the permissions the user's umask leaves.
int ReplaceFile(Platform& os, const std::string& name, const std::string& bytes);

// Makes a new file at a host path with all of `bytes`, or nothing: they go to
// a temporary file beside it, flushed to disk, which is then linked under the
// name. An existing file is never replaced (58, file already exists).
int CreateWholeFile(const std::string& hostPath, const std::string& bytes,
                    WriteStop* stop = nullptr);

// The regular files of one directory whose names have the 8.3 form and match the
// DOS wildcard pattern (drive, path and name), without regard to case; names come
// back upper case, in the order the directory gives them.
int FindFiles(Platform& os, const std::string& pattern, std::vector<std::string>& names);

// True for a name `FindFiles` lists: the 8.3 form (1 to 8 characters, a dot,
// at most 3), without blanks or control characters.
bool IsShortName(const std::string& name);

// True when an 8.3 name matches a DOS wildcard ("*.DIR", "PHONE?.*"), ignoring case.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

}  // namespace korva
