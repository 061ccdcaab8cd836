// The real Linux platform: the parts that need no terminal in this process,
// and, in a child process on a pseudo-terminal of its own, what it writes to
// the terminal and what it leaves behind when it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/linux_platform.h"
#include "tests/test_dir.h"

namespace korva {
namespace {

using korva::testing::TempDir;

std::unique_ptr<Platform> Make(std::vector<std::string> words = {"kv63"}) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return MakeLinuxPlatform(static_cast<int>(words.size()), argv.data());
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlatformLinuxTest, LaunchFlagFromText) {
  const struct {
    const char* text;
    int flag;
  } cases[] = {
      {nullptr, 0}, {"", 0},    {"-1", -1}, {"99", 99},         {" 7", 7},
      {"7 ", 7},    {"abc", 0}, {"12x", 0}, {"99999999999", 0}, {"0x10", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LaunchFlagFrom(c.text), c.flag) << (c.text ? c.text : "(unset)");
}

TEST(PlatformLinuxTest, StartTakesWordsAndFlagAndClearsTheVariable) {
  ScopedEnv flag("KORVA_LAUNCHFLAG", "-1");
  auto os = Make({"/korva/bin/kv63", "SAMPLE", "/B"});
  EXPECT_EQ(os->args, (std::vector<std::string>{"SAMPLE", "/B"}));
  EXPECT_EQ(os->launchFlag, -1);
  EXPECT_EQ(std::getenv("KORVA_LAUNCHFLAG"), nullptr);
  EXPECT_EQ(os->GetEnv("KORVA_LAUNCHFLAG"), std::nullopt);
}

TEST(PlatformLinuxTest, ProgramDirIsWhereTheProgramIs) {
  auto os = Make();
  const std::string dir = os->ProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  struct stat st {};
  EXPECT_EQ(stat((dir + "korva_tests").c_str(), &st), 0) << dir;
}

TEST(PlatformLinuxTest, Environment) {
  auto os = Make();
  os->SetEnv("KORVA_TEST_PROMPT", "$P$G");
  EXPECT_EQ(os->GetEnv("KORVA_TEST_PROMPT"), "$P$G");
  os->SetEnv("KORVA_TEST_PROMPT", "");
  EXPECT_EQ(os->GetEnv("KORVA_TEST_PROMPT"), "");
  os->SetEnv("BAD=NAME", "x");  // not a name: ignored
  os->SetEnv("", "x");
  EXPECT_EQ(os->GetEnv(""), std::nullopt);
  EXPECT_EQ(os->GetEnv("KORVA_TEST_NEVER_SET"), std::nullopt);
  unsetenv("KORVA_TEST_PROMPT");
}

TEST(PlatformLinuxTest, MouseAndColourFollowTheUsersWishes) {
  ScopedEnv term("TERM", "xterm-256color");
  {
    ScopedEnv noMouse("KORVA_NOMOUSE", nullptr);
    ScopedEnv noColour("NO_COLOR", nullptr);
    auto os = Make();
    EXPECT_TRUE(os->MouseAvailable());
    EXPECT_TRUE(os->HasColour());
  }
  {
    ScopedEnv noMouse("KORVA_NOMOUSE", "");
    ScopedEnv noColour("NO_COLOR", "1");
    auto os = Make();
    EXPECT_FALSE(os->MouseAvailable());
    EXPECT_FALSE(os->HasColour());
  }
}

// The text with every digit as '9'.
std::string Shape(std::string text) {
  for (char& c : text) {
    if (c >= '0' && c <= '9') c = '9';
  }
  return text;
}

TEST(PlatformLinuxTest, Clock) {
  auto os = Make();
  const std::string date = os->DateString();
  ASSERT_EQ(Shape(date), "99-99-9999") << date;
  EXPECT_GE(std::stoi(date.substr(0, 2)), 1);
  EXPECT_LE(std::stoi(date.substr(0, 2)), 12);
  const std::string time = os->TimeString();
  ASSERT_EQ(Shape(time), "99:99:99") << time;
  const double seconds = os->TimeOfDay();
  const int shown = std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 +
                    std::stoi(time.substr(6, 2));
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 86400);
  // Read one after the other, across a midnight at most.
  const double apart = std::fmod(seconds - shown + 86400, 86400);
  EXPECT_LT(apart, 2);

  const uint32_t t0 = os->Ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(550));
  const uint32_t ticks = os->Ticks() - t0;
  EXPECT_GE(ticks, 9u);  // 18.2 a second
  EXPECT_LE(ticks, 12u);
}

