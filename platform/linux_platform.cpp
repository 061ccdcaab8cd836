// The Linux platform: the terminal (platform/terminal), sound (platform/sound)
// and the serial line (platform/serial) behind the one interface, with the
// waits, the clock, the environment and the hand-over between the programs.
//
// Every wait blocks in poll() on the terminal, the serial line and the signal
// pipe, so the program uses no processor time while it stands idle, and an
// ending signal is acted on at the next wait or the next look for input.
#include "platform/linux_platform.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/children.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/serial.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "platform/sound.h"
#include "platform/terminal.h"

namespace korva {

namespace {

constexpr const char* kLaunchFlagVariable = "KORVA_LAUNCHFLAG";
// The longest single wait; the program's waits are far shorter.
constexpr double kLongestWait = 86400;
// How long a child (a printer command, the command shell) has to end when an
// ending signal ends the program, before it is killed.
constexpr double kChildGraceSeconds = 1;

bool IsSet(const char* name) {
  return std::getenv(name) != nullptr;
}

bool NonEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// ncursesw needs a character set that holds the glyphs. Only the character
// type is taken from the user's locale: numbers keep the decimal point the
// program's formats expect.
void ChooseCharacterSet() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::string FindProgramDir(const char* argv0) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path;
  if (n > 0) {
    path.assign(buffer, static_cast<size_t>(n));
    // A program file replaced while it runs reads back with this mark.
    constexpr const char* kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.resize(path.size() - std::strlen(kDeleted));
  } else if (argv0 != nullptr) {
    path = argv0;
  }
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A wait's length in seconds, kept to what a wait can be.
double WaitLength(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return std::min(seconds, kLongestWait);
}

int PollMilliseconds(double seconds) {
  return static_cast<int>(std::ceil(std::max(seconds, 0.0) * 1000));
}

std::tm LocalNow(timespec& ts) {
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return tm;
}

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform(int argc, char** argv);
  ~LinuxPlatform() override;

  void PollInput() override;
  void WaitForInput(double seconds, WaitKind kind) override;
  void Sleep(double seconds) override;
  void Present() override;
  bool MouseAvailable() override { return term_.ReportsMouse(); }
  bool HasColour() override { return term_.ShowsColour(); }

  double TimeOfDay() override;
  std::string DateString() override;
  std::string TimeString() override;
  uint32_t Ticks() override;
  double SteadySeconds() override { return MonotonicSeconds(); }

  void Play(std::span<const Tone> tones, bool cue) override;

  std::optional<std::string> GetEnv(const std::string& name) override;
  void SetEnv(const std::string& name, const std::string& value) override;
  std::string ProgramDir() override { return programDir_; }
  int Exec(const std::string& hostPath, int flag) override;
  [[noreturn]] void Exit(int status, const std::vector<std::string>& lines) override;
  [[noreturn]] void Fatal(int number, const std::string& description) override;

  int RunShell() override;

  int SerialOpen(int port, const std::string& deviceText) override;
  void SerialClose() override;
  int SerialWrite(const std::string& bytes) override { return serial_.Write(bytes); }
  int SerialWaiting() override;
  std::string SerialRead(int count) override;

  int PrinterWrite(const std::string& bytes, const PrinterCancel& cancel) override;
  int PrinterEnd(const PrinterCancel& cancel) override;

 private:
  void TakeTerminal();
  void GiveBackTerminal();
  void UpdateDefer();
  // Ends the program for an ending signal; suspends for SIGTSTP; redraws
  // after a size change or a stop.
  void HandleSignals();
  // Gives the terminal back, stops, and takes the terminal again when the
  // program is continued.
  void Suspend();
  [[noreturn]] void End(int sig);
  // The printer's wait: the printer's descriptors with the terminal and the
  // signal pipe.
  bool PrinterWait(std::span<pollfd> fds, double seconds);
  // While the command shell runs: acts on a signal; true when it ends the program.
  bool EndingDuringShell(int& sig);
  // Sleeps, waking only to handle signals.
  void SleepHandlingSignals(double seconds);
  // Takes in terminal and serial input; true when any arrived. `reads` counts
  // what the terminal gave.
  bool TakeInput();
  // Takes in what the terminal has sent, counting the Esc keys it dropped.
  Terminal::Input DrainTerminal();
  // Shows the screen, or the notice on a terminal too small for it.
  void ShowScreen();

