// The real kvmodem program on a pseudo-terminal, reached through SerialPort as
// the program reaches a modem.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/serial.h"

extern char** environ;

namespace korva {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A file that cannot be opened reads as an empty string, with no error reported.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Goes through the device-text parser, so ports are opened with what it yields. ASSERT cannot be
// used in a function that returns a value.
SerialSettings ProgramSettings() {
  SerialSettings s;
  EXPECT_TRUE(ParseDeviceText("COM1:1200 ,,,,OP6000", s));
  return s;
}

class KvmodemLink : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path base = ::testing::TempDir();
    char tmpl[] = "kvmodem-XXXXXX";
    dir = base / tmpl;
    // mkdtemp writes the letters it chose over the X's, so it needs a string it may change; dir is
    // then set from the result.
    std::string pattern = dir.string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    link = dir / "modem";
    log = dir / "modem.log";
  }
  void TearDown() override {
    // The process goes first, so that it writes nothing into the directory during the removal.
    // SIGKILL cannot be caught, so this does not depend on its cooperation.
    Stop(SIGKILL);
    fs::remove_all(dir);
  }

  // Starts kvmodem with `extra` arguments; returns its exit status when it ends
  // before the link appears, -1 when it is running.
  int Start(std::vector<std::string> extra = {}) {
    fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "kvmodem";
    std::vector<std::string> args = {program.string(), "--link",     link.string(),
                                     "--log",          log.string(), "--fast"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which therefore must not change before the
    // spawn. The list has to end in a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0) << program;
    Clock::time_point start = Clock::now();
    while (SecondsSince(start) < 5) {
      int status = 0;
      // Collects the process if it has ended, without waiting for it. pid is then cleared, because
      // the system may give the number to another process.
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::error_code ec;
      // is_symlink looks at the link itself and exists at what it points to, so a dangling link
      // left by a killed kvmodem does not count as ready.
      if (fs::is_symlink(link, ec) && fs::exists(link, ec)) return -1;
      usleep(10000);
    }
    ADD_FAILURE() << "kvmodem made no link";
    // Also -1, but with a failure recorded; the process may still be running, and TearDown ends
    // it.
    return -1;
  }

  // Sends `signal` and waits; returns the exit status, 128 + n for signal n.
  int Stop(int signal) {
    // Without this check, kill with a pid of -1 would signal every process the user is allowed to
    // signal.
    if (pid <= 0) return -1;
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Reads from the port until `end` has arrived or five seconds have passed.
  static std::string ReadUntil(SerialPort& port, const std::string& end) {
    std::string got;
    Clock::time_point start = Clock::now();
    while (got.find(end) == std::string::npos && SecondsSince(start) < 5) {
      if (port.Waiting() == 0) {
        pollfd p{port.fd(), POLLIN, 0};
        poll(&p, 1, 50);
      }
      got += port.Read(port.Waiting());
    }
    // After a timeout this is whatever did arrive. Text read along with the end mark is kept too,
    // so comparing the whole string also catches surplus output.
    return got;
  }

  // A program that opens the line as kv63 does and keeps it until killed; its
  // process id once kvmodem has answered it (so has taken in the opening, as
  // it takes the events before the bytes), -1 when it could not open the line.
  pid_t StartHolder() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t holder = fork();
    if (holder == 0) {
      SerialPort port;
      const bool up = port.Open(link.string(), ProgramSettings()) == 0 && port.Write("AT\r") == 0;
      const char opened = up && ReadUntil(port, "OK\r\n").ends_with("OK\r\n") ? 'y' : 'n';
      (void)!write(ready[1], &opened, 1);
      for (;;) pause();
    }
    char opened = 0;
    const bool told = holder > 0 && read(ready[0], &opened, 1) == 1;
    close(ready[0]);
    close(ready[1]);
    if (told && opened == 'y') return holder;
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
    return -1;
  }

  fs::path dir, link, log;
  pid_t pid = -1;
};

