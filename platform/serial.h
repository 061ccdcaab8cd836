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
  char parity = 'N';  // N E O M S
  int dataBits = 8;   // 5-8
  int stopBits = 1;   // 1 or 2
  int openTimeoutMs = 0;  // OPn: how long opening waits for DSR; 0 does not wait
};

// Reads a device text; false when it is not one (a bad speed, parity, data or
// stop bits).
bool ParseDeviceText(const std::string& text, SerialSettings& settings);

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort() { Close(); }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens `devicePath` non-blocking, without becoming its controlling terminal,
  // locked against other programs, in raw mode with the settings. Returns 0 or an
  // error number; a port another program holds counts as one that cannot be opened.
  int Open(const std::string& devicePath, const SerialSettings& settings);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Descriptor to wait on for incoming bytes, -1 when closed.
  int fd() const { return fd_; }

  // Writes all bytes: 0, 57 when the device is gone, 24 when it cannot take
  // them within 2 seconds.
  int Write(const std::string& bytes);
  // Moves whatever has arrived into the buffer, without waiting.
  void Poll();
  int Waiting();
  std::string Read(int count);

 private:
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace korva
