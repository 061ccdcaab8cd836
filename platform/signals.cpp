#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korva::signals {

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kLongestRestore = 512;

// What a crash gives back; written while no signal can read it halfway
// (armed is cleared first and set last).
volatile sig_atomic_t restoreArmed = 0;
int restoreFd = -1, restoreOutFd = -1;
termios restoreModes{};
char restoreBytes[kLongestRestore];
size_t restoreLength = 0;
struct sigaction crashBefore[NSIG] {};

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t deferring = 0;
volatile sig_atomic_t endingSignal = 0;
volatile sig_atomic_t resizePending = 0;
volatile sig_atomic_t suspendPending = 0;
volatile sig_atomic_t continuedPending = 0;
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

void RestoreTerminalNow() {
  if (!restoreArmed) return;
  restoreArmed = 0;
  size_t done = 0;
  while (done < restoreLength) {
    const ssize_t n = write(restoreOutFd, restoreBytes + done, restoreLength - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  tcsetattr(restoreFd, TCSANOW, &restoreModes);
}

// Gives the terminal back, then lets the signal end the program. A signal
// sent (kill, raise, abort) ends it by its default action: raised again, it
// waits until this handler returns. A real fault goes to the handler that was
// there before ours (a sanitizer's report, or the default): it recurs as soon
// as this handler returns.
void OnCrash(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  RestoreTerminalNow();
  const bool sent = info == nullptr || info->si_code <= 0;
  struct sigaction next = crashBefore[sig];
  if (sent || next.sa_handler == SIG_IGN) {
    next = {};
    next.sa_handler = SIG_DFL;
  }
  sigaction(sig, &next, nullptr);
  if (sent) raise(sig);
  errno = saved;
}

void OnPipe(int) {}

void OnFileSizeLimit(int) {}

// A stop asked for from the keyboard or by kill -TSTP waits, like an ending
// signal, for the platform to give the terminal back first; with nothing to
// give back the program stops at once.
void OnSuspend(int) {
  if (!deferring) {
    kill(getpid(), SIGSTOP);
    return;
  }
  suspendPending = 1;
  Wake();
}

// Also after a SIGSTOP, which no program can catch: whatever the shell did
// to the terminal meanwhile, the platform takes it again and redraws.
void OnContinue(int) {
  continuedPending = 1;
  Wake();
}

// Catches `sig` with `handler`; the system calls it interrupts go on. The
// action it had is kept in `before` when one is given.
void CatchSignal(int sig, void (*handler)(int), struct sigaction* before = nullptr) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, before);
}

// Whether the program was started with `sig` ignored (by nohup, or a shell
// without job control for SIGTSTP): it then stays ignored.
bool StartedIgnored(int sig) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

void InstallSuspend() {
  CatchSignal(SIGTSTP, OnSuspend);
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

void OpenWakePipe() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
}

// One ending signal at a time: each blocks the others while its handler runs.
void CatchEndingSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnEnding;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndingSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : kEndingSignals) {
    if (!StartedIgnored(sig)) sigaction(sig, &sa, nullptr);
  }
}

// Installed once: the handler that was there before ours is kept for a fault.
void CatchCrashSignals() {
  struct sigaction crash {};
  crash.sa_sigaction = OnCrash;
  crash.sa_flags = SA_SIGINFO;
  sigemptyset(&crash.sa_mask);
  for (int sig : kCrashSignals) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == OnCrash) continue;
    sigaction(sig, &crash, &crashBefore[sig]);
  }
}

}  // namespace

void InstallHandlers() {
  OpenWakePipe();
  CatchEndingSignals();
  CatchCrashSignals();
  if (!StartedIgnored(SIGTSTP)) InstallSuspend();
  CatchSignal(SIGCONT, OnContinue);
  if (!StartedIgnored(SIGPIPE)) CatchSignal(SIGPIPE, OnPipe);
  CatchFileSizeLimit();
  // Left ignored by whatever started us, SIGCHLD would have the kernel reap
  // our children at once, and a printer command or shell that failed could
  // not be told from one that worked.
  if (StartedIgnored(SIGCHLD)) signal(SIGCHLD, SIG_DFL);
}

void CatchFileSizeLimit() {
  CatchSignal(SIGXFSZ, OnFileSizeLimit);
}

void ArmCrashRestore(int fd, const termios& modes, int outFd, const std::string& bytes) {
  restoreArmed = 0;
  restoreFd = fd;
  restoreOutFd = outFd;
  restoreModes = modes;
  restoreLength = std::min(bytes.size(), kLongestRestore);
  std::memcpy(restoreBytes, bytes.data(), restoreLength);
  restoreArmed = 1;
}

void DisarmCrashRestore() {
  restoreArmed = 0;
}

void WatchResize() {
  struct sigaction current {};
  sigaction(SIGWINCH, nullptr, &current);
  if (current.sa_handler == OnResize) return;
  CatchSignal(SIGWINCH, OnResize, &cursesResize);
}

void DeferEndingSignals(bool on) {
  deferring = on ? 1 : 0;
}

int WakeFd() {
  return wakePipe[0];
}

int TakeEndingSignal(bool& resized) {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
  resized = resizePending != 0;
  resizePending = 0;
  return endingSignal;
}

bool TakeSuspend() {
  const bool pending = suspendPending != 0;
  suspendPending = 0;
  return pending;
}

bool TakeContinued() {
  const bool pending = continuedPending != 0;
  continuedPending = 0;
  return pending;
}

void StopNow() {
  // Stopped by SIGTSTP itself, so that the shell reports the stop as one
  // asked for; the handler is back once the program runs again.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGTSTP, &plain, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigset_t before{};
  sigprocmask(SIG_UNBLOCK, &only, &before);
  raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  InstallSuspend();
}

}  // namespace korva::signals
