// The serial line on a Linux tty. The device is opened non-blocking and kept
// that way: reads take only what has arrived, and a write waits in poll() with a
// deadline, so no call here ever blocks for longer than the write time-out.
//
// Modem control: CLOCAL stays on for the whole run. Without it the kernel hangs
// the tty up when carrier drops (the end of every data call), and the port would
// be dead for the rest of the run. The wait for DSR at opening therefore reads the
// lines with TIOCMGET instead of relying on a blocking open. There is no flow
// control: the commands are short, and a line that never clears to send would
// otherwise stall every write until the time-out.
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/ownterminal.h"
#include "platform/upper.h"

namespace korva {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriteTimeoutMs = 2000;
constexpr int kCloseDrainMs = 2000;
// What an "OP" without a number waits for DSR.
constexpr int kDefaultOpenWaitMs = 10000;
// Received bytes the program has not read are kept up to this much; a line that
// talks endlessly to a program that never reads loses the excess, as a full
// UART buffer would, instead of growing without bound.
constexpr size_t kBufferLimit = 1 << 20;

struct SpeedEntry {
  int bits;
  speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedCode(int bits, speed_t& code) {
  for (const SpeedEntry& s : kSpeeds) {
    if (s.bits == bits) {
      code = s.code;
      return true;
    }
  }
  return false;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// A decimal number of at most `maxValue`, digits only.
bool ParseNumber(const std::string& s, int maxValue, int& value) {
  if (s.empty() || s.size() > 9) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > maxValue) return false;
  value = static_cast<int>(v);
  return true;
}

// Options after the framing fields that the serial line accepts and has no use
// for: handshake time-outs, line-feed and parity-check switches, buffer sizes.
// Each may carry a number.
constexpr const char* kIgnoredOptions[] = {"RS", "CS",  "DS",  "CD", "LF",
                                           "PE", "ASC", "BIN", "TB", "RB"};

bool ParseOption(const std::string& field, SerialSettings& s) {
  std::string opt = UpperCase(field);
  size_t digits = opt.find_first_of("0123456789");
  std::string name = opt.substr(0, digits);
  std::string number = digits == std::string::npos ? "" : opt.substr(digits);
  int value = 0;
  if (!number.empty() && !ParseNumber(number, 65535, value)) return false;
  if (name == "OP") {
    s.openTimeoutMs = number.empty() ? kDefaultOpenWaitMs : value;
    return true;
  }
  for (const char* ignored : kIgnoredOptions) {
    if (name == ignored) return true;
  }
  return false;
}

std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    fields.push_back(Trim(text.substr(start, comma - start)));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

bool ParseFraming(const std::vector<std::string>& f, SerialSettings& s) {
  speed_t code;
  if (!f[0].empty() && (!ParseNumber(f[0], 4000000, s.speed) || !SpeedCode(s.speed, code))) {
    return false;
  }
  if (f.size() > 1 && !f[1].empty()) {
    char p = f[1].size() == 1 ? UpperChar(f[1][0]) : '?';
    if (std::string("NEOMS").find(p) == std::string::npos) return false;
    s.parity = p;
  }
  if (f.size() > 2 && !f[2].empty()) {
    if (!ParseNumber(f[2], 8, s.dataBits) || s.dataBits < 5) return false;
  }
  if (f.size() > 3 && !f[3].empty()) {
    if (!ParseNumber(f[3], 2, s.stopBits) || s.stopBits < 1) return false;
  }
  return true;
}

tcflag_t DataBitsFlag(int bits) {
  switch (bits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

int OpenError(int e) {
  // The name exists but no device answers behind it (a serial port without
  // hardware), or another program opened it exclusively.
  if (e == ENXIO || e == ENODEV || e == EBUSY) return err::DeviceUnavailable;
  return ErrorFromErrno(e);
}

// True when the terminal `fd` can have a modem behind it: a serial line (a
// UART, a USB or Bluetooth serial port) or the far end of a pseudo-terminal,
// where a program such as kvmodem answers. A console, or /dev/ptmx (which
// makes a new pseudo-terminal whose far end nobody holds), cannot. Without
// the kernel's table of drivers, only a pseudo-terminal's near end is known
// for what it is.
bool IsModemLine(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  std::ifstream in("/proc/tty/drivers");
  const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string type = TtyDriverType(table, major(st.st_rdev), minor(st.st_rdev));
  if (!type.empty()) return type == "serial" || type == "pty:slave";
  int number = 0;
  return ioctl(fd, TIOCGPTN, &number) != 0;
}

// Makes sure `fd` is a terminal no other program holds, and keeps it so.
int ClaimExclusiveUse(int fd) {
  if (!isatty(fd)) return err::DeviceUnavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return err::DeviceUnavailable;
  // Later opens by other programs fail with EBUSY (except for root, whom the
  // flock above still keeps out when the other program also locks).
  ioctl(fd, TIOCEXCL);
  return 0;
}

int SetLineModes(int fd, const SerialSettings& s) {
  speed_t speed;
  if (!SpeedCode(s.speed, speed)) return err::DeviceUnavailable;
  termios t;
  if (tcgetattr(fd, &t) != 0) return errno == EIO ? err::DeviceIo : err::DeviceUnavailable;
  cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= static_cast<tcflag_t>(SerialControlFlags(s));
  // One byte satisfies a read, so an empty non-blocking read says EAGAIN and a
  // read of 0 bytes means the line has hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return err::DeviceUnavailable;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return errno == EIO ? err::DeviceIo : err::DeviceUnavailable;
  return 0;
}

int MillisLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void Nap(int ms) {
  poll(nullptr, 0, ms);
}

// Waits for the modem to show Data Set Ready. A device without modem control
// lines (a pseudo-terminal) cannot say, and counts as ready.
int WaitForDsr(int fd, int timeoutMs) {
  if (timeoutMs <= 0) return 0;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0) return errno == EIO ? err::DeviceIo : 0;
    if (lines & TIOCM_DSR) return 0;
    int left = MillisLeft(deadline);
    if (left == 0) return err::DeviceTimeout;
    Nap(left < 20 ? left : 20);
  }
}

void ReleaseAndClose(int fd) {
  ioctl(fd, TIOCNXCL);
  close(fd);  // also drops the flock
}

}  // namespace

std::string TtyDriverType(const std::string& driversTable, unsigned major, unsigned minor) {
  // Each line: the driver's name, the devices' name, the major number, the
  // minor numbers (one, or a range "first-last") and the type. Read from the
  // end, in case a name holds a blank.
  std::istringstream lines(driversTable);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> f{std::istream_iterator<std::string>(words),
                               std::istream_iterator<std::string>()};
    if (f.size() < 5) continue;
    const std::string& range = f[f.size() - 2];
    unsigned first = 0, last = 0;
    char dash = 0;
    std::istringstream r(range);
    if (!(r >> first)) continue;
    last = first;
    if (r >> dash && !(dash == '-' && r >> last)) continue;
    unsigned lineMajor = 0;
    if (!(std::istringstream(f[f.size() - 3]) >> lineMajor)) continue;
    if (lineMajor == major && minor >= first && minor <= last) return f.back();
  }
  return {};
}

