// The printer channel of the Linux platform with real files and commands:
// append to a path, a command per job fed on its standard input, and the error
// numbers for a missing directory, a full disk, a failed, missing, hanging or
// stalled command.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/errors.h"
#include "platform/printer.h"
#include "tests/test_dir.h"

namespace korva {
namespace {

using testing::TempDir;

// Gives each test a directory of its own and a Printer whose waits really sleep, because the
// commands are real processes that need time to run.
struct PrinterChannel : ::testing::Test {
  TempDir tmp;
  // With SIGPIPE ignored, writing to a command that has already ended returns an error instead of
  // killing the test process. The setting is process-wide, so the old handler is kept for the
  // destructor to put back.
  void (*oldPipe)(int) = std::signal(SIGPIPE, SIG_IGN);  // as kv63 does
  Printer printer{
      [] {}, [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }, 0.3};

  ~PrinterChannel() override { std::signal(SIGPIPE, oldPipe); }

  PrinterTarget Command(const std::string& text) { return PrinterTargetFrom(("|" + text).c_str()); }
  PrinterTarget Path(const std::string& path) { return PrinterTargetFrom(path.c_str()); }

  // Ends a command that wrote its process id to `name`.
  void KillRecorded(const std::string& name) {
    // std::stol throws on empty text, so nothing is killed when no id was recorded.
    const std::string pid = tmp.Read(name);
    if (!pid.empty()) kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
  }
};

double SecondsOf(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

TEST_F(PrinterChannel, APathIsWrittenAtItsEndJobAfterJob) {
  tmp.Write("lp.out", "before\n");
  const PrinterTarget t = Path(tmp / "lp.out");
  EXPECT_EQ(printer.Write("\x1b@\r\n", t), 0);
  EXPECT_TRUE(printer.JobOpen());
  // The explicit length 5 keeps the zero byte and what follows it; built from the literal alone,
  // the string would end after "a".
  EXPECT_EQ(printer.Write(std::string("a\0b\r\n", 5), t), 0);
  EXPECT_EQ(printer.End(), 0);
  EXPECT_FALSE(printer.JobOpen());
  EXPECT_EQ(printer.Write("second\r\n", t), 0);
  EXPECT_EQ(printer.End(), 0);
  EXPECT_EQ(tmp.Read("lp.out"), std::string("before\n\x1b@\r\na") + '\0' + "b\r\nsecond\r\n");
}

TEST_F(PrinterChannel, AMissingDirectoryIsADeviceFaultAFullDiskOutOfPaper) {
  EXPECT_EQ(printer.Write("x", Path(tmp / "no/such/dir/lp.out")), err::DeviceFault);
  EXPECT_FALSE(printer.JobOpen());
  // On Linux, /dev/full opens normally but fails writes with "no space left", which is how the
  // out-of-paper case is produced.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(printer.Write("x\r\n", Path("/dev/full")), err::OutOfPaper);
    EXPECT_EQ(printer.End(), 0);
  }
}

TEST_F(PrinterChannel, ACommandGetsEachJobOnItsInput) {
  // The 18 counts every byte, including the zero in the middle, so the command must receive
  // control bytes, 0 and 0xFF unchanged.
  const std::string bytes("\x1b@\r\n\x0f\r\nline\0\xff\r\n\x0c\r\n", 18);
  const PrinterTarget t =
      Command("cat >>'" + tmp / "spool" + "'; echo run >>'" + tmp / "runs" + "'");
  // The command's cat finishes only when its input closes, which End has to bring about. The files
  // are read right after End, so it must also have waited for the command; two jobs leave two
  // "run" lines.
  EXPECT_EQ(printer.Write(bytes, t), 0);
  EXPECT_EQ(printer.End(), 0);
  EXPECT_EQ(printer.Write("two\r\n", t), 0);
  EXPECT_EQ(printer.End(), 0);
  EXPECT_EQ(tmp.Read("spool"), bytes + "two\r\n");
  EXPECT_EQ(tmp.Read("runs"), "run\nrun\n");
}

TEST_F(PrinterChannel, ACommandThatFailsOrIsMissingIsADeviceFault) {
  // 200000 bytes are more than a Linux pipe holds by default, so a command that does not read
  // cannot have them all waiting in the pipe.
  for (const std::string command :
       {"cat >/dev/null; exit 3", "/no/such/printer/command", "exit 0; "}) {
    SCOPED_TRACE(command);
    // The command may be gone before the bytes are written: that write fails too.
    const int written = printer.Write(std::string(200000, 'x'), Command(command));
    const int ended = printer.End();
    // This command succeeds without reading its input. End reports how the command ended, so it
    // gives 0 even if the write failed, and the write's result is left unchecked.
    if (command.starts_with("exit 0")) {
      EXPECT_EQ(ended, 0);
      continue;
    }
    EXPECT_TRUE(written == 0 || written == err::DeviceFault) << written;
    EXPECT_EQ(ended, err::DeviceFault);
  }
}

TEST_F(PrinterChannel, AHangingCommandIsLeftRunningAfterTheWait) {
  const std::string pidFile = tmp / "pid";
  // The shell records its own process id, and exec keeps that id for sleep, so the file names the
  // process that stays. The cat first takes the whole job, so only the ending hangs.
  const PrinterTarget t = Command("echo $$ >'" + pidFile + "'; cat >/dev/null; exec sleep 30");
  ASSERT_EQ(printer.Write("job\r\n", t), 0);
  int ended = 0;
  EXPECT_LT(SecondsOf([&] { ended = printer.End(); }), 10.0);  // not the command's 30 s
  EXPECT_EQ(ended, err::DeviceFault);
  const std::string pid = tmp.Read("pid");
  ASSERT_FALSE(pid.empty());
  // Signal 0 delivers nothing; it only tells whether the process exists.
  EXPECT_EQ(kill(static_cast<pid_t>(std::stol(pid)), 0), 0);  // still running on its own
  KillRecorded("pid");
}

TEST_F(PrinterChannel, APrinterThatTakesNothingTimesOut) {
  const PrinterTarget t = Command("echo $$ >'" + tmp / "pid" + "'; exec sleep 30");
  int written = 0;
  // The command never reads, and 4 << 20 is 4194304 bytes, far more than the pipe takes, so Write
  // stalls and has to give up by itself. End still reports a fault afterwards, as the command is
  // still running.
  EXPECT_LT(SecondsOf([&] { written = printer.Write(std::string(4 << 20, 'x'), t); }), 10.0);
  EXPECT_EQ(written, err::DeviceTimeout);
  EXPECT_EQ(printer.End(), err::DeviceFault);
  KillRecorded("pid");
}

}  // namespace
}  // namespace korva