TEST(PlatformLinuxTest, ExecErrorsLeaveTheProcessAsItIs) {
  TempDir dir;
  dir.Write("plain", "#!/bin/sh\n");
  chmod((dir / "plain").c_str(), 0644);
  dir.Write("garbage", "not a program\n");
  chmod((dir / "garbage").c_str(), 0755);
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {dir / "missing", 53},      // not there: the next directory is tried
      {dir / "plain/korva", 76},  // a file where a directory should be
      {dir / "plain", 70},        // not executable
      {dir.path(), 70},           // a directory
      {dir / "garbage", 75},      // executable, but the system cannot start it
      {"", 53},
  };
  auto os = Make();
  for (const auto& c : cases) {
    EXPECT_EQ(os->Exec(c.path, 99), c.error) << c.path;
    EXPECT_EQ(std::getenv("KORVA_LAUNCHFLAG"), nullptr) << c.path;
  }
}

TEST(PlatformLinuxTest, ExecStartsTheProgramWithFlagAndWords) {
  TempDir dir;
  dir.Write("korva",
            "#!/bin/sh\n{ echo \"flag $KORVA_LAUNCHFLAG\"; echo \"name $0\"; "
            "for a in \"$@\"; do echo \"arg $a\"; done; } > \"" +
                (dir / "out") + "\"\n");
  chmod((dir / "korva").c_str(), 0755);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto os = Make({"kv63", "SAMPLE", "B C"});
    const int error = os->Exec(dir / "korva", 99);
    _exit(100 + error);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read("out"), "flag 99\nname " + (dir / "korva") + "\narg SAMPLE\narg B C\n");
}

// Past the file-size limit (ulimit -f) a write is cut short, then fails: the
// program is not ended by SIGXFSZ, and the part written is taken back.
TEST(PlatformLinuxTest, PastTheFileSizeLimitAWriteFailsAndIsTakenBack) {
  TempDir dir;
  dir.Write("LOG", std::string(100, 'o'));
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto os = Make();  // with the program's signal handling
    // Cut short at the limit, then, with the file at the limit, refused.
    for (const rlim_t at : {150, 100}) {
      const rlimit limit{at, at};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(99);
      if (os->AppendFile(dir / "LOG", std::string(100, 'n'), false) != err::DiskFull) _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Read("LOG"), std::string(100, 'o'));
}

TEST(PlatformLinuxTest, SerialRefusesWhatItCannotOpen) {
  auto os = Make();
  EXPECT_EQ(os->SerialOpen(3, "COM3:1200"), 64);
  EXPECT_EQ(os->SerialOpen(1, "COM1:fast,Q,9,7"), 64);
  EXPECT_EQ(os->SerialWaiting(), 0);
  EXPECT_EQ(os->SerialRead(-1), "");
  EXPECT_EQ(os->SerialRead(10), "");
  os->SerialClose();
}

// --- On a pseudo-terminal of its own ---------------------------------------

struct PtyRun {
  std::string output;  // everything the child wrote to its terminal
  int status = 0;      // as waitpid reports it
  termios before{};    // the terminal's settings before and after the child
  termios after{};
};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Runs `body` in a child on an 80 x 25 pseudo-terminal. `during` runs in this
// process once the child's output contains `cue` (at once for an empty cue).
PtyRun RunOnPty(const std::function<void(Platform&)>& body, const char* term = "xterm-256color",
                const std::string& cue = "", const std::function<void(pid_t)>& during = {}) {
  PtyRun run;
  int go[2];
  if (pipe(go) != 0) return run;
  std::fflush(nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    close(go[1]);
    char byte;
    (void)!read(go[0], &byte, 1);
    setenv("TERM", term, 1);
    unsetenv("KORVA_NOMOUSE");
    unsetenv("NO_COLOR");
    setenv("KORVA_SOUND", "off", 1);
    auto os = Make();
    body(*os);
    _exit(120);
  }
  close(go[0]);
  tcgetattr(master, &run.before);
  (void)!write(go[1], "x", 1);
  close(go[1]);
  bool cued = cue.empty();
  if (cued && during) during(pid);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has ended
    run.output.append(buffer, static_cast<size_t>(n));
    if (!cued && run.output.find(cue) != std::string::npos) {
      cued = true;
      if (during) during(pid);
    }
  }
  waitpid(pid, &run.status, 0);
  tcgetattr(master, &run.after);
  close(master);
  return run;
}