  Terminal term_;
  Sound sound_;
  SerialPort serial_;
  Printer printer_{[this](std::span<pollfd> fds, double s) { return PrinterWait(fds, s); }};
  bool serialHungUp_ = false;  // the line reports a hang-up: no use waiting on it
  bool resizeTaken_ = false;   // a size change handled since input was last taken
  bool playing_ = false;
  bool shellRunning_ = false;
  std::string programDir_;
};

LinuxPlatform::LinuxPlatform(int argc, char** argv)
    : term_(!IsSet("KORVA_NOMOUSE"), !NonEmpty("NO_COLOR")),
      sound_(
          SoundModeFrom(std::getenv("KORVA_SOUND")), kSpeakerDevice, [this] { term_.Bell(); },
          [this](double s) { SleepHandlingSignals(s); }) {
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
    args.emplace_back(argv[i]);
  launchFlag = LaunchFlagFrom(std::getenv(kLaunchFlagVariable));
  // Read once: a command shell started later must not inherit it.
  unsetenv(kLaunchFlagVariable);
  programDir_ = FindProgramDir(argc > 0 && argv != nullptr ? argv[0] : nullptr);
  ChooseCharacterSet();
  signals::InstallHandlers();  // SIGPIPE too: a printer command that ends early fails the write
}

LinuxPlatform::~LinuxPlatform() {
  sound_.Silence();
  GiveBackTerminal();
}

void LinuxPlatform::UpdateDefer() {
  // While the shell runs, an ending signal must end it before the program.
  signals::DeferEndingSignals(term_.IsUp() || playing_ || shellRunning_);
}

void LinuxPlatform::TakeTerminal() {
  if (term_.IsUp()) return;
  // From the first byte sent, an ending signal must wait for the terminal to
  // be given back.
  signals::DeferEndingSignals(true);
  std::string error;
  if (!term_.TakeUp(error)) Fatal(err::DeviceUnavailable, "Device unavailable: " + error);
  UpdateDefer();
}

void LinuxPlatform::GiveBackTerminal() {
  term_.GiveBack();
  UpdateDefer();
}

void LinuxPlatform::End(int sig) {
  sound_.Silence();
  // A printer command does not go on printing after the program has gone.
  printer_.EndCommand(kChildGraceSeconds);
  GiveBackTerminal();
  std::fflush(nullptr);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  _exit(128 + sig);
}

void LinuxPlatform::HandleSignals() {
  bool resized = false;
  const int sig = signals::TakeEndingSignal(resized);
  if (sig != 0) End(sig);
  if (signals::TakeSuspend()) Suspend();
  // Stopped from outside (SIGSTOP cannot be caught): the shell may have
  // written over the screen and changed the terminal's modes meanwhile.
  if (signals::TakeContinued() && term_.IsUp()) {
    term_.Retake();
    ShowScreen();
  }
  if (resized && term_.IsUp()) {
    const bool drawn = DrainTerminal().resized;
    if (term_.FollowSize() || drawn) ShowScreen();
    resizeTaken_ = true;
  }
}

Terminal::Input LinuxPlatform::DrainTerminal() {
  const Terminal::Input in = term_.Drain(keys, pointer);
  hiddenEscapes += in.hiddenEscapes;
  return in;
}

void LinuxPlatform::ShowScreen() {
  term_.Show(screen);
  screenHidden = term_.TooSmall();
}

void LinuxPlatform::Suspend() {
  const bool wasUp = term_.IsUp();
  sound_.Silence();
  GiveBackTerminal();
  std::fflush(nullptr);
  signals::StopNow();
  // Continued: the terminal is taken again below, whole.
  signals::TakeContinued();
  if (wasUp) {
    TakeTerminal();
    ShowScreen();
  }
}

void LinuxPlatform::SleepHandlingSignals(double seconds) {
  const double end = MonotonicSeconds() + WaitLength(seconds);
  for (;;) {
    const double left = end - MonotonicSeconds();
    if (left <= 0) return;
    pollfd wake{signals::WakeFd(), POLLIN, 0};
    poll(&wake, wake.fd >= 0 ? 1 : 0, PollMilliseconds(left));
    HandleSignals();
  }
}

bool LinuxPlatform::TakeInput() {
  resizeTaken_ = false;
  HandleSignals();
  // A size change is input too: a program waiting for a larger terminal
  // goes on at once.
  bool arrived = resizeTaken_;
  if (term_.IsUp()) {
    const Terminal::Input in = DrainTerminal();
    if (in.resized) ShowScreen();
    arrived = arrived || in.arrived || in.resized;
  }
  // Counted before the line is read, so that bytes this read brings in count
  // as arrived and end the wait.
  const int before = serial_.Buffered();
  serial_.Poll();
  return arrived || serial_.Buffered() > before;
}

void LinuxPlatform::PollInput() {
  TakeInput();
}

void LinuxPlatform::WaitForInput(double seconds, WaitKind kind) {
  (void)kind;  // the terminal treats pauses and idle waits alike
  Present();
  const double end = MonotonicSeconds() + WaitLength(seconds);
  if (TakeInput()) return;
  for (;;) {
    const double left = end - MonotonicSeconds();
    if (left <= 0) return;
    pollfd fds[3];
    nfds_t n = 0;
    fds[n++] = {signals::WakeFd(), POLLIN, 0};
    const nfds_t tty = n;
    fds[n++] = {term_.InputFd(), POLLIN, 0};
    const nfds_t line = n;
    fds[n++] = {serialHungUp_ ? -1 : serial_.fd(), POLLIN, 0};
    // Negative descriptors are skipped by poll.
    if (poll(fds, n, PollMilliseconds(left)) > 0) {
      if (fds[tty].revents & (POLLHUP | POLLERR | POLLNVAL)) End(SIGHUP);
      if (fds[line].revents & (POLLHUP | POLLERR | POLLNVAL)) serialHungUp_ = true;
    }
    if (TakeInput()) return;
    // The terminal said it had input but none came through (an incomplete
    // sequence): rest a moment rather than ask again at once.
    if (fds[tty].revents & POLLIN) SleepHandlingSignals(std::min(left, 0.01));
  }
}

void LinuxPlatform::Sleep(double seconds) {
  Present();
  SleepHandlingSignals(seconds);
}

void LinuxPlatform::Present() {
  HandleSignals();
  TakeTerminal();
  ShowScreen();
}

double LinuxPlatform::TimeOfDay() {
  timespec ts{};
  const std::tm tm = LocalNow(ts);
  const double seconds = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + std::min(tm.tm_sec, 59) +
                         static_cast<double>(ts.tv_nsec) / 1e9;
  return seconds;
}

std::string LinuxPlatform::DateString() {
  timespec ts{};
  const std::tm tm = LocalNow(ts);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_year + 1900);
  return buffer;
}

