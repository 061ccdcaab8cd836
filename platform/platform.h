// The one interface through which KORVA reaches the machine: the text screen,
// keyboard and mouse, clock and waits, sound, environment, process hand-over,
// the serial line and the printer. The real terminal (linux_platform) and the
// fake one of the tests implement it, so every screen runs the same code on both.
//
// The screen is plain data owned here: the program writes cells into `screen`
// and the platform shows them whenever the program waits or sleeps. Input that
// has arrived sits in `keys` and `pointer` until the program takes it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace korva {

struct WriteStop;  // platform/files.h

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kScreenCells = kScreenRows * kScreenCols;

// One character cell: a code page 437 character and its attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// One whole 80 x 25 screen, rows and columns counted from 1.
struct ScreenImage {
  std::array<Cell, kScreenCells> cells{};
  Cell& at(int row, int col) { return cells[(row - 1) * kScreenCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kScreenCols + (col - 1)]; }
  bool operator==(const ScreenImage&) const = default;
};

enum class CursorShape { Underline, Block };

// What the terminal shows: the cells and the text cursor.
struct Screen {
  ScreenImage image;
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = false;
  CursorShape cursorShape = CursorShape::Underline;
};

// A keystroke: 1-255 for a character (its code page 437 code), minus the PC scan
// code for an extended key.
using KeyCode = int16_t;

namespace key {
constexpr KeyCode Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
constexpr KeyCode ShiftTab = -15;
constexpr KeyCode F1 = -59, F2 = -60, F3 = -61, F4 = -62, F5 = -63;
constexpr KeyCode F6 = -64, F7 = -65, F8 = -66, F9 = -67, F10 = -68;
constexpr KeyCode F11 = -133, F12 = -134;  // the enhanced keyboard's codes
constexpr KeyCode Home = -71, Up = -72, PgUp = -73, Left = -75, Right = -77;
constexpr KeyCode End = -79, Down = -80, PgDn = -81, Ins = -82, Del = -83;
}  // namespace key

enum MouseButton { kLeftButton = 0, kRightButton = 1 };

// The pointer as the terminal reports it.
struct Pointer {
  int row = 1;  // cell under the pointer
  int col = 1;
  bool down[2] = {false, false};  // buttons held now
  int presses[2] = {0, 0};        // presses not yet taken by the program
};

// What a wait is for: a pause with an end (a timed message, a count-down), or
// the program standing idle until the user acts (a menu, a field, a key prompt).
// The real terminal treats both alike; the fake one hands scripted input only
// to the user's turn, so a test's keys are not swallowed by a timed pause.
enum class WaitKind { Timed, User };

struct Tone {
  double hz;
  double seconds;
};

// Asked while the printer is slow to take a job or to finish it, each time
// input has arrived: true when the user wants the job ended.
using PrinterCancel = std::function<bool()>;
// What the printer calls return when `cancel` ended the job: its command is
// ended and the channel closed. No error number: the user asked for it.
constexpr int kPrinterCanceled = -1;

class Platform {
 public:
  virtual ~Platform() = default;

  Screen screen;
  std::deque<KeyCode> keys;  // typed and not yet read
  Pointer pointer;
  // The terminal is too small for the screen and shows a notice to enlarge it
  // instead (known once the screen has been shown). Keys and presses made
  // meanwhile are dropped; `hiddenEscapes` counts the Esc keys among them,
  // for a program that lets Esc end its wait for a larger terminal.
  bool screenHidden = false;
  int hiddenEscapes = 0;

  // The command-line words after the program's name, and the hand-over flag
  // the program was started with (0 when none).
  std::vector<std::string> args;
  int launchFlag = 0;

  // Directory against which relative file names are resolved; empty for the
  // process's current directory.
  std::string workDir;

  // --- Input and waiting -------------------------------------------------
  // Takes in whatever input has arrived, without waiting.
  virtual void PollInput() = 0;
  // Shows the screen, then sleeps until input arrives or `seconds` pass, and
  // takes the input in. Every polling loop of the program waits here.
  virtual void WaitForInput(double seconds, WaitKind kind) = 0;
  // Shows the screen and sleeps; input that arrives meanwhile stays queued.
  virtual void Sleep(double seconds) = 0;
  // Shows the screen now.
  virtual void Present() = 0;
  // True when the terminal reports mouse events.
  virtual bool MouseAvailable() = 0;
  // True when the terminal shows colours (and the user has not asked for none).
  virtual bool HasColour() { return true; }
  // Sets the position that `pointer` reports until the next real motion.
  virtual void MoveMouse(int row, int col) {
    pointer.row = row;
    pointer.col = col;
  }

  // --- Clock -------------------------------------------------------------
  virtual double TimeOfDay() = 0;        // seconds since local midnight, with fractions
  virtual std::string DateString() = 0;  // "MM-DD-YYYY"
  virtual std::string TimeString() = 0;  // "HH:MM:SS"
  virtual uint32_t Ticks() = 0;          // monotonic, 18.2 per second
  // Seconds on a clock that only goes forward, at one pace, whatever is done
  // to the time of day (a daylight-saving change, the clock set by hand): what
  // elapsed times are counted on.
  virtual double SteadySeconds() { return Ticks() / 18.2; }

