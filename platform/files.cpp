#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/upper.h"

namespace korva {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string LowerCase(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The entry of `dir` that `name` stands for: the exact name when it exists,
// otherwise the first entry in byte order that differs only in case.
// Returns 0 and an empty `found` when there is none. The exact name is tried
// before any listing, so that a directory that may be passed through but not
// listed (mode 111) still gives the names in it that are known; there the
// name in small letters is tried too.
int FindEntry(const std::string& dir, const std::string& name, std::string& found) {
  found.clear();
  if (Exists(Join(dir, name))) {
    found = name;
    return 0;
  }
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    if (errno != EACCES) return FolderErrorFromErrno(errno);
    if (Exists(Join(dir, LowerCase(name)))) found = LowerCase(name);
    return 0;
  }
  while (dirent* entry = readdir(d)) {
    std::string candidate = entry->d_name;
    if (candidate == name) {
      found = candidate;
      break;
    }
    if (SameIgnoringCase(candidate, name) && (found.empty() || candidate < found)) {
      found = candidate;
    }
  }
  closedir(d);
  return 0;
}

// Splits off the drive, home or root part of a name and gives the host
// directory the rest is relative to.
int BaseDirectory(Platform& os, std::string& rest, std::string& base) {
  if (rest.size() >= 2 && rest[0] == '~' && rest[1] == '/') {
    base = os.GetEnv("HOME").value_or("/");
    rest.erase(0, 2);
    return 0;
  }
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    std::string var = std::string("KORVA_DRIVE_") + UpperChar(rest[0]);
    std::optional<std::string> drive = os.GetEnv(var);
    if (!drive || drive->empty() || !IsDirectory(*drive)) return err::DiskNotReady;
    base = *drive;
    rest.erase(0, 2);
    return 0;
  }
  if (!rest.empty() && rest[0] == '/') {
    base = "/";
    return 0;
  }
  base = os.workDir.empty() ? "." : os.workDir;
  return 0;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool GlobMatch(const char* p, const char* s) {
  while (*p) {
    if (*p == '*') {
      ++p;
      for (;;) {
        if (GlobMatch(p, s)) return true;
        if (!*s) return false;
        ++s;
      }
    }
    if (!*s) return false;
    if (*p != '?' && UpperChar(*p) != UpperChar(*s)) return false;
    ++p;
    ++s;
  }
  return *s == 0;
}

void SplitAtDot(const std::string& name, std::string& base, std::string& ext) {
  size_t dot = name.find('.');
  base = name.substr(0, dot);
  ext = dot == std::string::npos ? "" : name.substr(dot + 1);
}

int Retrying(ssize_t (*op)(int, void*, size_t, off_t), int fd, void* buf, size_t size, off_t offset,
             size_t& done) {
  done = 0;
  while (done < size) {
    ssize_t n =
        op(fd, static_cast<char*>(buf) + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// One write of up to `size` bytes at `offset`, or at the end of a descriptor
// opened to append (`offset` below 0), through `stop` when there is one.
// Returns the bytes written, or -1 with the program's error number in `error`.
ssize_t WriteSome(int fd, const char* bytes, size_t size, int64_t offset, WriteStop* stop,
                  int& error) {
  if (stop != nullptr && stop->bytes >= 0) {
    if (stop->bytes == 0) {
      error = stop->error;
      stop->bytes = -1;
      return -1;
    }
    size = std::min(size, static_cast<size_t>(stop->bytes));
  }
  for (;;) {
    const ssize_t n =
        offset < 0 ? write(fd, bytes, size) : pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = ErrorFromErrno(errno);
      return -1;
    }
    if (stop != nullptr && stop->bytes >= 0) stop->bytes -= n;
    return n;
  }
}

// Writes all `size` bytes, going on after a short write: the write after one
// tells why it was short (a full disk, a file-size limit).
int WriteAll(int fd, const void* buffer, size_t size, int64_t offset, WriteStop* stop) {
  const char* bytes = static_cast<const char*>(buffer);
  for (size_t done = 0; done < size;) {
    int e = 0;
    const int64_t at = offset < 0 ? -1 : offset + static_cast<int64_t>(done);
    const ssize_t n = WriteSome(fd, bytes + done, size - done, at, stop, e);
    if (n < 0) return e;
    if (n == 0) return err::DiskFull;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int TruncateFd(int fd, int64_t length) {
  while (ftruncate(fd, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return ErrorFromErrno(errno);
  }
  return 0;
}

// Writes all of `size` bytes at `offset` (flushed with `flush`) or puts the
// file back: the bytes of the file the write covers are read first, and after
// a failure the file is cut to its old length and they are written back.
int WriteOrUndoFd(int fd, int64_t offset, const void* buffer, size_t size, bool flush,
                  WriteStop* stop) {
  struct stat st;
  if (fstat(fd, &st) != 0) return ErrorFromErrno(errno);
  const int64_t length = st.st_size;
  std::string old(
      static_cast<size_t>(std::clamp<int64_t>(length - offset, 0, static_cast<int64_t>(size))),
      '\0');
  size_t got = 0;
  if (int e = Retrying(pread, fd, old.data(), old.size(), offset, got)) return e;
  old.resize(got);
  int e = WriteAll(fd, buffer, size, offset, stop);
  if (e == 0 && flush && fsync(fd) != 0) e = ErrorFromErrno(errno);
  if (e == 0) return 0;
  TruncateFd(fd, length);
  WriteAll(fd, old.data(), old.size(), offset, stop);
  if (flush) fsync(fd);
  return e;
}

// The folder a host path is in, ending in its separator ("." for a bare name).
std::string FolderOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? "." : hostPath.substr(0, slash + 1);
}

}  // namespace

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    stop_ = other.stop_;
    other.fd_ = -1;
  }
  return *this;
}

int HostFile::OpenHost(const std::string& hostPath, FileMode mode) {
  Close();
  stop_ = nullptr;
  int flags = O_CLOEXEC | O_NONBLOCK;  // never stall on a FIFO given as a file
  switch (mode) {
    case FileMode::Read:
      flags |= O_RDONLY;
      break;
    case FileMode::Random:
      flags |= O_RDWR | O_CREAT;
      break;
    case FileMode::Create:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case FileMode::Append:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case FileMode::Update:
      flags |= O_RDWR;
      break;
  }
  // Under /dev only what is there is opened: a name that is missing there (a
  // link to a device that is unplugged) is not made into a file.
  if ((flags & O_CREAT) != 0 && IsDevicePath(hostPath)) flags &= ~(O_CREAT | O_TRUNC);
  int fd = open(hostPath.c_str(), flags, 0666);
  if (fd < 0) return ErrorFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return err::PathFileAccess;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  return 0;
}

int HostFile::Close() {
  int e = 0;
  if (fd_ >= 0 && close(fd_) != 0 && errno != EINTR) e = ErrorFromErrno(errno);
  fd_ = -1;
  return e;
}

bool HostFile::IsWritable() const {
  if (fd_ < 0) return false;
  const int mode = fcntl(fd_, F_GETFL) & O_ACCMODE;
  return mode == O_WRONLY || mode == O_RDWR;
}

int HostFile::CopyModeFrom(const HostFile& other) const {
  struct stat st;
  if (fd_ < 0 || other.fd_ < 0) return err::BadFileMode;
  if (fstat(other.fd_, &st) != 0 || fchmod(fd_, st.st_mode & 07777) != 0) {
    return ErrorFromErrno(errno);
  }
  return 0;
}

int HostFile::Length(int64_t& length) const {
  struct stat st;
  if (fstat(fd_, &st) != 0) return ErrorFromErrno(errno);
  length = st.st_size;
  return 0;
}

int HostFile::ReadAt(int64_t offset, void* buffer, size_t size, size_t& got) const {
  if (fd_ < 0) return err::BadFileMode;
  return Retrying(pread, fd_, buffer, size, offset, got);
}

int HostFile::WriteAt(int64_t offset, const void* buffer, size_t size) const {
  if (fd_ < 0) return err::BadFileMode;
  return WriteAll(fd_, buffer, size, offset, stop_);
}

int HostFile::WriteOrUndo(int64_t offset, const void* buffer, size_t size, bool flush) const {
  if (fd_ < 0) return err::BadFileMode;
  return WriteOrUndoFd(fd_, offset, buffer, size, flush, stop_);
}

bool HostFile::IsNamedBy(const std::string& hostPath) const {
  struct stat mine, named;
  return fd_ >= 0 && fstat(fd_, &mine) == 0 && stat(hostPath.c_str(), &named) == 0 &&
         mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

int HostFile::Sync() const {
  if (fd_ < 0) return err::BadFileMode;
  return fsync(fd_) == 0 ? 0 : ErrorFromErrno(errno);
}

namespace {

// One write() of everything: with O_APPEND the kernel places it at the end as a
// whole, so a second program appending at the same moment cannot split it. A
// short write (the disk filled up, a file-size limit) counts as a failure and
// is taken back: the file is cut where this write began, unless another
// program has added to it since (its bytes then stay).
int WriteOnce(int fd, const std::string& bytes, WriteStop* stop) {
  int e = 0;
  const ssize_t n = WriteSome(fd, bytes.data(), bytes.size(), -1, stop, e);
  if (n < 0) return e;
  if (static_cast<size_t>(n) == bytes.size()) return 0;
  const off_t end = lseek(fd, 0, SEEK_CUR);  // where this write's bytes end
  struct stat st;
  if (end >= n && fstat(fd, &st) == 0 && st.st_size == end) TruncateFd(fd, end - n);
  return err::DiskFull;
}

}  // namespace

int AppendHostFile(const std::string& hostPath, const std::string& bytes, bool create,
                   WriteStop* stop) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK;
  if (create && IsDevicePath(hostPath)) return err::PathFileAccess;  // no files made under /dev
  if (create) flags |= O_CREAT | O_EXCL;
  const int fd = open(hostPath.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return err::FileAlreadyExists;
    return ErrorFromErrno(errno);
  }
  struct stat st;
  int e = 0;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) e = err::PathFileAccess;
  if (e == 0) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    e = WriteOnce(fd, bytes, stop);
  }
  // A file this call made and could not fill is taken away again, so that a
  // later call makes it afresh; one that has grown past what was to be written
  // holds another program's bytes and stays.
  if (e != 0 && create) {
    struct stat now;
    if (fstat(fd, &now) == 0 && now.st_size <= static_cast<off_t>(bytes.size())) {
      unlink(hostPath.c_str());
    }
  }
  if (close(fd) != 0 && e == 0) e = ErrorFromErrno(errno);
  return e;
}

