#include "platform/ownterminal.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace korva {

namespace {

// The controlling terminal's device number, from /proc/self/stat (its
// seventh field); 0 when there is none.
dev_t ControllingTerminal() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name in parentheses may hold blanks; the fields follow its ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0;
  unsigned long ttyNr = 0;
  if (!(fields >> state >> ppid >> pgrp >> session >> ttyNr)) return 0;
  return makedev((ttyNr >> 8) & 0xfff, (ttyNr & 0xff) | ((ttyNr >> 12) & 0xfff00));
}

}  // namespace

bool IsOwnTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  if (st.st_rdev == makedev(5, 0)) return true;
  const dev_t controlling = ControllingTerminal();
  if (controlling != 0 && st.st_rdev == controlling) return true;
  for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat o {};
    if (isatty(own) && fstat(own, &o) == 0 && S_ISCHR(o.st_mode) && o.st_rdev == st.st_rdev) {
      return true;
    }
  }
  return false;
}

}  // namespace korva
