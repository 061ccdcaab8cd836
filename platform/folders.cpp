#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/errors.h"

namespace korva {

namespace {

int LastError() {
  return ErrorFromErrno(errno);
}

}  // namespace

int ListFolder(const std::string& dir, std::vector<FolderEntry>& entries) {
  entries.clear();
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return FolderErrorFromErrno(errno);
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const bool known = fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    entries.push_back({name, known && S_ISREG(st.st_mode), known && S_ISDIR(st.st_mode)});
  }
  closedir(d);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return 0;
}

int MakeFolder(const std::string& dir) {
  if (mkdir(dir.c_str(), 0777) == 0) return 0;
  if (errno != EEXIST) return LastError();
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : err::PathFileAccess;
}

int WriteTemporaryFile(const std::string& dir, const std::string& bytes, std::string& path) {
  path = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + ".korva-XXXXXX.tmp";
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return LastError();
  fchmod(fd, NewFilePermissions());
  int e = 0;
  for (size_t done = 0; e == 0 && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      e = n < 0 ? LastError() : err::DiskFull;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (e == 0) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (close(fd) != 0 && e == 0) e = LastError();
  if (e != 0) unlink(path.c_str());
  return e;
}

int SyncHostFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastError();
  const int e = fsync(fd) == 0 ? 0 : LastError();
  close(fd);
  return e;
}

int RenameHostFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
}

int RemoveHostFile(const std::string& path) {
  return unlink(path.c_str()) == 0 ? 0 : LastError();
}

int SyncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  // Some file systems cannot flush a folder (EINVAL); their renames need no flush.
  const int e = fsync(fd) == 0 || errno == EINVAL ? 0 : LastError();
  close(fd);
  return e;
}

unsigned NewFilePermissions() {
  // Reading the mask means setting it, so it is put back at once.
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

bool IsDevicePath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Links and ".." followed as far as the path exists.
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) p = fs::path(path).lexically_normal();
  // A link that names nothing (the link to a printer that is unplugged) is
  // followed too: opening it to create would make the file it names.
  for (int hops = 0; hops < 16 && !ec && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = fs::weakly_canonical(p.parent_path() / target, ec);
  }
  // /dev/shm is a file system for files like any other.
  auto it = p.begin();
  if (!p.is_absolute() || it == p.end() || ++it == p.end() || *it != "dev") return false;
  return ++it == p.end() || *it != "shm";
}

}  // namespace korva
