#include "platform/children.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace korva {

namespace {

constexpr auto kGroupPoll = std::chrono::milliseconds(10);

bool GroupGone(pid_t group) {
  return kill(-group, 0) != 0 && errno == ESRCH;
}

void Pause(std::chrono::nanoseconds length) {
  timespec ts{static_cast<time_t>(length.count() / 1000000000),
              static_cast<long>(length.count() % 1000000000)};
  nanosleep(&ts, nullptr);
}

}  // namespace

int ChildEndFd(pid_t pid) {
  // By number: the C library's declaration is not usable from C++ everywhere.
  // The descriptor is close-on-exec.
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool ChildEnded(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == ECHILD;
  }
  return info.si_pid == pid;
}

int ReapChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return status;
}

int EndProcessGroups(pid_t child, const std::vector<pid_t>& groups,
                     std::initializer_list<int> signals, double graceSeconds) {
  for (pid_t g : groups) {
    for (int sig : signals) kill(-g, sig);
    kill(-g, SIGCONT);
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration<double>(graceSeconds);
  int status = 0;
  bool reaped = child < 0;
  for (;;) {
    if (!reaped) {
      const pid_t r = waitpid(child, &status, WNOHANG);
      reaped = r == child || (r < 0 && errno == ECHILD);
    }
    // Once the child is reaped its group's id is free only when the group is
    // empty, so a group that answers is still the one that was started.
    if (reaped && std::all_of(groups.begin(), groups.end(), GroupGone)) return status;
    if (Clock::now() >= deadline) break;
    Pause(kGroupPoll);
  }
  for (pid_t g : groups) kill(-g, SIGKILL);
  if (!reaped) status = ReapChild(child);
  return status;
}

}  // namespace korva
