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
// signal dispositions and none of the program's descriptors. It is waited for
// as long as it lives: while it takes the job slowly and while it finishes.
// Meanwhile the user can end the job; the command's group then gets SIGTERM,
// and SIGKILL when it is still there 2 seconds later.
//
// The program keeps the read end of the command's pipe, so that it can tell
// what the command left unread: a command that ends before it has taken the
// whole job has failed, whatever its exit status.
//
// A path under /dev that does not exist is a printer that is not there (an
// unplugged USB printer), never a file to be made. A job written to a regular
// file either gets there whole or leaves the file as it was.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <functional>
#include <span>
#include <string>

#include "platform/platform.h"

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
  // How the printer waits: until one of `fds` is ready, `seconds` pass, or
  // input or a signal arrives. It acts on signals, takes the input in and
  // returns true when some arrived; the descriptors' revents are set.
  using Wait = std::function<bool(std::span<pollfd> fds, double seconds)>;

  // `stallSeconds`: how long a device or file may take no bytes before the
  // write is given up as a time-out. A command has no such limit.
  explicit Printer(Wait wait, double stallSeconds = 10);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Sends bytes, opening the channel first when no job is open. Returns 0, 25
  // (device fault: the channel cannot be opened, a write failed, the command
  // ended before it took them), 27 (out of paper: the disk is full or the file
  // at its size limit), 24 (a device took nothing for the stall time), or
  // kPrinterCanceled when `cancel` ended the job while the printer was slow.
  int Write(const std::string& bytes, const PrinterTarget& target, const PrinterCancel& cancel);
  // Ends the job: closes the channel and waits for a command to end. Returns 0,
  // 25 for a command that failed or left some of the job unread, 27 for a file
  // whose last bytes did not fit, or kPrinterCanceled.
  int End(const PrinterCancel& cancel);
  bool JobOpen() const { return fd_ >= 0; }

  // Ends a running command at once (for an ending signal of the program):
  // SIGTERM to its group, SIGKILL after `graceSeconds`. The job is dropped.
  void EndCommand(double graceSeconds);

 private:
  int Open(const PrinterTarget& target);
  int OpenPath(const std::string& path);
  int OpenCommand(const std::string& command);
  // Waits until the channel takes bytes again; 0 to go on, else what Write returns.
  int WaitToWrite(double lastProgress, const PrinterCancel& cancel);
  int WaitForCommand(const PrinterCancel& cancel);
  // The job failed: a file is cut back to its length before the job.
  int FailJob(int error);
  int CancelJob();
  void CloseChannel();

  Wait wait_;
  double stall_;
  int fd_ = -1;
  pid_t child_ = -1;
  int childEnd_ = -1;    // readable when the command has ended
  int unreadFd_ = -1;    // the read end of the command's pipe
  bool file_ = false;    // the path is a regular file
  off_t fileStart_ = 0;  // its length when the job began
  off_t jobBytes_ = 0;   // bytes of the job written to it
  int jobError_ = 0;     // a file's job that failed takes no more bytes
};

}  // namespace korva