int HostFile::Truncate(int64_t length) const {
  if (fd_ < 0) return err::BadFileMode;
  return TruncateFd(fd_, length);
}

int HostFile::TryLock() const {
  if (fd_ < 0) return err::BadFileMode;
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return err::FileAlreadyOpen;
    if (errno != EINTR) return ErrorFromErrno(errno);
  }
  return 0;
}

int MapName(Platform& os, const std::string& name, std::string& hostPath) {
  std::string rest = name;
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  std::string current;
  if (int e = BaseDirectory(os, rest, current)) return e;
  std::vector<std::string> parts = Components(rest);
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string& part = parts[i];
    if (part == "." || part == "..") {
      current = Join(current, part);
      continue;
    }
    std::string found;
    if (int e = FindEntry(current, part, found)) return e;
    if (found.empty()) {
      if (!last) return err::PathNotFound;
      found = part;
    }
    current = Join(current, found);
    if (!last && !IsDirectory(current)) return err::PathNotFound;
  }
  hostPath = current;
  return 0;
}

int OpenFile(Platform& os, const std::string& name, FileMode mode, HostFile& file) {
  std::string host;
  if (int e = MapName(os, name, host)) return e;
  if (int e = file.OpenHost(host, mode)) return e;
  file.SetWriteStop(os.WriteStopFor(host));
  return 0;
}

