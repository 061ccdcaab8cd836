// The serial line on a pseudo-terminal the test holds the other side of: what
// the port sends arrives at `master`, what the test writes there arrives at the
// port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/errors.h"
#include "platform/serial.h"
#include "tests/test_names.h"

namespace korva {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

SerialSettings Settings(const char* text) {
  SerialSettings s;
  EXPECT_TRUE(ParseDeviceText(text, s)) << text;
  return s;
}

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    char name[PATH_MAX];
    ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
    path = name;
  }
  void TearDown() override {
    if (master >= 0) close(master);
  }
  void CloseMaster() {
    close(master);
    master = -1;
  }

  // What the port has sent, up to `count` bytes or one second.
  std::string ReadMaster(size_t count) {
    std::string got;
    Clock::time_point start = Clock::now();
    while (got.size() < count && SecondsSince(start) < 1) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[512];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  // What has reached the port, up to `count` bytes or one second.
  std::string ReadPort(SerialPort& port, int count) {
    std::string got;
    Clock::time_point start = Clock::now();
    while (static_cast<int>(got.size()) < count && SecondsSince(start) < 1) {
      if (port.Waiting() == 0) {
        pollfd p{port.fd(), POLLIN, 0};
        poll(&p, 1, 50);
      }
      got += port.Read(count - static_cast<int>(got.size()));
    }
    return got;
  }

  void WriteMaster(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master = -1;
  std::string path;
};

struct Framing {
  const char* text;
  speed_t speed;
  tcflag_t size;
  tcflag_t parity;  // PARENB, PARODD and CMSPAR as set
  bool twoStopBits;
};

void PrintTo(const Framing& f, std::ostream* os) {
  *os << ::testing::PrintToString(f.text);
}

class SerialFraming : public PtyTest, public ::testing::WithParamInterface<Framing> {};

TEST_P(SerialFraming, SetsTheLineAndRawMode) {
  const Framing& f = GetParam();
  SerialSettings s = Settings(f.text);
  unsigned long flags = SerialControlFlags(s);
  EXPECT_EQ(flags & CSIZE, f.size);
  EXPECT_EQ(flags & (PARENB | PARODD | CMSPAR), f.parity);
  EXPECT_EQ((flags & CSTOPB) != 0, f.twoStopBits);
  // Carrier is not watched (the end of a call must not hang the tty up).
  EXPECT_EQ(flags & (CLOCAL | CREAD), static_cast<unsigned long>(CLOCAL | CREAD));
  EXPECT_EQ(flags & CRTSCTS, 0u);

  // A pseudo-terminal keeps the speed and raw mode, not data bits or parity.
  SerialPort port;
  ASSERT_EQ(port.Open(path, s), 0);
  termios t;
  ASSERT_EQ(tcgetattr(port.fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), f.speed);
  EXPECT_EQ(cfgetispeed(&t), f.speed);
  EXPECT_EQ((t.c_cflag & CSTOPB) != 0, f.twoStopBits);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Serial, SerialFraming,
    ::testing::Values(Framing{"COM1:1200 ,,,,OP6000", B1200, CS8, 0, false},
                      Framing{"COM2:2400,E,7,1 ,,,,OP6000", B2400, CS7, PARENB, false},
                      Framing{"COM1:9600,O,8,2", B9600, CS8, PARENB | PARODD, true},
                      Framing{"COM1:300,M,7,1", B300, CS7, PARENB | PARODD | CMSPAR, false},
                      Framing{"COM1:19200,S,6,1", B19200, CS6, PARENB | CMSPAR, false},
                      Framing{"COM1:115200,N,5,2", B115200, CS5, 0, true}),
    testing::NameByText<&Framing::text>{});

TEST_F(PtyTest, PseudoTerminalCountsAsReadyWithoutWaitingForDsr) {
  SerialPort port;
  Clock::time_point start = Clock::now();
  EXPECT_EQ(port.Open(path, Settings("COM1:1200 ,,,,OP6000")), 0);
  EXPECT_LT(SecondsSince(start), 3.0);  // far from the 6 s a DSR wait would take
}

// The user's own terminal is never taken for the modem: /dev/tty, or the
// terminal of standard input, output or error, whatever name leads to it.
TEST_F(PtyTest, TheProgramsOwnTerminalCountsAsNoModem) {
  SerialPort port;
  EXPECT_NE(port.Open("/dev/tty", Settings("COM1:1200")), 0);
  EXPECT_FALSE(port.IsOpen());
  for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(own);
    const int slave = open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const int saved = dup(own);
    ASSERT_GE(dup2(slave, own), 0);
    const int rc = port.Open(path, Settings("COM1:1200"));
    dup2(saved, own);
    close(saved);
    close(slave);
    EXPECT_EQ(rc, err::DeviceUnavailable);
    EXPECT_FALSE(port.IsOpen());
  }
  EXPECT_EQ(port.Open(path, Settings("COM1:1200")), 0);  // not the user's terminal
}

TEST_F(PtyTest, EveryByteValuePassesUnchangedBothWays) {
  SerialPort port;
  ASSERT_EQ(port.Open(path, Settings("COM1:1200 ,,,,OP6000")), 0);
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  ASSERT_EQ(port.Write(all), 0);
  EXPECT_EQ(ReadMaster(all.size()), all);
  WriteMaster(all);
  EXPECT_EQ(ReadPort(port, 256), all);
}

