// The serial line to the modem: opening a device as a COM port's device text
// describes it, writing, and a buffer that keeps every byte that arrives between
// the program's polls.
#pragma once

#include <string>

namespace korva {

// What a device text such as "COM1:2400,E,7,1 ,,,,OP6000" asks for. Fields the
// text leaves empty keep these defaults.
struct SerialSettings {
  int port = 1;
  int speed = 1200;
  char parity = 'N';      // N E O M S
  int dataBits = 8;       // 5-8
  int stopBits = 1;       // 1 or 2
  int openTimeoutMs = 0;  // OPn: how long opening waits for DSR; 0 does not wait
};

// Reads a device text: "COMn:" then speed, parity, data bits and stop bits,
// then options of which OPn (the DSR wait in ms, 10000 without n) counts and
// RS CS DS CD LF PE ASC BIN TB RB are accepted and ignored. False, with
// `settings` untouched, when it is not one (a speed the line cannot be set to,
// a bad parity, data or stop bits, an unknown option).
bool ParseDeviceText(const std::string& text, SerialSettings& settings);

// The termios control flags (c_cflag, without the speed) that give the
// settings' framing. Apart from Open for tests: a pseudo-terminal keeps no data
// bits or parity of its own to read back.
unsigned long SerialControlFlags(const SerialSettings& settings);

// The type that the kernel's table of tty drivers (the text of
// /proc/tty/drivers) gives the terminal device (major, minor): "serial",
// "pty:slave", "pty:master", "system", "console" and the like; empty when no
// line of the table covers it. Apart from Open for tests.
std::string TtyDriverType(const std::string& driversTable, unsigned major, unsigned minor);

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort() { Close(); }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens `devicePath` non-blocking, without becoming its controlling terminal,
  // locked against other programs, in raw mode with the settings. Returns 0 or an
  // error number; a port another program holds counts as one that cannot be
  // opened, and so does a terminal that is neither a serial line nor the far
  // end of a pseudo-terminal (a console, /dev/ptmx).
  int Open(const std::string& devicePath, const SerialSettings& settings);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Descriptor to wait on for incoming bytes; -1 when closed, and -1 once the
  // device has hung up (nothing more can arrive, and a hung-up descriptor would
  // wake every wait at once).
  int fd() const { return gone_ ? -1 : fd_; }
  // True once the device has gone away (unplugged, the far side of a
  // pseudo-terminal closed); writes then fail with 57.
  bool HungUp() const { return gone_; }

  // Writes all bytes: 0, 57 when the device is gone, 24 when it cannot take
  // them within 2 seconds.
  int Write(const std::string& bytes);
  // Moves whatever has arrived into the buffer, without waiting.
  void Poll();
  // Characters received and not yet read (takes in what has arrived first).
  int Waiting();
  // Characters received and kept, without reading the line for more.
  int Buffered() const { return static_cast<int>(buffer_.size()); }
  // Takes up to `count` received characters.
  std::string Read(int count);

 private:
  int fd_ = -1;
  bool gone_ = false;     // the device hung up or vanished
  bool stalled_ = false;  // the last write could not finish in time
  std::string buffer_;
};

}  // namespace korva
