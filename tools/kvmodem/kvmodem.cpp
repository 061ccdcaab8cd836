// kvmodem: a simulated Hayes modem on a pseudo-terminal, for trying KORVA
// without hardware and for tests.
//
//   kvmodem --link PATH [--script FILE] [--log FILE] [--fast | --delay-scale F]
//
// It creates a pseudo-terminal, makes PATH a symbolic link to its terminal side
// (replacing an earlier link there, never another kind of file) and answers
// what arrives there as the interpreter in hayes.h does, until SIGTERM,
// SIGINT or SIGHUP; then it removes the link, if the link is still its own.
// A pseudo-terminal has no DTR: the last program closing the terminal side
// stands for DTR dropping, and hangs a call up (unless AT&D0). It also clears
// the exclusive use a program killed while it held the line leaves behind.
// It waits in poll() and uses no CPU while idle.
//
// --script FILE replaces the built-in dial rules with a table; one rule a line:
//
//   PATTERN  [DELAY REPLY [; DELAY REPLY ...]]
//
// (the format is described in full in rules.h and by --help). For example
//
//   # pattern   delay reply ; delay reply ...
//   555*        2 RINGING ; 30 NO ANSWER
//   *9          4 CONNECT 1200 ; 10 NO CARRIER
//   *           3 BUSY
//
// --log FILE appends every line received (<) and sent (>) and what the modem
// did (-), one a line after a local timestamp with milliseconds; control
// characters are written as <CR>, <LF> or <xx>. Echo is not logged again.
// --fast makes the far end ten times quicker; --delay-scale F multiplies every
// reply delay by F. The escape guard time stays one second (register S12).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "tools/kvmodem/hayes.h"
#include "ui/ui.h"

namespace {

using kvmodem::Millis;

constexpr const char* kUsage =
    "Usage: kvmodem --link PATH [--script FILE] [--log FILE] [--fast | --delay-scale F]\n"
    "       kvmodem --help | --version\n"
    "\n"
    "A simulated Hayes modem on a pseudo-terminal. PATH becomes a symbolic link to\n"
    "the terminal; open it as a serial port. Ends on SIGTERM, SIGINT or SIGHUP.\n"
    "\n"
    "  --link PATH       where to put the link (an earlier link there is replaced)\n"
    "  --script FILE     dial rules from FILE instead of the built-in ones\n"
    "  --log FILE        append every line received (<) and sent (>), and what the\n"
    "                    modem did (-), to FILE: \"YYYY-MM-DD HH:MM:SS.mmm < ATDT5551234\"\n"
    "  --fast            the far end answers ten times sooner\n"
    "  --delay-scale F   multiply every reply delay by F (0 answers at once)\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Built-in dial rules, by the last digit of the number dialed:\n"
    "  0-3 RINGING after 2 s, then the far end keeps ringing\n"
    "  4-6 BUSY after 3 s   7 NO ANSWER after 6 s   8 NO DIALTONE after 2 s\n"
    "  9   CONNECT 1200 after 4 s (a data call; +++ with 1 s guard times escapes)\n"
    "Any character sent while a call is being set up stops it: NO CARRIER.\n"
    "When the last program that opened the line closes it, a call is hung up, as\n"
    "when DTR drops (AT&D0 turns that off).\n"
    "\n"
    "Script format, one rule a line, the first matching rule wins; blank lines\n"
    "and lines starting with # are ignored:\n"
    "  PATTERN  [DELAY REPLY [; DELAY REPLY ...]]\n"
    "  PATTERN  the number after ATDT/ATDP, blanks removed; * any run, ? any one\n"
    "  DELAY    seconds after the previous reply (fractions allowed, up to 3600)\n"
    "  REPLY    text up to the next ; or the end of the line. CONNECT... starts a\n"
    "           data call; OK, BUSY, NO CARRIER, NO ANSWER, NO DIALTONE, ERROR end\n"
    "           the attempt; other texts (RINGING) leave it going. In a data call\n"
    "           NO CARRIER ends it and other texts arrive as lines of data.\n"
    "  A pattern without replies rings silently; an unmatched number gets\n"
    "  NO CARRIER after 1 s.\n"
    "Example:\n"
    "  555*   2 RINGING ; 30 NO ANSWER\n"
    "  *9     4 CONNECT 1200 ; 10 NO CARRIER\n"
    "  *      3 BUSY\n";

// Output for a host that reads nothing is kept up to this much.
constexpr size_t kPendingLimit = 1 << 16;

volatile sig_atomic_t gStop = 0;

void OnStopSignal(int) {
  gStop = 1;
}

struct Options {
  std::string link;
  std::string script;
  std::string log;
  double delayScale = 1.0;
};

[[noreturn]] void Fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "kvmodem: %s\n", message.c_str());
  std::exit(status);
}