TEST_F(KvmodemLink, AnswersTheProgramsCommandsAndHoldsTheLineExclusively) {
  ASSERT_EQ(Start(), -1);
  SerialPort port;
  ASSERT_EQ(port.Open(link.string(), ProgramSettings()), 0);
  ASSERT_EQ(port.Write("ATE1Q0V1X6\r"), 0);
  EXPECT_EQ(ReadUntil(port, "OK\r\n"), "ATE1Q0V1X6\r\r\nOK\r\n");
  ASSERT_EQ(port.Write("ATDT5551234\r"), 0);
  EXPECT_EQ(ReadUntil(port, "BUSY\r\n"), "ATDT5551234\r\r\nBUSY\r\n");

  // The program's lone carriage return stops a ringing call.
  ASSERT_EQ(port.Write("ATDT5551230\r"), 0);
  EXPECT_EQ(ReadUntil(port, "RINGING\r\n"), "ATDT5551230\r\r\nRINGING\r\n");
  ASSERT_EQ(port.Write("\r"), 0);
  EXPECT_EQ(ReadUntil(port, "NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");

  SerialPort second;
  EXPECT_NE(second.Open(link.string(), ProgramSettings()), 0);

  // kvmodem is still running here, so the checks also require that it writes its log out as it
  // goes.
  std::string logged = ReadFile(log);
  EXPECT_NE(logged.find(" < ATDT5551234\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find(" > BUSY\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find(" < <CR>\n"), std::string::npos) << logged;
}

TEST_F(KvmodemLink, ClosingThePortInADataCallHangsUp) {
  ASSERT_EQ(Start(), -1);
  {
    // This port lives only to the end of the block, and its closing there is what must hang up the
    // call.
    SerialPort port;
    ASSERT_EQ(port.Open(link.string(), ProgramSettings()), 0);
    ASSERT_EQ(port.Write("ATDT5551239\r"), 0);
    ASSERT_NE(ReadUntil(port, "CONNECT 1200\r\n").find("CONNECT 1200"), std::string::npos);
  }
  // Had the call stayed up, these commands would be data for the far end.
  SerialPort port;
  ASSERT_EQ(port.Open(link.string(), ProgramSettings()), 0);
  ASSERT_EQ(port.Write("AT\r"), 0);
  EXPECT_EQ(ReadUntil(port, "OK\r\n"), "AT\r\r\nOK\r\n");
}

TEST_F(KvmodemLink, EndsOnSigtermAndTheNextWriteFailsAsDeviceGone) {
  ASSERT_EQ(Start(), -1);
  SerialPort port;
  ASSERT_EQ(port.Open(link.string(), ProgramSettings()), 0);
  // 0 means kvmodem handled the signal and exited by itself; dying of it would give 128 + 15 =
  // 143.
  EXPECT_EQ(Stop(SIGTERM), 0);
  EXPECT_FALSE(fs::is_symlink(link));
  Clock::time_point start = Clock::now();
  EXPECT_EQ(port.Write("ATH0\r"), err::DeviceIo);
  EXPECT_LT(SecondsSince(start), 1.9);  // at once, not after the 2 s write limit
}

TEST_F(KvmodemLink, KilledModemLeavesALinkTheNextOneReplaces) {
  ASSERT_EQ(Start(), -1);
  SerialPort port;
  ASSERT_EQ(port.Open(link.string(), ProgramSettings()), 0);
  // This signal cannot be caught, so kvmodem has no chance to remove its link.
  Stop(SIGKILL);
  EXPECT_EQ(port.Write("AT\r"), err::DeviceIo);
  port.Close();
  ASSERT_TRUE(fs::is_symlink(link));  // stale: it points nowhere now

  ASSERT_EQ(Start(), -1);
  ASSERT_EQ(port.Open(link.string(), ProgramSettings()), 0);
  ASSERT_EQ(port.Write("AT\r"), 0);
  EXPECT_EQ(ReadUntil(port, "OK\r\n"), "AT\r\r\nOK\r\n");
}

// 1 when the line is marked for exclusive use (which keeps out every program
// not run by root), 0 when not, minus the error when it cannot be opened.
int ExclusiveUse(const fs::path& link) {
  const int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -errno;
  int on = 0;
  const int rc = ioctl(fd, TIOCGEXCL, &on);
  close(fd);
  return rc == 0 ? on : -1;
}

TEST_F(KvmodemLink, AProgramKilledWhileItHoldsTheLineLeavesItFree) {
  ASSERT_EQ(Start(), -1);
  const pid_t holder = StartHolder();
  ASSERT_GT(holder, 0);
  EXPECT_NE(ExclusiveUse(link), 0);  // held, and marked as the program opened it
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);

  Clock::time_point start = Clock::now();
  while (ExclusiveUse(link) != 0 && SecondsSince(start) < 5) usleep(10000);
  EXPECT_EQ(ExclusiveUse(link), 0);
  SerialPort port;
  ASSERT_EQ(port.Open(link.string(), ProgramSettings()), 0);
  ASSERT_EQ(port.Write("AT\r"), 0);
  EXPECT_EQ(ReadUntil(port, "OK\r\n"), "AT\r\r\nOK\r\n");
  EXPECT_NE(ReadFile(log).find("exclusive use left by the last program cleared"),
            std::string::npos);
}

// The kernel folds an event into the one before it when that one is the same
// and still unread: two programs that close the line while kvmodem is busy
// give one close. The line must still be seen free when both are gone.
TEST_F(KvmodemLink, TwoClosesFoldedIntoOneStillLeaveTheLineFree) {
  ASSERT_EQ(Start(), -1);
  const pid_t holder = StartHolder();
  ASSERT_GT(holder, 0);
  kill(pid, SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  EXPECT_NE(ExclusiveUse(link), 0);  // another program opens and closes the line
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  kill(pid, SIGCONT);

  Clock::time_point start = Clock::now();
  const std::string cleared = "exclusive use left by the last program cleared";
  while (ReadFile(log).find(cleared) == std::string::npos && SecondsSince(start) < 5) {
    usleep(10000);
  }
  EXPECT_NE(ReadFile(log).find(cleared), std::string::npos);
  EXPECT_EQ(ExclusiveUse(link), 0);
}

TEST_F(KvmodemLink, FollowsAScriptAndRefusesABadOne) {
  fs::path script = dir / "rules.txt";
  // The unnamed stream is closed at the end of the statement, so the script is complete on disk
  // before kvmodem starts.
  std::ofstream(script) << "# far ends for this test\n*77  0.5 RINGING ; 0.5 NO ANSWER\n";
  ASSERT_EQ(Start({"--script", script.string()}), -1);
  SerialPort port;
  ASSERT_EQ(port.Open(link.string(), ProgramSettings()), 0);
  // Both lines go in one write. The first turns echo off, so the dial command is missing from what
  // is read back.
  ASSERT_EQ(port.Write("ATE0\rATDT77\r"), 0);
  // --fast makes the half seconds 50 ms each.
  Clock::time_point start = Clock::now();
  EXPECT_EQ(ReadUntil(port, "NO ANSWER\r\n"), "ATE0\r\r\nOK\r\n\r\nRINGING\r\n\r\nNO ANSWER\r\n");
  EXPECT_LT(SecondsSince(start), 3.0);  // well short of the 6 s it takes unscaled
  port.Close();
  Stop(SIGTERM);

  std::ofstream(script) << "*77 soon RINGING\n";
  EXPECT_EQ(Start({"--script", script.string()}), 2);
  EXPECT_FALSE(fs::exists(link));
}

// Arguments kvmodem cannot use are refused at once as usage errors, never
// waited on (a FIFO's open would block) and never read loosely.
TEST_F(KvmodemLink, RefusesWhatItCannotUse) {
  fs::create_directory(dir / "rules.d");
  // One byte over 1 MiB. The text is a single comment line, so only its size can be the reason to
  // refuse it.
  std::ofstream(dir / "huge.txt") << std::string((1 << 20) + 1, '#');
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // strtod would accept 0x10, 1e2, -1, inf and a leading space, and would stop quietly at the
  // second dot of 1.5.2; the option takes plain decimals only.
  const std::vector<std::vector<std::string>> refused = {
      {"--script", (dir / "rules.d").string()},
      {"--script", "/dev/zero"},
      {"--script", (dir / "huge.txt").string()},
      {"--script", (dir / "fifo").string()},
      {"--log", (dir / "fifo").string()},
      {"--delay-scale", "0x10"},
      {"--delay-scale", "1e2"},
      {"--delay-scale", "-1"},
      {"--delay-scale", " 1"},
      {"--delay-scale", "inf"},
      {"--delay-scale", "1.5.2"},
      {"--delay-scale", "."},
  };
  for (const std::vector<std::string>& args : refused) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    EXPECT_EQ(Start(args), 2);
    EXPECT_FALSE(fs::exists(link));
  }
  for (const char* scale : {"0", "2", "0.25", "10."}) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(Start({"--delay-scale", scale}), -1);
    Stop(SIGTERM);
  }
}

TEST_F(KvmodemLink, DoesNotReplaceAFileThatIsNotALink) {
  std::ofstream(link) << "precious";
  // Status 1 sets this apart from the 2 given for arguments kvmodem cannot use.
  EXPECT_EQ(Start(), 1);
  EXPECT_EQ(ReadFile(link), "precious");
}

}  // namespace
}  // namespace korva