std::string LinuxPlatform::TimeString() {
  timespec ts{};
  const std::tm tm = LocalNow(ts);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min,
                std::min(tm.tm_sec, 59));
  return buffer;
}

uint32_t LinuxPlatform::Ticks() {
  return static_cast<uint32_t>(static_cast<uint64_t>(MonotonicSeconds() * 18.2));
}

void LinuxPlatform::Play(std::span<const Tone> tones, bool cue) {
  // What the sound goes with is on the screen before it sounds; a sound
  // before the first screen does not take the terminal for it.
  if (term_.IsUp()) Present();
  playing_ = true;
  UpdateDefer();
  sound_.Play(tones, cue);
  playing_ = false;
  UpdateDefer();
  HandleSignals();
}

std::optional<std::string> LinuxPlatform::GetEnv(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void LinuxPlatform::SetEnv(const std::string& name, const std::string& value) {
  if (name.empty() || name.find('=') != std::string::npos) return;
  setenv(name.c_str(), value.c_str(), 1);
}

int LinuxPlatform::Exec(const std::string& hostPath, int flag) {
  // A program that is not there is looked for in the next directory; the
  // terminal stays as it is meanwhile.
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return ErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return ErrorFromErrno(EACCES);
  if (access(hostPath.c_str(), X_OK) != 0) return ErrorFromErrno(errno);

  const bool wasUp = term_.IsUp();
  sound_.Silence();
  GiveBackTerminal();
  std::fflush(nullptr);
  setenv(kLaunchFlagVariable, std::to_string(flag).c_str(), 1);
  std::vector<char*> words;
  words.push_back(const_cast<char*>(hostPath.c_str()));
  for (std::string& arg : args) words.push_back(arg.data());
  words.push_back(nullptr);
  execv(hostPath.c_str(), words.data());

  const int failure = errno;
  unsetenv(kLaunchFlagVariable);
  if (wasUp) TakeTerminal();
  return ErrorFromErrno(failure);
}

void LinuxPlatform::Exit(int status, const std::vector<std::string>& lines) {
  sound_.Silence();
  GiveBackTerminal();
  for (const std::string& line : lines) {
    const std::string text = Cp437ToUtf8(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  std::fflush(stdout);
  std::exit(status);
}

void LinuxPlatform::Fatal(int number, const std::string& description) {
  sound_.Silence();
  GiveBackTerminal();
  std::fflush(stdout);
  std::fprintf(stderr, "KORVA error %d: %s\n", number, Cp437ToUtf8(description).c_str());
  std::fflush(stderr);
  std::exit(1);
}

bool LinuxPlatform::EndingDuringShell(int& sig) {
  bool resized = false;  // the size is read again when the terminal is taken back
  sig = signals::TakeEndingSignal(resized);
  if (sig != 0) return true;
  if (signals::TakeSuspend()) Suspend();
  signals::TakeContinued();
  return false;
}

int LinuxPlatform::RunShell() {
  const bool wasUp = term_.IsUp();
  sound_.Silence();
  GiveBackTerminal();
  term_.ClearGivenBack();
  std::fflush(nullptr);
  const std::string shell = NonEmpty("SHELL") ? std::getenv("SHELL") : "/bin/sh";
  const char* prompt = std::getenv("PROMPT");
  int ending = 0;
  const ShellWatch watch{.wakeFd = signals::WakeFd(),
                         .endNow = [&] { return EndingDuringShell(ending); },
                         .graceSeconds = kChildGraceSeconds};
  shellRunning_ = true;
  UpdateDefer();
  const int failure = RunShellChild(shell, prompt != nullptr ? prompt : "$P$G", watch);
  shellRunning_ = false;
  UpdateDefer();
  if (ending != 0) End(ending);
  if (wasUp) TakeTerminal();
  return failure == 0 ? 0 : err::OutOfMemory;
}

int LinuxPlatform::SerialOpen(int port, const std::string& deviceText) {
  if (port != 1 && port != 2) return err::BadFileName;
  const char* variable = port == 1 ? "KORVA_COM1" : "KORVA_COM2";
  std::string device = port == 1 ? "/dev/ttyS0" : "/dev/ttyS1";
  if (NonEmpty(variable)) device = std::getenv(variable);
  SerialSettings settings;
  if (!ParseDeviceText(deviceText, settings)) return err::BadFileName;
  serialHungUp_ = false;
  return serial_.Open(device, settings);
}

void LinuxPlatform::SerialClose() {
  serial_.Close();
  serialHungUp_ = false;
}

int LinuxPlatform::SerialWaiting() {
  serial_.Poll();
  return serial_.Waiting();
}

std::string LinuxPlatform::SerialRead(int count) {
  if (count <= 0) return {};
  serial_.Poll();
  return serial_.Read(count);
}

bool LinuxPlatform::PrinterWait(std::span<pollfd> fds, double seconds) {
  std::vector<pollfd> all(fds.begin(), fds.end());
  all.push_back({signals::WakeFd(), POLLIN, 0});
  all.push_back({term_.InputFd(), POLLIN, 0});
  poll(all.data(), all.size(), PollMilliseconds(WaitLength(seconds)));
  for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
  const short tty = all.back().revents;
  if (tty & (POLLHUP | POLLERR | POLLNVAL)) End(SIGHUP);
  if (TakeInput()) return true;
  // Part of a key sequence: rest a moment rather than ask again at once.
  if (tty & POLLIN) SleepHandlingSignals(0.01);
  return false;
}

int LinuxPlatform::PrinterWrite(const std::string& bytes, const PrinterCancel& cancel) {
  // The screen that goes with the job (its printing window) is on the terminal
  // before a printer that stalls can hold the program up.
  Present();
  return printer_.Write(bytes, PrinterTargetFrom(std::getenv("KORVA_PRINTER")), cancel);
}

int LinuxPlatform::PrinterEnd(const PrinterCancel& cancel) {
  Present();
  const int result = printer_.End(cancel);
  // A printer command may have written to the terminal (lp asking for a
  // password): the next screen covers all of it.
  term_.Repaint();
  return result;
}

}  // namespace

int LaunchFlagFrom(const char* text) {
  if (text == nullptr) return 0;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' ? static_cast<int>(value) : 0;
}

std::unique_ptr<Platform> MakeLinuxPlatform(int argc, char** argv) {
  return std::make_unique<LinuxPlatform>(argc, argv);
}

}  // namespace korva