const std::string kAltScreenOn = "\x1b[?1049h";
const std::string kAltScreenOff = "\x1b[?1049l";

// A program that refuses to start asks about the mouse and colours and looks
// for input first; none of that may take the terminal or show anything.
TEST(PlatformLinuxPtyTest, NothingIsShownBeforeTheFirstScreen) {
  const PtyRun run = RunOnPty([](Platform& os) {
    os.MouseAvailable();
    os.HasColour();
    os.PollInput();
    os.screen.image.at(1, 1) = Cell{'X', 0x1F};
    os.Play(std::vector<Tone>{{440, 0.01}}, false);
    os.Exit(3, {"", "Can be executed from KORVA only"});
  });
  EXPECT_EQ(run.output, "\r\nCan be executed from KORVA only\r\n");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 3);
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

TEST(PlatformLinuxPtyTest, EndingRestoresTheTerminalThenPrints) {
  const struct {
    const char* name;
    std::function<void(Platform&)> end;
    int status;
    std::string printed;
  } cases[] = {
      {"exit",
       [](Platform& os) {
         os.Exit(0, {"bye", "\x01\xC9"});
       },
       0, "bye\r\n☺╔\r\n"},
      {"fatal", [](Platform& os) { os.Fatal(57, "Device I/O error"); }, 1,
       "KORVA error 57: Device I/O error\r\n"},
  };
  for (const auto& c : cases) {
    const PtyRun run = RunOnPty([&](Platform& os) {
      os.screen.image.at(1, 1) = Cell{'X', 0x1F};
      os.Present();
      c.end(os);
    });
    const size_t on = run.output.find(kAltScreenOn);
    const size_t off = run.output.rfind(kAltScreenOff);
    ASSERT_NE(on, std::string::npos) << c.name;
    ASSERT_NE(off, std::string::npos) << c.name;
    EXPECT_NE(run.output.find("X", on), std::string::npos) << c.name;
    EXPECT_TRUE(run.output.ends_with(c.printed)) << c.name;
    EXPECT_EQ(run.output.find(c.printed), run.output.size() - c.printed.size()) << c.name;
    EXPECT_GT(run.output.size() - c.printed.size(), off) << c.name;
    ASSERT_TRUE(WIFEXITED(run.status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(run.status), c.status) << c.name;
    EXPECT_TRUE(SameSettings(run.before, run.after)) << c.name;
  }
}

// Bytes the line received and the program has not yet taken in end a wait at
// once, and so do bytes that arrive during one; a wait with nothing arriving
// lasts its time. The line is a second pseudo-terminal whose other side the
// child writes itself. (Bounds only tell a wait from none.)
TEST(PlatformLinuxPtyTest, SerialInputEndsAWait) {
  int line = -1, device = -1;
  char name[256];
  ASSERT_EQ(openpty(&line, &device, name, nullptr, nullptr), 0);
  ScopedEnv com1("KORVA_COM1", name);
  const PtyRun run = RunOnPty([&](Platform& os) {
    using Clock = std::chrono::steady_clock;
    auto waited = [&](double seconds) {
      const Clock::time_point start = Clock::now();
      os.WaitForInput(seconds, WaitKind::Timed);
      return std::chrono::duration<double>(Clock::now() - start).count();
    };
    if (os.SerialOpen(1, "COM1:1200 ,,,,OP6000") != 0) _exit(10);
    os.WaitForInput(0.05, WaitKind::Timed);  // takes the terminal
    (void)!write(line, "OK\r\n", 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waited(5) > 2.5) _exit(11);  // the bytes waiting did not end the wait
    if (os.SerialRead(os.SerialWaiting()) != "OK\r\n") _exit(12);
    std::thread later([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      (void)!write(line, "BUSY\r\n", 6);
    });
    const double during = waited(5);
    later.join();
    if (during > 2.5) _exit(13);  // the bytes arriving did not end the wait
    if (os.SerialRead(os.SerialWaiting()) != "BUSY\r\n") _exit(14);
    if (waited(0.3) < 0.25) _exit(15);  // nothing arriving: the whole wait
    os.Exit(0, {});
  });
  close(line);
  close(device);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << "see the _exit codes in the test";
}

TEST(PlatformLinuxPtyTest, EndingSignals) {
  const struct {
    const char* name;
    int sig;
    bool drawn;  // the terminal taken before the signal
  } cases[] = {
      {"SIGTERM while waiting", SIGTERM, true},
      {"SIGHUP while waiting", SIGHUP, true},
      {"SIGTERM before the first screen", SIGTERM, false},
      {"SIGQUIT while waiting", SIGQUIT, true},
      {"SIGUSR1 while waiting", SIGUSR1, true},
      {"SIGUSR2 while waiting", SIGUSR2, true},
      {"SIGALRM while waiting", SIGALRM, true},
      {"SIGSEGV while waiting", SIGSEGV, true},
      {"SIGABRT while waiting", SIGABRT, true},
      {"SIGBUS before the first screen", SIGBUS, false},
  };
  for (const auto& c : cases) {
    const PtyRun run = RunOnPty(
        [&](Platform& os) {
          const rlimit noCore{0, 0};
          setrlimit(RLIMIT_CORE, &noCore);
          if (!c.drawn) {
            (void)!write(STDOUT_FILENO, "ready", 5);
            for (;;) {
              os.PollInput();
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
          }
          for (;;) os.WaitForInput(0.02, WaitKind::User);
        },
        "xterm-256color", c.drawn ? kAltScreenOn : "ready", [&](pid_t pid) { kill(pid, c.sig); });
    ASSERT_TRUE(WIFSIGNALED(run.status)) << c.name;
    EXPECT_EQ(WTERMSIG(run.status), c.sig) << c.name;
    EXPECT_TRUE(SameSettings(run.before, run.after)) << c.name;
    if (c.drawn) {
      EXPECT_NE(run.output.find(kAltScreenOff), std::string::npos) << c.name;
      EXPECT_NE(run.output.rfind("\x1b[?1003l"), std::string::npos) << c.name;         // mouse off
      EXPECT_NE(run.output.rfind("\x1b[?12l\x1b[?25h"), std::string::npos) << c.name;  // cursor
    } else {
      EXPECT_EQ(run.output, "ready") << c.name;
    }
  }
}

// A real fault, not a signal sent: the terminal comes back before the
// program ends (by the fault, or by a sanitizer's report).
TEST(PlatformLinuxPtyTest, AFaultGivesTheTerminalBack) {
  const PtyRun run = RunOnPty([](Platform& os) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    os.screen.image.at(1, 1) = Cell{'X', 0x1F};
    os.Present();
    volatile std::uintptr_t nowhere = 8;  // an address no page holds
    *reinterpret_cast<volatile int*>(nowhere) = 1;
  });
  EXPECT_TRUE(WIFSIGNALED(run.status) || (WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0 &&
                                          WEXITSTATUS(run.status) != 120));
  EXPECT_NE(run.output.find(kAltScreenOff), std::string::npos);
  EXPECT_TRUE(SameSettings(run.before, run.after));
}

TEST(PlatformLinuxPtyTest, UnknownOrBlindTerminalIsAFatalError) {
  const std::pair<const char*, std::string> cases[] = {
      {"no-such-terminal", "unknown terminal type 'no-such-terminal'"},
      {"dumb", "terminal type 'dumb' cannot place the cursor"},
  };
  for (const auto& [term, why] : cases) {
    SCOPED_TRACE(term);
    const PtyRun run = RunOnPty([](Platform& os) { os.Present(); }, term);
    EXPECT_EQ(run.output, "KORVA error 68: Device unavailable: " + why + "\r\n");
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
  }
}

}  // namespace
}  // namespace korva
