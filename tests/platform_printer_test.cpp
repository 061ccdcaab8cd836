// The printer channel of the Linux platform with real files and commands:
// append to a path, a command per job fed on its standard input, the error
// numbers for a missing path, a full disk, a file at its size limit, a failed
// or missing command and one that leaves part of its job unread, a slow
// command waited for, and a job the user ends while the printer is slow.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/printer.h"
#include "platform/signals.h"
#include "tests/test_dir.h"

namespace korva {
namespace {

using testing::TempDir;

// Whether the process whose id is in `pidText` still runs (a zombie does not).
bool Running(const std::string& pidText) {
  if (pidText.empty()) return false;
  std::ifstream stat("/proc/" + pidText.substr(0, pidText.find('\n')) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t paren = line.rfind(") ");
  return paren != std::string::npos && line[paren + 2] != 'Z' && line[paren + 2] != 'X';
}

// A process sent SIGKILL goes when the kernel next runs it, which on a loaded
// machine is a moment after the signal: it is given a few seconds to go.
bool Ends(const std::string& pidText) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Running(pidText)) {
    if (std::chrono::steady_clock::now() > until) return false;
    poll(nullptr, 0, 10);
  }
  return true;
}

struct PrinterChannel : ::testing::Test {
  using Clock = std::chrono::steady_clock;

  TempDir tmp;
  void (*oldPipe)(int) = std::signal(SIGPIPE, SIG_IGN);  // as kv63 does
  Clock::time_point start = Clock::now();
  // When a key "arrives", in seconds from the start; every wait after that
  // reports input, and the job is canceled when asked.
  double inputAt = std::numeric_limits<double>::infinity();
  int cancelAsks = 0;
  Printer printer{[this](std::span<pollfd> fds, double s) { return Wait(fds, s); }, 0.3};
  PrinterCancel cancel = [this] {
    ++cancelAsks;
    return true;
  };

  ~PrinterChannel() override { std::signal(SIGPIPE, oldPipe); }

  double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }

  bool Wait(std::span<pollfd> fds, double seconds) {
    const double until = std::min(seconds, std::max(inputAt - Elapsed(), 0.0));
    poll(fds.data(), fds.size(), static_cast<int>(until * 1000) + 1);
    return Elapsed() >= inputAt;
  }

  int Write(const std::string& bytes, const PrinterTarget& t) {
    return printer.Write(bytes, t, cancel);
  }
  int End() { return printer.End(cancel); }

  PrinterTarget Command(const std::string& text) { return PrinterTargetFrom(("|" + text).c_str()); }
  PrinterTarget Path(const std::string& path) { return PrinterTargetFrom(path.c_str()); }
};

TEST(PrinterTarget, ACommandAfterABarElseAPathAndTheSpoolerByDefault) {
  // An empty variable counts as unset: both give the default spooler command.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    const PrinterTarget t = PrinterTargetFrom(unset);
    EXPECT_TRUE(t.command);
    EXPECT_EQ(t.text, "lp -o raw");
  }
  const PrinterTarget command = PrinterTargetFrom("|lp -d office");
  EXPECT_TRUE(command.command);
  EXPECT_EQ(command.text, "lp -d office");
  const PrinterTarget path = PrinterTargetFrom("/dev/usb/lp0");
  EXPECT_FALSE(path.command);
  EXPECT_EQ(path.text, "/dev/usb/lp0");
}