bool CanOpenForReading(Platform& os, const std::string& name) {
  HostFile file;
  return OpenFile(os, name, FileMode::Read, file) == 0;
}

int RemoveFile(Platform& os, const std::string& name) {
  std::string host;
  if (int e = MapName(os, name, host)) return e;
  return RemoveHostFile(host);
}

int RenameFile(Platform& os, const std::string& from, const std::string& to) {
  std::string hostFrom, hostTo;
  if (int e = MapName(os, from, hostFrom)) return e;
  if (int e = MapName(os, to, hostTo)) return e;
  return os.RenameFile(hostFrom, hostTo);
}

int LinkFile(Platform& os, const std::string& name, const std::string& link) {
  std::string hostName, hostLink;
  if (int e = MapName(os, name, hostName)) return e;
  if (int e = MapName(os, link, hostLink)) return e;
  return os.LinkFile(hostName, hostLink);
}

int SyncDirectoryOf(Platform& os, const std::string& name) {
  std::string host;
  if (int e = MapName(os, name, host)) return e;
  return os.SyncDirectory(FolderOf(host));
}

// The host's own file operations behind the platform interface.
int Platform::AppendFile(const std::string& hostPath, const std::string& bytes, bool create) {
  return AppendHostFile(hostPath, bytes, create, WriteStopFor(hostPath));
}

