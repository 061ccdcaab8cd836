#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>

#include "platform/children.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/ownterminal.h"

extern char** environ;

namespace korva {

namespace {

// Without a descriptor for the command's end, the waits look again this often.
constexpr double kCommandPollSeconds = 0.05;
// A wait that only input, a signal or the command ends.
constexpr double kUntilSomethingHappens = 3600;
constexpr double kCancelGraceSeconds = 2;

double MonotonicNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A full disk or file system, or a file at its size limit, is the printer's
// "out of paper"; every other failure is a device fault.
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
  for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGWINCH, SIGXFSZ}) {
    sigaddset(&defaults, sig);
  }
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

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

PrinterTarget PrinterTargetFrom(const char* setting) {
  std::string text = setting != nullptr && *setting != '\0' ? setting : kDefaultPrinter;
  if (text.front() == '|') return {true, text.substr(1)};
  return {false, text};
}

Printer::Printer(Wait wait, double stallSeconds) : wait_(std::move(wait)), stall_(stallSeconds) {}

Printer::~Printer() {
  // A command still reading is left to finish its job on its own.
  CloseFd(fd_);
  CloseFd(unreadFd_);
  CloseFd(childEnd_);
}

int Printer::Open(const PrinterTarget& target) {
  return target.command ? OpenCommand(target.text) : OpenPath(target.text);
}

int Printer::OpenPath(const std::string& path) {
  // Non-blocking: a device that stalls is waited for with a limit, and a FIFO
  // without a reader is a fault rather than a hang.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  if (!IsDevicePath(path)) flags |= O_CREAT;
  fd_ = open(path.c_str(), flags, 0666);
  if (fd_ < 0) return PrinterError(errno);
  // The terminal the program draws on is no printer: a listing's control
  // codes would go out among the screen's.
  if (IsOwnTerminal(fd_)) {
    CloseFd(fd_);
    return err::DeviceFault;
  }
  struct stat st {};
  file_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  fileStart_ = file_ ? st.st_size : 0;
  jobBytes_ = 0;
  jobError_ = 0;
  return 0;
}

int Printer::OpenCommand(const std::string& command) {
  if (command.find_first_not_of(' ') == std::string::npos) return err::DeviceFault;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return err::DeviceFault;
  pid_t pid = -1;
  if (SpawnCommand(command, fds[0], pid) != 0) {
    close(fds[0]);
    close(fds[1]);
    return err::DeviceFault;
  }
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  fd_ = fds[1];
  unreadFd_ = fds[0];
  child_ = pid;
  childEnd_ = ChildEndFd(pid);
  file_ = false;
  jobError_ = 0;
  return 0;
}

int Printer::Write(const std::string& bytes, const PrinterTarget& target,
                   const PrinterCancel& cancel) {
  if (fd_ < 0) {
    if (int e = Open(target)) return e;
  }
  if (jobError_ != 0) return jobError_;
  size_t done = 0;
  double lastProgress = MonotonicNow();
  while (done < bytes.size()) {
    const size_t want = bytes.size() - done;
    const ssize_t n = write(fd_, bytes.data() + done, want);
    if (n > 0) {
      done += static_cast<size_t>(n);
      if (!file_) {
        lastProgress = MonotonicNow();
        continue;
      }
      jobBytes_ += n;
      // A file that takes only part of a write is full or at its size limit.
      if (static_cast<size_t>(n) < want) return FailJob(err::OutOfPaper);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return FailJob(PrinterError(errno));
    if (file_) return FailJob(err::OutOfPaper);
    if (int e = WaitToWrite(lastProgress, cancel)) return e;
  }
  return 0;
}

int Printer::WaitToWrite(double lastProgress, const PrinterCancel& cancel) {
  const bool command = child_ >= 0;
  double seconds = kUntilSomethingHappens;
  if (!command) {
    seconds = lastProgress + stall_ - MonotonicNow();
    if (seconds <= 0) return err::DeviceTimeout;
  } else if (childEnd_ < 0) {
    seconds = kCommandPollSeconds;
  }
  pollfd fds[2] = {{fd_, POLLOUT, 0}, {childEnd_, POLLIN, 0}};
  const bool input = wait_(std::span(fds, command ? 2 : 1), seconds);
  if (input && cancel && cancel()) return CancelJob();
  // The command is gone with bytes of the job still to take.
  if (command && ChildEnded(child_)) return err::DeviceFault;
  return 0;
}

int Printer::WaitForCommand(const PrinterCancel& cancel) {
  while (!ChildEnded(child_)) {
    pollfd fds[1] = {{childEnd_, POLLIN, 0}};
    const bool input = wait_(fds, childEnd_ >= 0 ? kUntilSomethingHappens : kCommandPollSeconds);
    if (input && cancel && cancel()) return CancelJob();
  }
  const int status = ReapChild(child_);
  int unread = 0;
  if (ioctl(unreadFd_, FIONREAD, &unread) != 0) unread = 0;
  CloseChannel();
  const bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return succeeded && unread == 0 ? 0 : err::DeviceFault;
}

int Printer::End(const PrinterCancel& cancel) {
  if (fd_ < 0) return 0;
  const int closed = close(fd_);
  const int closeErrno = errno;
  fd_ = -1;
  if (child_ >= 0) return WaitForCommand(cancel);
  CloseChannel();
  return closed == 0 ? 0 : PrinterError(closeErrno);
}

int Printer::FailJob(int error) {
  if (!file_) return error;
  // Cut back only while the file ends with this job's bytes: another program
  // that appended meanwhile keeps what it wrote.
  struct stat st {};
  if (fstat(fd_, &st) == 0 && st.st_size == fileStart_ + jobBytes_) {
    if (ftruncate(fd_, fileStart_) == 0) jobBytes_ = 0;
  }
  jobError_ = error;
  return error;
}

int Printer::CancelJob() {
  // The command is told to end before its input closes, so that it does not
  // take the end of its input for the end of a job to print.
  if (child_ >= 0) EndProcessGroups(child_, {child_}, {SIGTERM}, kCancelGraceSeconds);
  CloseFd(fd_);
  CloseChannel();
  return kPrinterCanceled;
}

void Printer::EndCommand(double graceSeconds) {
  if (child_ < 0) return;
  EndProcessGroups(child_, {child_}, {SIGTERM}, graceSeconds);
  CloseFd(fd_);
  CloseChannel();
}

void Printer::CloseChannel() {
  CloseFd(unreadFd_);
  CloseFd(childEnd_);
  child_ = -1;
  file_ = false;
  jobError_ = 0;
}

}  // namespace korva
