#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace korva::signals {

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT};

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t deferring = 0;
volatile sig_atomic_t endingSignal = 0;
volatile sig_atomic_t resizePending = 0;
struct sigaction cursesResize {};

void Wake() {
  const int saved = errno;
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    (void)!write(wakePipe[1], &byte, 1);
  }
  errno = saved;
}

void OnEnding(int sig) {
  if (!deferring) {
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  if (endingSignal == 0) endingSignal = sig;
  Wake();
}

void OnResize(int sig) {
  resizePending = 1;
  if (cursesResize.sa_handler != SIG_DFL && cursesResize.sa_handler != SIG_IGN) {
    if (cursesResize.sa_flags & SA_SIGINFO) {
      // ncurses installs a plain handler; a three-argument one gets no details.
      cursesResize.sa_sigaction(sig, nullptr, nullptr);
    } else {
      cursesResize.sa_handler(sig);
    }
  }
  Wake();
}

}  // namespace

void Install() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  struct sigaction sa {};
  sa.sa_handler = OnEnding;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndingSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : kEndingSignals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    // A signal the user's shell ignores (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

void WatchResize() {
  struct sigaction current {};
  sigaction(SIGWINCH, nullptr, &current);
  if (current.sa_handler == OnResize) return;
  struct sigaction sa {};
  sa.sa_handler = OnResize;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &cursesResize);
}

void Defer(bool on) {
  deferring = on ? 1 : 0;
}

int WakeFd() {
  return wakePipe[0];
}

int Take(bool& resized) {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
  resized = resizePending != 0;
  resizePending = 0;
  return endingSignal;
}

}  // namespace korva::signals