int Platform::LinkFile(const std::string& hostPath, const std::string& hostLink) {
  if (link(hostPath.c_str(), hostLink.c_str()) == 0) return 0;
  const int e = errno;
  // File systems without hard links (FAT, some network shares) say so in these ways.
  if (e == EPERM || e == EOPNOTSUPP || e == ENOSYS || e == EMLINK) return err::IllegalFunction;
  return ErrorFromErrno(e);
}

int Platform::RenameFile(const std::string& hostFrom, const std::string& hostTo) {
  return RenameHostFile(hostFrom, hostTo);
}

int Platform::SyncDirectory(const std::string& hostDir) {
  return SyncFolder(hostDir);
}

namespace {

// The file a name stands for once symbolic links are followed, so that a
// replacement goes to the link's target and the link stays. A name that is
// not a link, or whose link cannot be read, stands for itself.
std::string FollowLinks(const std::string& host) {
  std::string path = host;
  for (int hops = 0; hops < 16; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(PATH_MAX), '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return path;
    target.resize(static_cast<size_t>(n));
    if (target[0] != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return path;
}

// A file the user has made read-only is not replaced behind their back, even
// where the directory would allow it (or the program runs with the rights to).
int CheckWritable(const std::string& host, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return err::PermissionDenied;
  return access(host.c_str(), W_OK) == 0 ? 0 : ErrorFromErrno(errno);
}

// Writes the bytes over an existing file, where no temporary file can be made
// beside it: the file is overwritten, cut to the new length and flushed; a
// write that fails part-way puts the old bytes back.
int OverwriteInPlace(const std::string& host, const std::string& bytes, WriteStop* stop) {
  const int fd = open(host.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ErrorFromErrno(errno);
  int e = WriteOrUndoFd(fd, 0, bytes.data(), bytes.size(), true, stop);
  if (e == 0) e = TruncateFd(fd, static_cast<int64_t>(bytes.size()));
  if (e == 0 && fsync(fd) != 0) e = ErrorFromErrno(errno);
  if (close(fd) != 0 && e == 0) e = ErrorFromErrno(errno);
  return e;
}

// Writes the bytes to a new file from its start, flushes them to disk and
// closes it.
int WriteFlushAndClose(int fd, const std::string& bytes, WriteStop* stop) {
  int e = WriteAll(fd, bytes.data(), bytes.size(), 0, stop);
  if (e == 0 && fsync(fd) != 0) e = ErrorFromErrno(errno);
  if (close(fd) != 0 && e == 0) e = ErrorFromErrno(errno);
  return e;
}

}  // namespace

int MapNameThroughLinks(Platform& os, const std::string& name, std::string& hostPath) {
  std::string mapped;
  if (int e = MapName(os, name, mapped)) return e;
  hostPath = FollowLinks(mapped);
  return 0;
}

int ReplaceFile(Platform& os, const std::string& name, const std::string& bytes) {
  std::string host;
  if (int e = MapNameThroughLinks(os, name, host)) return e;
  WriteStop* stop = os.WriteStopFor(host);
  struct stat old;
  const bool exists = stat(host.c_str(), &old) == 0;
  // Only a file is replaced: a name that stands for a device (a link to
  // /dev/null), a FIFO or a directory is left alone.
  if (exists && !S_ISREG(old.st_mode)) return err::PathFileAccess;
  if (!exists && IsDevicePath(host)) return err::PathFileAccess;  // no files made under /dev
  if (exists) {
    if (int e = CheckWritable(host, old)) return e;
  }
  const std::string dir = FolderOf(host);
  std::string temp = Join(dir, ".korva-XXXXXX");
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    // Only a directory closed to the user falls back; a full disk is no
    // reason to risk half a file.
    const bool closed = errno == EACCES || errno == EPERM;
    const int e = ErrorFromErrno(errno);
    return closed && exists ? OverwriteInPlace(host, bytes, stop) : e;
  }
  fchmod(fd, exists ? (old.st_mode & 07777) : NewFilePermissions());
  int e = WriteFlushAndClose(fd, bytes, stop);
  if (e == 0 && rename(temp.c_str(), host.c_str()) != 0) e = ErrorFromErrno(errno);
  if (e != 0) {
    unlink(temp.c_str());
    return e;
  }
  SyncFolder(dir);  // the new file is in place; a flush that fails loses nothing
  return 0;
}

bool IsShortName(const std::string& name) {
  std::string base, ext;
  SplitAtDot(name, base, ext);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string::npos) return false;
  for (char c : name) {
    if (c == ' ' || static_cast<unsigned char>(c) < 32) return false;
  }
  return true;
}

int CreateWholeFile(const std::string& hostPath, const std::string& bytes, WriteStop* stop) {
  if (IsDevicePath(hostPath)) return err::PathFileAccess;  // no files made under /dev
  const std::string dir = FolderOf(hostPath);
  std::string temp = Join(dir, ".korva-XXXXXX");
  int fd = mkstemp(temp.data());
  if (fd < 0) return ErrorFromErrno(errno);
  fchmod(fd, NewFilePermissions());
  int e = WriteFlushAndClose(fd, bytes, stop);
  // link() fails on an existing name, where rename() would replace it. A file
  // system without hard links (FAT, some network shares) says so in these
  // ways; there a rename that refuses to replace does the same.
  if (e == 0 && link(temp.c_str(), hostPath.c_str()) != 0) {
    int why = errno;
    if (why == EPERM || why == EOPNOTSUPP || why == ENOSYS || why == EMLINK) {
      why = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, hostPath.c_str(), RENAME_NOREPLACE) == 0
                ? 0
                : errno;
    }
    if (why != 0) e = why == EEXIST ? err::FileAlreadyExists : ErrorFromErrno(why);
  }
  unlink(temp.c_str());
  if (e != 0) return e;
  SyncFolder(dir);
  return 0;
}

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  std::string pBase, pExt, nBase, nExt;
  SplitAtDot(pattern, pBase, pExt);
  SplitAtDot(name, nBase, nExt);
  return GlobMatch(pBase.c_str(), nBase.c_str()) && GlobMatch(pExt.c_str(), nExt.c_str());
}

int FindFiles(Platform& os, const std::string& pattern, std::vector<std::string>& names) {
  names.clear();
  size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
  std::string dirPart = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
  std::string wild = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  std::string host;
  if (int e = MapName(os, dirPart, host)) return e;
  DIR* d = opendir(host.c_str());
  if (d == nullptr) return FolderErrorFromErrno(errno);
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (!IsShortName(name) || !MatchesWildcard(wild, name)) continue;
    struct stat st;
    if (fstatat(dirfd(d), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    for (char& c : name) c = UpperChar(c);
    names.push_back(name);
  }
  closedir(d);
  return 0;
}

}  // namespace korva