TEST(PrinterTarget, ADevicePathIsOneUnderDevWithLinksFollowed) {
  TempDir tmp;
  std::filesystem::create_symlink("/dev", tmp / "devices");
  // A link to a printer that is unplugged names nothing: opening it to create
  // would make the file under /dev.
  std::filesystem::create_symlink("/dev/korva-no-such-lp", tmp / "printer");
  std::filesystem::create_symlink("printer", tmp / "via");
  std::filesystem::create_symlink(tmp / "lp.out", tmp / "spool");
  const struct {
    std::string path;
    bool device;
  } cases[] = {
      {"/dev/usb/lp0", true},   {"/dev/null", true},        {"/dev/../tmp/lp0", false},
      {tmp / "dev/lp0", false}, {"lp.out", false},          {tmp / "devices/usb/lp0", true},
      {tmp / "printer", true},  {tmp / "via", true},        {tmp / "spool", false},
      {"/dev", true},           {"/dev/shm/lp.out", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDevicePath(c.path), c.device) << c.path;
}

TEST_F(PrinterChannel, APathIsWrittenAtItsEndJobAfterJob) {
  tmp.Write("lp.out", "before\n");
  const PrinterTarget t = Path(tmp / "lp.out");
  EXPECT_EQ(Write("\x1b@\r\n", t), 0);
  EXPECT_TRUE(printer.JobOpen());
  EXPECT_EQ(Write(std::string("a\0b\r\n", 5), t), 0);
  EXPECT_EQ(End(), 0);
  EXPECT_FALSE(printer.JobOpen());
  EXPECT_EQ(Write("second\r\n", t), 0);
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(tmp.Read("lp.out"), std::string("before\n\x1b@\r\na") + '\0' + "b\r\nsecond\r\n");
}

TEST_F(PrinterChannel, AMissingPathIsADeviceFaultAndIsNeverMadeUnderDev) {
  std::filesystem::create_symlink("/dev", tmp / "devices");
  for (const std::string& path : {tmp / "no/such/dir/lp.out", std::string("/dev/korva-no-such-lp"),
                                  tmp / "devices/korva-no-such-lp"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Write("x", Path(path)), err::DeviceFault);
    EXPECT_FALSE(printer.JobOpen());
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(Write("x\r\n", Path("/dev/full")), err::OutOfPaper);
    EXPECT_EQ(End(), 0);
  }
}

// A printer file under a file-size limit (with SIGXFSZ ignored, as kv63 has
// it): a write that stops short or fails is out of paper, the file is cut back
// to what it held before the job, and the job sends it nothing more.
TEST_F(PrinterChannel, AJobThatDoesNotFitLeavesTheFileAsItWas) {
  const struct {
    const char* what;
    int room;           // bytes the limit leaves after the file's 7
    bool otherAppends;  // another program appends between the job's writes
    const char* results;
    std::string file;
  } cases[] = {
      {"a write stops short", 100, false, "0 27 27 0", "before\n"},
      {"the file is at its limit", 0, false, "27 27 27 0", "before\n"},
      {"another program appended meanwhile", 100, true, "0 27 27 0",
       "before\n" + std::string(50, 'a') + "other\n" + std::string(44, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.Write("lp.out", "before\n");
    const std::string path = tmp / "lp.out";
    const pid_t pid = fork();
    if (pid == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(7 + c.room);
      setrlimit(RLIMIT_FSIZE, &limit);
      const PrinterTarget t = Path(path);
      const int first = Write(std::string(50, 'a'), t);
      if (c.otherAppends) {
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
        (void)!write(fd, "other\n", 6);
        close(fd);
      }
      const int second = Write(std::string(200, 'b'), t);
      const int reset = Write("\x1b@\r\n", t);
      const int ended = End();
      limit.rlim_cur = RLIM_INFINITY;
      setrlimit(RLIMIT_FSIZE, &limit);
      std::ofstream(tmp / "results") << first << " " << second << " " << reset << " " << ended;
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(tmp.Read("results"), c.results);
    EXPECT_EQ(tmp.Read("lp.out"), c.file);
  }
}

TEST_F(PrinterChannel, ACommandGetsEachJobOnItsInput) {
  const std::string bytes("\x1b@\r\n\x0f\r\nline\0\xff\r\n\x0c\r\n", 18);
  const PrinterTarget t =
      Command("cat >>'" + tmp / "spool" + "'; echo run >>'" + tmp / "runs" + "'");
  EXPECT_EQ(Write(bytes, t), 0);
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(Write("two\r\n", t), 0);
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(tmp.Read("spool"), bytes + "two\r\n");
  EXPECT_EQ(tmp.Read("runs"), "run\nrun\n");
}

TEST_F(PrinterChannel, ACommandThatFailsOrLeavesPartOfTheJobIsADeviceFault) {
  const struct {
    const char* command;
    size_t size;
    int ended;
  } cases[] = {
      {"cat >/dev/null", 200000, 0},
      {"cat >/dev/null; exit 3", 200000, err::DeviceFault},
      {"/no/such/printer/command", 200000, err::DeviceFault},
      {"exit 0", 5, err::DeviceFault},                       // the job sat whole in the pipe
      {"head -c 10 >/dev/null", 4 << 20, err::DeviceFault},  // the writes must not wait for ever
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The command may be gone before the bytes are written: that write fails too.
    const int written = Write(std::string(c.size, 'x'), Command(c.command));
    EXPECT_TRUE(written == 0 || written == err::DeviceFault) << written;
    EXPECT_EQ(End(), c.ended);
  }
  EXPECT_EQ(cancelAsks, 0);
}

// A program started with SIGCHLD ignored (some launchers leave it so) would
// have its children reaped by the kernel and never learn how they ended: a
// failing command would count as a job printed.
TEST(PrinterCommand, AFailingCommandIsAFaultAlsoWhenTheProgramStartedWithChildSignalsIgnored) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGCHLD, SIG_IGN);
    signals::InstallHandlers();
    Printer printer([](std::span<pollfd> fds, double s) {
      poll(fds.data(), fds.size(), static_cast<int>(s * 1000) + 1);
      return false;
    });
    const PrinterCancel never = [] { return false; };
    const int written =
        printer.Write("a job\r\n", PrinterTargetFrom("|cat >/dev/null; exit 3"), never);
    const int ended = printer.End(never);
    _exit(written == 0 && ended == err::DeviceFault ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "a failed command was taken for a job printed";
}

// KORVA_PRINTER=/dev/tty, or the terminal's own name: the listing's bytes
// would go out raw among the screen's. Run in a session of its own whose
// terminal is a pseudo-terminal, which a second one is not.
TEST(PrinterDevice, TheProgramsOwnTerminalIsNoPrinter) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int own = -1, ownDevice = -1, other = -1, otherDevice = -1;
    char ownName[64], otherName[64];
    if (setsid() < 0 || openpty(&own, &ownDevice, ownName, nullptr, nullptr) != 0 ||
        ioctl(ownDevice, TIOCSCTTY, 0) != 0 ||
        openpty(&other, &otherDevice, otherName, nullptr, nullptr) != 0) {
      _exit(2);
    }
    Printer printer([](std::span<pollfd>, double) { return false; });
    const PrinterCancel never = [] { return false; };
    const bool refused =
        printer.Write("x", PrinterTargetFrom(ownName), never) == err::DeviceFault &&
        printer.Write("x", PrinterTargetFrom("/dev/tty"), never) == err::DeviceFault;
    const bool otherTaken = printer.Write("x\r\n", PrinterTargetFrom(otherName), never) == 0;
    _exit(refused && otherTaken ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "no session with a pseudo-terminal could be made";
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "the own terminal was taken for a printer, or another refused";
}

// The command takes a piece every 0.4 s, longer than a device may stall, and
// then takes a while to end: a slow command is no failure.
TEST_F(PrinterChannel, ASlowCommandIsWaitedForAsLongAsItReadsAndUntilItEnds) {
  const PrinterTarget t = Command(
      "n=0; while :; do c=$(head -c 65536 | wc -c); [ \"$c\" -eq 0 ] && break;"
      " n=$((n + c)); sleep 0.4; done; sleep 0.5; echo $n >'" +
      tmp / "count" + "'");
  EXPECT_EQ(Write(std::string(200000, 'x'), t), 0);
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(tmp.Read("count"), "200000\n");
  EXPECT_EQ(cancelAsks, 0);
}

// A key while the command takes nothing, or while it finishes (deaf to
// SIGTERM, so that it takes SIGKILL): the command and what it started are ended,
// and the next job goes out as usual.
TEST_F(PrinterChannel, TheUserEndsASlowJobAndTheCommandsWholeGroup) {
  const std::string pids =
      "echo $$ >'" + tmp / "pid" + "'; sleep 30 & echo $! >'" + tmp / "bg" + "'; ";
  const struct {
    const char* what;
    std::string command;
    size_t size;
    int written, ended;
  } cases[] = {
      {"while it takes nothing", pids + "exec sleep 31", 4 << 20, kPrinterCanceled, 0},
      {"while it finishes", "trap '' TERM; " + pids + "cat >/dev/null; while :; do sleep 0.1; done",
       5, 0, kPrinterCanceled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(tmp / "pid");
    std::filesystem::remove(tmp / "bg");
    inputAt = Elapsed() + 0.3;
    EXPECT_EQ(Write(std::string(c.size, 'x'), Command(c.command)), c.written);
    EXPECT_EQ(End(), c.ended);
    EXPECT_FALSE(printer.JobOpen());
    EXPECT_GE(cancelAsks, 1);
    EXPECT_FALSE(tmp.Read("pid").empty());
    EXPECT_TRUE(Ends(tmp.Read("pid")));
    EXPECT_TRUE(Ends(tmp.Read("bg")));
  }
  inputAt = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Write("next\r\n", Command("cat >'" + tmp / "next" + "'")), 0);
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(tmp.Read("next"), "next\r\n");
}

TEST_F(PrinterChannel, ADeviceThatTakesNothingTimesOut) {
  ASSERT_EQ(mkfifo((tmp / "lp").c_str(), 0600), 0);
  const int reader = open((tmp / "lp").c_str(), O_RDONLY | O_NONBLOCK);  // and never reads
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Write(std::string(4 << 20, 'x'), Path(tmp / "lp")), err::DeviceTimeout);
  EXPECT_EQ(End(), 0);
  close(reader);
}

TEST_F(PrinterChannel, AnEndingSignalEndsTheCommandDeafOrNot) {
  ASSERT_EQ(Write("x\r\n", Command("echo $$ >'" + tmp / "pid" + "'; trap '' TERM; sleep 30")), 0);
  for (int i = 0; i < 200 && tmp.Read("pid").empty(); ++i) poll(nullptr, 0, 10);
  printer.EndCommand(0.2);
  EXPECT_FALSE(printer.JobOpen());
  EXPECT_FALSE(Running(tmp.Read("pid")));
  EXPECT_EQ(End(), 0);  // nothing left to end
}

}  // namespace
}  // namespace korva
