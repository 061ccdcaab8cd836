// The printer: where KORVA_PRINTER says the bytes of a print job go.
//
// A setting that starts with '|' is a command run by /bin/sh that receives the
// bytes on its standard input; anything else is a path (a device such as
// /dev/usb/lp0, or a file, written at its end). Unset or empty: "|lp -o raw",
// the spooler's default queue, raw. The channel opens at a job's first bytes and
// closes at its end, so a spooler sees one job per listing.
//
// The command's own output (lp prints a request id) goes to /dev/null: it must
// not write over the screen. It runs in its own process group with the default
// signal dispositions and none of the program's descriptors.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace korva {

struct PrinterTarget {
  bool command = false;
  std::string text;  // the path, or the command line for the shell
};

constexpr const char* kDefaultPrinter = "|lp -o raw";

// Reads a KORVA_PRINTER value (null when unset).
PrinterTarget PrinterTargetFrom(const char* setting);

class Printer {
 public:
  // `handleSignals` runs whenever a wait of the printer wakes, so an ending
  // signal is acted on while the printer stalls; `rest` sleeps (also handling
  // signals). `limitSeconds`: how long a write may make no progress, and how
  // long the end of a job waits for the command to finish.
  Printer(std::function<void()> handleSignals, std::function<void(double)> rest,
          double limitSeconds = 10);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Sends bytes, opening the channel first when no job is open. Returns 0, 25
  // (device fault: the channel cannot be opened or a write failed), 27 (out of
  // paper: the disk is full) or 24 (the printer took nothing for the limit).
  int Write(const std::string& bytes, const PrinterTarget& target);
  // Ends the job: closes the channel and waits for a command to end. Returns 0,
  // 25 for a command that ended with a failure or did not end within the limit
  // (it is left running on its own), 27 for a file whose last bytes did not fit.
  int End();
  bool JobOpen() const { return fd_ >= 0; }

 private:
  int Open(const PrinterTarget& target);
  int WaitWritable(double seconds);
  int WaitForCommand();
  void ReapLeftBehind();

  std::function<void()> handleSignals_;
  std::function<void(double)> rest_;
  double limit_;
  int fd_ = -1;
  pid_t child_ = -1;
  std::vector<pid_t> leftBehind_;  // commands that outlived their job's wait
};

}  // namespace korva