unsigned long SerialControlFlags(const SerialSettings& s) {
  tcflag_t flags = DataBitsFlag(s.dataBits) | CREAD | CLOCAL | HUPCL;
  if (s.stopBits == 2) flags |= CSTOPB;
  switch (s.parity) {
    case 'E':
      flags |= PARENB;
      break;
    case 'O':
      flags |= PARENB | PARODD;
      break;
    case 'M':  // the parity bit always 1
      flags |= PARENB | CMSPAR | PARODD;
      break;
    case 'S':  // the parity bit always 0
      flags |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  return flags;
}

bool ParseDeviceText(const std::string& text, SerialSettings& settings) {
  // "COMn:" then speed, parity, data bits, stop bits, then options.
  if (text.size() < 5 || UpperCase(text.substr(0, 3)) != "COM") return false;
  if (text[3] < '1' || text[3] > '9' || text[4] != ':') return false;
  SerialSettings s;
  s.port = text[3] - '0';
  std::vector<std::string> fields = SplitFields(text.substr(5));
  if (!ParseFraming(fields, s)) return false;
  for (size_t i = 4; i < fields.size(); ++i) {
    if (!fields[i].empty() && !ParseOption(fields[i], s)) return false;
  }
  settings = s;
  return true;
}

int SerialPort::Open(const std::string& devicePath, const SerialSettings& settings) {
  Close();
  if (devicePath.empty()) return err::FileNotFound;
  int fd = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OpenError(errno);
  if (IsOwnTerminal(fd) || (isatty(fd) && !IsModemLine(fd))) {
    close(fd);  // untouched: no lock, no modes
    return err::DeviceUnavailable;
  }
  int rc = ClaimExclusiveUse(fd);
  if (rc == 0) rc = SetLineModes(fd, settings);
  if (rc == 0) rc = WaitForDsr(fd, settings.openTimeoutMs);
  if (rc != 0) {
    ReleaseAndClose(fd);
    return rc;
  }
  // Whatever the line picked up before the program came is not an answer to it.
  tcflush(fd, TCIFLUSH);
  fd_ = fd;
  gone_ = false;
  stalled_ = false;
  buffer_.clear();
  return 0;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // Let the last command (the hang-up at quit) go out, but do not let closing
  // wait on a line that takes nothing: the kernel would wait up to 30 s.
  if (!gone_) {
    if (!stalled_) {
      Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCloseDrainMs);
      int queued = 0;
      while (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 && MillisLeft(deadline) > 0) {
        Nap(10);
      }
    }
    tcflush(fd_, TCOFLUSH);
  }
  ReleaseAndClose(fd_);
  fd_ = -1;
  gone_ = false;
  stalled_ = false;
  buffer_.clear();
}

int SerialPort::Write(const std::string& bytes) {
  if (fd_ < 0 || gone_) return err::DeviceIo;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      // EIO, ENXIO, EPIPE and the like: the device has gone.
      gone_ = true;
      return err::DeviceIo;
    }
    int left = MillisLeft(deadline);
    if (left == 0) {
      stalled_ = true;
      return err::DeviceTimeout;
    }
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, left) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      gone_ = true;
      return err::DeviceIo;
    }
  }
  stalled_ = false;
  return 0;
}

void SerialPort::Poll() {
  if (fd_ < 0 || gone_) return;
  char chunk[4096];
  // Bounded, so that a flood of input cannot keep the program here.
  for (int i = 0; i < 64; ++i) {
    ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      size_t room = kBufferLimit - buffer_.size();
      buffer_.append(chunk, static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // 0 bytes from a tty in this mode, or an error: the line hung up.
    gone_ = true;
    return;
  }
}

int SerialPort::Waiting() {
  Poll();
  return static_cast<int>(buffer_.size());
}

std::string SerialPort::Read(int count) {
  if (count <= 0) return {};
  if (buffer_.size() < static_cast<size_t>(count)) Poll();
  std::string out = buffer_.substr(0, static_cast<size_t>(count));
  buffer_.erase(0, out.size());
  return out;
}

}  // namespace korva