// A plain decimal number: digits with at most one point, nothing else (no
// sign, exponent, hexadecimal, "inf" or blanks, which strtod would take).
bool ParseScale(const std::string& text, double& scale) {
  bool digit = false, point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit || text.size() > 32) return false;
  scale = std::strtod(text.c_str(), nullptr);
  return scale <= 1000;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    size_t eq = arg.find('=');
    bool inlineValue = arg.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inlineValue) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    auto next = [&]() -> std::string {
      if (inlineValue) return value;
      if (i + 1 >= argc) Fail(arg + " needs a value (see --help)", 2);
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--version") {
      std::printf("kvmodem (KORVA) %s\n", korva::kProgramVersion);
      std::exit(0);
    } else if (arg == "--link") {
      o.link = next();
    } else if (arg == "--script") {
      o.script = next();
    } else if (arg == "--log") {
      o.log = next();
    } else if (arg == "--fast") {
      o.delayScale = 0.1;
    } else if (arg == "--delay-scale") {
      std::string text = next();
      if (!ParseScale(text, o.delayScale)) Fail("--delay-scale: '" + text + "' is not a factor", 2);
    } else {
      Fail("unknown argument '" + arg + "' (see --help)", 2);
    }
  }
  if (o.link.empty()) Fail("--link PATH is required (see --help)", 2);
  return o;
}

// A script larger than this is no table of dial rules.
constexpr off_t kScriptLimit = 1 << 20;

// Opens without blocking (a FIFO with no writer would hang the open) and takes
// only a regular file of at most kScriptLimit bytes.
std::string ReadScript(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) Fail(path + ": " + std::strerror(errno), 2);
  struct stat st;
  if (fstat(fd, &st) != 0) Fail(path + ": " + std::strerror(errno), 2);
  const char* refusal = nullptr;
  if (!S_ISREG(st.st_mode)) {
    refusal = S_ISDIR(st.st_mode) ? "is a directory, not a script" : "is not a regular file";
  } else if (st.st_size > kScriptLimit) {
    refusal = "is larger than 1 MB; not a script";
  }
  if (refusal != nullptr) {
    close(fd);
    Fail(path + " " + refusal, 2);
  }
  std::string text;
  char chunk[65536];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(chunk, static_cast<size_t>(n));
    if (text.size() > static_cast<size_t>(kScriptLimit)) break;  // grew while read
  }
  const int readError = n < 0 ? errno : 0;
  close(fd);
  if (readError != 0) Fail(path + ": " + std::strerror(readError), 2);
  if (text.size() > static_cast<size_t>(kScriptLimit)) Fail(path + " is larger than 1 MB", 2);
  return text;
}

kvmodem::DialRules LoadRules(const std::string& path) {
  if (path.empty()) return kvmodem::DialRules::BuiltIn();
  kvmodem::DialRules rules;
  std::string error;
  if (!kvmodem::DialRules::FromScript(ReadScript(path), rules, error)) Fail(path + ": " + error, 2);
  return rules;
}

Millis MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Millis>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class LogFile {
 public:
  explicit LogFile(const std::string& path) {
    if (path.empty()) return;
    // Opened without blocking, so that a FIFO is refused rather than waited on
    // (with no reader it fails with ENXIO; with one, fstat tells it).
    int fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0 && errno == ENXIO) Fail(path + " is a FIFO; the log must be a file", 2);
    if (fd < 0) Fail(path + ": " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
      close(fd);
      Fail(path + " is not a file; the log must be a file", 2);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file_ = fdopen(fd, "a");
    if (file_ == nullptr) Fail(path + ": " + std::strerror(errno));
  }
  ~LogFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  void Write(char direction, const std::string& text) {
    if (file_ == nullptr) return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(file_, "%s.%03ld %c %s\n", stamp, ts.tv_nsec / 1000000, direction,
                 kvmodem::Printable(text).c_str());
    std::fflush(file_);
  }

 private:
  FILE* file_ = nullptr;
};