TEST_F(PtyTest, KeepsWhatArrivesUntilItIsRead) {
  SerialPort port;
  ASSERT_EQ(port.Open(path, Settings("COM1:1200 ,,,,OP6000")), 0);
  WriteMaster("\r\nRINGING\r\n");
  ASSERT_EQ(ReadPort(port, 4), "\r\nRI");
  WriteMaster("\r\nBUSY\r\n");
  // Nothing read is lost or reordered across polls.
  std::string rest = ReadPort(port, 15);
  EXPECT_EQ(rest, "NGING\r\n\r\nBUSY\r\n");
  EXPECT_EQ(port.Waiting(), 0);
  EXPECT_EQ(port.Read(0), "");
  EXPECT_EQ(port.Read(-5), "");
}

TEST_F(PtyTest, ReopeningDiscardsWhatArrivedBefore) {
  WriteMaster("stale answer\r\n");
  SerialPort port;
  ASSERT_EQ(port.Open(path, Settings("COM1:1200 ,,,,OP6000")), 0);
  WriteMaster("OK");
  EXPECT_EQ(ReadPort(port, 20), "OK");
}

TEST_F(PtyTest, VanishedDeviceFailsWritesAndKeepsWhatArrived) {
  SerialPort port;
  ASSERT_EQ(port.Open(path, Settings("COM1:1200 ,,,,OP6000")), 0);
  WriteMaster("NO CARRIER");
  ASSERT_EQ(ReadPort(port, 2), "NO");
  CloseMaster();
  // Polling notices the hang-up: the line no longer wakes a wait, but what it
  // sent before can still be read.
  EXPECT_EQ(port.Waiting(), 8);
  EXPECT_TRUE(port.HungUp());
  EXPECT_EQ(port.fd(), -1);
  EXPECT_EQ(port.Read(20), " CARRIER");
  Clock::time_point start = Clock::now();
  EXPECT_EQ(port.Write("ATH0\r"), err::DeviceIo);
  EXPECT_LT(SecondsSince(start), 1.9);  // at once, not after the 2 s write limit
}

TEST_F(PtyTest, WriteThatCannotFinishTimesOutAfterTwoSeconds) {
  SerialPort port;
  ASSERT_EQ(port.Open(path, Settings("COM1:1200 ,,,,OP6000")), 0);
  // The test never reads the other side, so the kernel's buffer fills.
  Clock::time_point start = Clock::now();
  EXPECT_EQ(port.Write(std::string(4 << 20, 'x')), err::DeviceTimeout);
  double took = SecondsSince(start);
  EXPECT_GE(took, 1.9);
  EXPECT_LT(took, 6.0);  // bounded, with room for a loaded machine
  start = Clock::now();
  port.Close();
  EXPECT_LT(SecondsSince(start), 1.9);  // a stalled line is not drained for 2 s
}

TEST_F(PtyTest, HeldPortCannotBeOpenedUntilReleased) {
  SerialSettings s = Settings("COM1:1200 ,,,,OP6000");
  SerialPort first;
  ASSERT_EQ(first.Open(path, s), 0);
  SerialPort second;
  EXPECT_NE(second.Open(path, s), 0);
  EXPECT_FALSE(second.IsOpen());
  first.Close();
  EXPECT_EQ(second.Open(path, s), 0);
  second.Close();

  // Any other program holding a lock on the device keeps it too.
  int other = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_NE(second.Open(path, s), 0);
  close(other);
  EXPECT_EQ(second.Open(path, s), 0);
}

TEST(SerialOpen, DevicesThatAreNotThereOrNotSerialLinesAreRefused) {
  std::filesystem::path dir = ::testing::TempDir();
  std::filesystem::path file = dir / "serial_open_plain_file";
  std::ofstream(file) << "not a tty";
  SerialSettings s;
  ASSERT_TRUE(ParseDeviceText("COM1:1200 ,,,,OP6000", s));
  SerialPort port;
  EXPECT_EQ(port.Open("/nonexistent/ttyS9", s), err::FileNotFound);
  EXPECT_EQ(port.Open((dir / "no_such_tty").string(), s), err::FileNotFound);
  EXPECT_EQ(port.Open("", s), err::FileNotFound);
  EXPECT_NE(port.Open(file.string(), s), 0);
  EXPECT_NE(port.Open(dir.string(), s), 0);
  // A terminal, but a new pseudo-terminal's near end, whose far end nobody holds.
  EXPECT_EQ(port.Open("/dev/ptmx", s), err::DeviceUnavailable);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.Write("AT\r"), err::DeviceIo);
  std::filesystem::remove(file);
}

TEST(SerialOpen, TheKernelsTableOfTtyDriversGivesEachDevicesType) {
  const std::string table =
      "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
      "/dev/console         /dev/console    5       1 system:console\n"
      "/dev/ptmx            /dev/ptmx       5       2 system\n"
      "/dev/vc/0            /dev/vc/0       4       0 system:vtmaster\n"
      "usbserial            /dev/ttyUSB   188 0-511 serial\n"
      "acm                  /dev/ttyACM   166 0-255 serial\n"
      "serial_8250          /dev/ttyS       4      64-111 serial\n"
      "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
      "pty_master           /dev/ptm      128 0-1048575 pty:master\n"
      "a broken line\n"
      "unknown              /dev/tty        4 1-63 console\n";
  const struct {
    unsigned major, minor;
    const char* type;
  } cases[] = {
      {4, 64, "serial"},
      {4, 111, "serial"},
      {4, 112, ""},
      {188, 0, "serial"},
      {166, 255, "serial"},
      {166, 256, ""},
      {136, 7, "pty:slave"},
      {128, 7, "pty:master"},
      {5, 2, "system"},
      {5, 1, "system:console"},
      {4, 0, "system:vtmaster"},
      {4, 5, "console"},
      {7, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TtyDriverType(table, c.major, c.minor), c.type) << c.major << ":" << c.minor;
  }
  EXPECT_EQ(TtyDriverType("", 4, 64), "");
}

}  // namespace
}  // namespace korva
