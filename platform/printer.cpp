#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "platform/errors.h"
#include "platform/signals.h"

extern char** environ;

namespace korva {

namespace {

constexpr double kCommandPollSeconds = 0.02;

double MonotonicNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A full disk or file system is the printer's "out of paper"; every other
// failure is a device fault.
int PrinterError(int e) {
  return e == ENOSPC || e == EDQUOT || e == EFBIG ? err::OutOfPaper : err::DeviceFault;
}

// The command's standard input is the pipe, its output goes nowhere, and it
// gets the signals' default dispositions (an ignored one would stay ignored) in a
// process group of its own, so that it is not ended with the terminal.
int SpawnCommand(const std::string& command, int inputFd, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGWINCH}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::string shell = "/bin/sh", dashC = "-c", text = command;
  char* argv[] = {shell.data(), dashC.data(), text.data(), nullptr};
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

}  // namespace

PrinterTarget PrinterTargetFrom(const char* setting) {
  std::string text = setting != nullptr && *setting != '\0' ? setting : kDefaultPrinter;
  if (text.front() == '|') return {true, text.substr(1)};
  return {false, text};
}

Printer::Printer(std::function<void()> handleSignals, std::function<void(double)> rest,
                 double limitSeconds)
    : handleSignals_(std::move(handleSignals)), rest_(std::move(rest)), limit_(limitSeconds) {}

Printer::~Printer() {
  if (fd_ >= 0) close(fd_);
  // A command still reading is left to finish its job on its own.
}

int Printer::Open(const PrinterTarget& target) {
  ReapLeftBehind();
  if (!target.command) {
    // Non-blocking: a device that stalls is waited for with a limit, and a FIFO
    // without a reader is a fault rather than a hang.
    fd_ = open(target.text.c_str(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    return fd_ >= 0 ? 0 : PrinterError(errno);
  }
  if (target.text.find_first_not_of(' ') == std::string::npos) return err::DeviceFault;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return err::DeviceFault;
  pid_t pid = -1;
  const int rc = SpawnCommand(target.text, fds[0], pid);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return err::DeviceFault;
  }
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  fd_ = fds[1];
  child_ = pid;
  return 0;
}

int Printer::WaitWritable(double seconds) {
  pollfd fds[2] = {{fd_, POLLOUT, 0}, {signals::WakeFd(), POLLIN, 0}};
  const int n = fds[1].fd >= 0 ? 2 : 1;
  poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::max(seconds, 0.0) * 1000) + 1);
  handleSignals_();
  return fds[0].revents;
}

int Printer::Write(const std::string& bytes, const PrinterTarget& target) {
  if (fd_ < 0) {
    if (int e = Open(target)) return e;
  }
  size_t done = 0;
  double lastProgress = MonotonicNow();
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      lastProgress = MonotonicNow();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return PrinterError(errno);
    const double left = lastProgress + limit_ - MonotonicNow();
    if (left <= 0) return err::DeviceTimeout;
    WaitWritable(left);
  }
  return 0;
}

int Printer::WaitForCommand() {
  const double end = MonotonicNow() + limit_;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(child_, &status, WNOHANG);
    if (r == child_) {
      child_ = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : err::DeviceFault;
    }
    if (r < 0 && errno != EINTR) {
      child_ = -1;
      return err::DeviceFault;
    }
    if (MonotonicNow() >= end) {
      // A command that hangs must not hang the program: it is left to end on
      // its own and reaped later.
      leftBehind_.push_back(child_);
      child_ = -1;
      return err::DeviceFault;
    }
    rest_(kCommandPollSeconds);
  }
}

int Printer::End() {
  if (fd_ < 0) return 0;
  const int closed = close(fd_);
  const int closeErrno = errno;
  fd_ = -1;
  if (child_ >= 0) return WaitForCommand();
  ReapLeftBehind();
  return closed == 0 ? 0 : PrinterError(closeErrno);
}

void Printer::ReapLeftBehind() {
  std::erase_if(leftBehind_, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || r < 0;
  });
}

}  // namespace korva