// The pseudo-terminal. kvmodem keeps its terminal side open too, so that the
// line stays up while no program has it open (otherwise every poll would
// report a hang-up) and so that its raw settings stay in force.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string slaveName;
};

Pty OpenPty() {
  Pty p;
  p.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (p.master < 0 || grantpt(p.master) != 0 || unlockpt(p.master) != 0) {
    Fail(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
  }
  char name[PATH_MAX];
  if (ptsname_r(p.master, name, sizeof name) != 0) {
    Fail(std::string("cannot name the pseudo-terminal: ") + std::strerror(errno));
  }
  p.slaveName = name;
  p.slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (p.slave < 0) Fail(p.slaveName + ": " + std::strerror(errno));
  // Raw from the start: with the default echo the terminal side would hand the
  // modem's own answers back to it as commands.
  termios t;
  if (tcgetattr(p.slave, &t) == 0) {
    cfmakeraw(&t);
    cfsetspeed(&t, B1200);
    tcsetattr(p.slave, TCSANOW, &t);
  }
  fcntl(p.master, F_SETFL, fcntl(p.master, F_GETFL) | O_NONBLOCK);
  return p;
}

void MakeLink(const std::string& target, const std::string& link) {
  struct stat st;
  if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    Fail(link + " exists and is not a symbolic link; not replacing it");
  }
  // Made beside the link and renamed over it, so the name never dangles.
  std::string temp = link + ".kvmodem-" + std::to_string(getpid());
  unlink(temp.c_str());
  if (symlink(target.c_str(), temp.c_str()) != 0) Fail(link + ": " + std::strerror(errno));
  if (rename(temp.c_str(), link.c_str()) != 0) {
    int e = errno;
    unlink(temp.c_str());
    Fail(link + ": " + std::strerror(e));
  }
}

// Removes the link unless another kvmodem has replaced it meanwhile.
void RemoveLink(const std::string& target, const std::string& link) {
  char buf[PATH_MAX];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  if (n > 0 && std::string(buf, static_cast<size_t>(n)) == target) unlink(link.c_str());
}

void Drain(int master, std::string& pending) {
  while (!pending.empty()) {
    ssize_t n = write(master, pending.data(), pending.size());
    if (n > 0) {
      pending.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal side is full: the rest waits for POLLOUT
    }
  }
}

// Whether another program holds a descriptor on the terminal side `line`, as
// the descriptor tables in /proc show it: every program's for root, else the
// user's own, which with root's are the programs that can open a terminal the
// user owns. Nothing when /proc cannot be read.
std::optional<bool> HeldElsewhere(dev_t line) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  const std::string self = std::to_string(getpid());
  bool held = false;
  for (const dirent* p = readdir(proc); p != nullptr && !held; p = readdir(proc)) {
    if (p->d_name[0] < '0' || p->d_name[0] > '9' || self == p->d_name) continue;
    const std::string fdDir = std::string("/proc/") + p->d_name + "/fd/";
    DIR* fds = opendir(fdDir.c_str());
    if (fds == nullptr) continue;  // ended meanwhile, or another user's
    for (const dirent* f = readdir(fds); f != nullptr && !held; f = readdir(fds)) {
      struct stat st {};
      held = f->d_name[0] != '.' && stat((fdDir + f->d_name).c_str(), &st) == 0 &&
             S_ISCHR(st.st_mode) && st.st_rdev == line;
    }
    closedir(fds);
  }
  closedir(proc);
  return held;
}

// Watches the terminal side being opened and closed by other programs. A
// pseudo-terminal has no DTR line; the host closing its last descriptor stands
// for it, so that a program that ends in the middle of a call leaves the modem
// on-hook, as a modem set to &D2 would be.
class HostWatch {
 public:
  explicit HostWatch(const std::string& slaveName) {
    struct stat st {};
    if (stat(slaveName.c_str(), &st) == 0) line_ = st.st_rdev;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, slaveName.c_str(), IN_OPEN | IN_CLOSE) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~HostWatch() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }
  // Takes the events in; true when the last host descriptor has been closed.
  bool LastClosed() {
    bool closed = false, anyClose = false;
    alignas(inotify_event) char buf[4096];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) {
      for (ssize_t i = 0; i < n;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(buf + i);
        if (e->mask & IN_OPEN) ++opens_;
        anyClose |= (e->mask & IN_CLOSE) != 0;
        if ((e->mask & IN_CLOSE) && opens_ > 0 && --opens_ == 0) closed = true;
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    // The kernel folds an event into the one before it while that one is the
    // same and unread: two closes close together count as one, and the count
    // would never come down to none. A close that leaves programs counted is
    // checked against the descriptor tables.
    if (anyClose && opens_ > 0 && HeldElsewhere(line_) == false) {
      opens_ = 0;
      closed = true;
    }
    return closed;
  }
  // No other program has the line open (as far as the events taken in say).
  bool Idle() const { return opens_ == 0; }

 private:
  int fd_ = -1;
  int opens_ = 0;
  dev_t line_ = 0;
};