  // --- Sound -------------------------------------------------------------
  // Plays tones in turn. A cue is the short blip that opens many screens; the
  // terminal bell does not ring for it.
  virtual void Play(std::span<const Tone> tones, bool cue) = 0;

  // --- Environment and process -------------------------------------------
  virtual std::optional<std::string> GetEnv(const std::string& name) = 0;
  virtual void SetEnv(const std::string& name, const std::string& value) = 0;
  // Directory of the running program, ending in '/'.
  virtual std::string ProgramDir() = 0;
  // Starts the program at `hostPath` in place of this one, with the same
  // command-line words and `flag` as its hand-over flag. Returns only when
  // that failed, with the error number.
  virtual int Exec(const std::string& hostPath, int flag) = 0;
  // Gives the terminal back, prints `lines` on standard output and ends.
  [[noreturn]] virtual void Exit(int status, const std::vector<std::string>& lines) = 0;
  // Gives the terminal back, reports the error on standard error and ends with status 1.
  [[noreturn]] virtual void Fatal(int number, const std::string& description) = 0;

  // --- Files ---------------------------------------------------------------
  // Adds `bytes` at the end of the file at `hostPath` in one write through a
  // descriptor opened with O_APPEND, so that programs adding to the same file at
  // once never mix their bytes. With `create` the file must not exist yet: it is
  // made holding all of `bytes` or is not left behind, and 58 says that it
  // exists already. Returns 0 or an error number (61 when not all of it fits).
  // The host's own file system by default (platform/files.cpp).
  virtual int AppendFile(const std::string& hostPath, const std::string& bytes, bool create);
  // What the writes to the file at `hostPath` go through: a stop that cuts them
  // short (see platform/files.h), set by the tests; none on the real system.
  virtual WriteStop* WriteStopFor(const std::string& hostPath) {
    (void)hostPath;
    return nullptr;
  }

  // --- Command shell -----------------------------------------------------
  // Runs the user's command shell interactively, with the terminal given back
  // in its normal modes and its screen cleared, and returns when the shell
  // ends: 0, or 7 when it could not be started. The screen comes back whole at
  // the next wait, at the terminal's size as it is then.
  virtual int RunShell() { return 7; }

  // --- Serial line -------------------------------------------------------
  // Opens COM `port` (1 or 2) as the device text describes ("COM1:1200 ,,,,OP6000").
  // Returns 0 or an error number.
  virtual int SerialOpen(int port, const std::string& deviceText) {
    (void)port;
    (void)deviceText;
    return err::DeviceUnavailable;
  }
  virtual void SerialClose() {}
  // Writes bytes; returns 0 or an error number (57 device gone, 24 time-out).
  virtual int SerialWrite(const std::string& bytes) {
    (void)bytes;
    return err::DeviceIo;
  }
  // Characters received and not yet read.
  virtual int SerialWaiting() { return 0; }
  // Takes up to `count` received characters.
  virtual std::string SerialRead(int count) {
    (void)count;
    return {};
  }

  // --- Replacing files (host paths) ---------------------------------------
  // The host's own file system by default (platform/files.cpp); the fake
  // platform can make them fail. Each returns 0 or an error number.
  // Gives the existing file `hostPath` the further name `hostLink` (a hard
  // link); 5 when the file system makes no links.
  virtual int LinkFile(const std::string& hostPath, const std::string& hostLink);
  // Renames `hostFrom` to `hostTo`, replacing a file of that name in one step.
  virtual int RenameFile(const std::string& hostFrom, const std::string& hostTo);
  // Flushes a directory's entries (names created, renamed, removed) to disk.
  virtual int SyncDirectory(const std::string& hostDir);

  // --- Printer -----------------------------------------------------------
  // Sends bytes to the printer; a job's first bytes open the channel. A printer
  // that takes them slowly is waited for, and `cancel` is asked meanwhile.
  // Returns 0, an error number (25 device fault, 27 out of paper, 24 device
  // timeout) or kPrinterCanceled.
  virtual int PrinterWrite(const std::string& bytes, const PrinterCancel& cancel) {
    (void)bytes;
    (void)cancel;
    return err::DeviceFault;
  }
  // Ends the job: the channel closes, so a spooler sees one job per listing,
  // and a printer command is waited for until it ends (`cancel` asked
  // meanwhile). The screen is drawn whole at the next wait, over anything the
  // command wrote to the terminal. Returns 0, an error number (25 for a printer
  // command that failed or left some of the job unread) or kPrinterCanceled.
  virtual int PrinterEnd(const PrinterCancel& cancel) {
    (void)cancel;
    return 0;
  }
};

// Ends the program through the platform; for callers that must not go on.
[[noreturn]] inline void EndProgram(Platform& os, int status,
                                    const std::vector<std::string>& lines) {
  os.Exit(status, lines);
  std::abort();  // not reached: Exit does not return
}

[[noreturn]] inline void FailProgram(Platform& os, int number, const std::string& description) {
  os.Fatal(number, description);
  std::abort();  // not reached: Fatal does not return
}

}  // namespace korva
