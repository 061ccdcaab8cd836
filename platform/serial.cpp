#include "platform/serial.h"

#include "platform/errors.h"

namespace korva {

bool ParseDeviceText(const std::string& text, SerialSettings& settings) {
  (void)text;
  (void)settings;
  return false;
}

int SerialPort::Open(const std::string& devicePath, const SerialSettings& settings) {
  (void)devicePath;
  (void)settings;
  return err::DeviceUnavailable;
}

void SerialPort::Close() { fd_ = -1; }

int SerialPort::Write(const std::string& bytes) {
  (void)bytes;
  return err::DeviceIo;
}

void SerialPort::Poll() {}

int SerialPort::Waiting() { return static_cast<int>(buffer_.size()); }

std::string SerialPort::Read(int count) {
  std::string out = buffer_.substr(0, static_cast<size_t>(count));
  buffer_.erase(0, out.size());
  return out;
}

}  // namespace korva