// A program that ends without letting go of the line (killed, or crashed)
// leaves the exclusive-use flag it set on the terminal side. kvmodem's own
// descriptor keeps that side in being, so the flag would stay, and every
// later open by any user but root would fail with EBUSY: with no program
// left on the line, the flag goes.
void ReleaseExclusiveUse(const Pty& pty, LogFile& log) {
  int exclusive = 0;
  if (ioctl(pty.slave, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) return;
  if (ioctl(pty.slave, TIOCNXCL) == 0)
    log.Write('-', "exclusive use left by the last program cleared");
}

void Serve(const Pty& pty, HostWatch& host, kvmodem::HayesModem& modem, LogFile& log,
           const sigset_t& waitMask) {
  std::string pending;
  Millis quietUntil = 0;  // after a read error, a pause instead of a busy loop
  while (!gStop) {
    Millis now = MonotonicMs();
    std::optional<Millis> due = modem.NextDeadline();
    Millis wait = due ? (*due > now ? *due - now : 0) : -1;
    if (quietUntil > now && (wait < 0 || wait > quietUntil - now)) wait = quietUntil - now;
    pollfd fds[2] = {{pty.master, 0, 0}, {host.fd(), POLLIN, 0}};
    if (quietUntil <= now) fds[0].events |= POLLIN;
    if (!pending.empty()) fds[0].events |= POLLOUT;
    timespec timeout{static_cast<time_t>(wait / 1000), static_cast<long>(wait % 1000) * 1000000};
    int ready = ppoll(fds, 2, wait < 0 ? nullptr : &timeout, &waitMask);
    if (ready < 0 && errno != EINTR) Fail(std::string("poll: ") + std::strerror(errno));
    now = MonotonicMs();
    // Before the bytes: a host that closed and opened again has its commands
    // taken in command mode.
    if (ready > 0 && (fds[1].revents & POLLIN) && host.LastClosed()) {
      // What the host did not read goes with it, as the next opening discards it.
      modem.HostClosed();
      pending.clear();
      if (host.Idle()) ReleaseExclusiveUse(pty, log);
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char chunk[4096];
      ssize_t n = read(pty.master, chunk, sizeof chunk);
      if (n > 0) {
        modem.Receive(std::string_view(chunk, static_cast<size_t>(n)), now);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        quietUntil = now + 100;
      }
    }
    modem.Advance(now);
    for (const kvmodem::LogLine& line : modem.TakeLog()) log.Write(line.direction, line.text);
    pending += modem.TakeOutput();
    if (pending.size() > kPendingLimit) pending.erase(0, pending.size() - kPendingLimit);
    Drain(pty.master, pending);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  kvmodem::DialRules rules = LoadRules(options.script);
  LogFile log(options.log);

  // The stop signals are let through only while waiting in ppoll, so one that
  // arrives between two waits is not missed.
  sigset_t stopSignals, waitMask;
  sigemptyset(&stopSignals);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, sig);
  sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigdelset(&waitMask, sig);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  Pty pty = OpenPty();
  kvmodem::HayesModem modem(rules, options.delayScale);
  HostWatch host(pty.slaveName);  // before the link, so that no opening is missed
  MakeLink(pty.slaveName, options.link);
  log.Write('-', "kvmodem on " + pty.slaveName + ", linked as " + options.link);
  if (host.fd() < 0) log.Write('-', "cannot watch the line being closed; calls stay up then");

  Serve(pty, host, modem, log, waitMask);

  RemoveLink(pty.slaveName, options.link);
  log.Write('-', "ended");
  close(pty.slave);
  close(pty.master);
  return 0;
}
