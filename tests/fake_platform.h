// A platform for screen tests: an in-memory 80 x 25 screen read cell by cell, a
// virtual clock that every wait advances at once, scripted keys and mouse,
// recorded tones, and a recorded hand-over.
//
// Input comes from a script. By default an event is handed over when the program
// stands idle for the user (a menu, a field, a key prompt), one event per idle
// wait, so that timed pauses do not swallow it; an event after `After(t)` is
// handed over at any wait once t virtual seconds have passed since the event
// before it. When the program waits for the user and the script is empty, the
// run ends with `ScriptEnded`. Ending the program (Exit, Fatal, a successful
// Exec) also unwinds the run, with the matching exception.
//
// A script must be used up: every event the program never reached (a key, a
// click, a check that never ran) and every key left unread fails the test, when
// `ExpectScriptUsed` is called and at the latest when the platform goes away.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "tests/fake_modem.h"

namespace korva::testing {

struct ScriptEnded {};
struct ProgramExited {
  int status;
  std::vector<std::string> lines;
};
struct ProgramFailed {
  int number;
  std::string description;
};
struct ProgramReplaced {
  std::string path;
  int flag;
};

struct PlayedSound {
  std::vector<Tone> tones;
  bool cue;
  double at;  // virtual time of day when it played
};

class FakePlatform : public Platform {
 public:
  using Where = std::source_location;

  FakePlatform();
  ~FakePlatform() override;
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // --- The script ---
  // Each event remembers the test line that scripted it, for the report of
  // events never reached.
  FakePlatform& Key(KeyCode k, Where where = Where::current());
  FakePlatform& Keys(std::initializer_list<KeyCode> ks, Where where = Where::current());
  FakePlatform& Type(const std::string& text, Where where = Where::current());  // one per character
  // Keys that arrive together, as when they are typed faster than the program
  // reads or pasted: one event.
  FakePlatform& Burst(std::vector<KeyCode> ks, Where where = Where::current());
  // The terminal takes a new size; smaller than 80 x 25 it hides the screen
  // (`screenHidden`), and keys and presses made then are dropped.
  FakePlatform& TerminalSize(int rows, int cols, Where where = Where::current());
  FakePlatform& MoveTo(int row, int col, Where where = Where::current());
  FakePlatform& Press(MouseButton b, Where where = Where::current());
  FakePlatform& Release(MouseButton b, Where where = Where::current());
  // Move, press and release.
  FakePlatform& Click(MouseButton b, int row, int col, Where where = Where::current());
  // Runs `check` when the program next stands idle for the user, before the next event.
  FakePlatform& Then(std::function<void()> check, Where where = Where::current());
  // The next event waits until `seconds` have passed since the one before.
  FakePlatform& After(double seconds);
  bool ScriptDone() const { return script_.empty(); }
  // What the program never reached: scripted events still waiting, keys
  // handed over and not read. One line each.
  std::vector<std::string> Unreached() const;
  // Fails the running test for each of `Unreached`, then drops them, so that
  // the next run starts from a clean script.
  void ExpectScriptUsed();
  // Drops what is left of the script without judging it (for the fuzz
  // targets, whose scripts are random).
  void DropScript();

  // --- Reading the screen ---
  std::string Row(int row) const;                        // the 80 characters of a row
  std::string Text(int row, int col, int length) const;  // characters of part of a row
  uint8_t Attr(int row, int col) const;
  bool Contains(const std::string& text) const;  // anywhere on one row
  // Part of a row as it looks, in UTF-8.
  std::string Glyphs(int row, int col, int length) const;
  // A rectangle of the screen as it looks: `height` lines of `width` cells from
  // (row, col), in UTF-8. Every line follows a line break, so that the picture
  // compares with a raw string literal that opens on a line of its own.
  std::string Picture(int row, int col, int height, int width) const;

  // --- The clock ---
  void SetClock(int month, int day, int year, double secondsOfDay);
  double Now() const { return now_; }  // virtual seconds since the clock was set
  // Moves the time of day and the date by `seconds` (a daylight-saving change,
  // the clock set by hand); the steady clock and the waits go on as they were.
  void ShiftWallClock(double seconds) { dayStart_ += seconds; }

  // --- What the program did ---
  std::vector<PlayedSound> sounds;
  std::vector<ProgramReplaced> execAttempts;
  std::map<std::string, std::string> env;
  bool mouse = true;                          // the terminal reports mouse events
  bool colour = true;                         // the terminal shows colours
  std::vector<std::string> existingPrograms;  // host paths that Exec can start
  FakeModem* modem = nullptr;                 // the serial peer; none: no port opens
  std::string serialIn;                       // received and not yet read by the program
  std::function<void()> onSleep;              // runs at every pause, before the clock moves
  std::function<void()> onWait;               // runs at every wait for input
  // Replacing files: every link, rename and directory flush is recorded as
  // "link A B", "rename A B", "syncdir D" with the host paths' last components
  // (of D, the directory itself), and the first that matches a fault's text
  // fails with its error number instead of reaching the disk.
  struct FileFault {
    std::string op;  // e.g. "rename PHONE.$$$ PHONE.DIR"
    int error;
  };
  std::vector<FileFault> fileFaults;
  std::vector<std::string> fileOps;
  std::function<void(const std::string& op)> onFileOp;  // runs before each is carried out
  // Appends go to the real file unless this says otherwise: an error number
  // for the next appends (0: they succeed), as a full disk would give.
  int appendError = 0;
  std::vector<std::string> appends;  // bytes of every append asked for
  // A write that stops short (see WriteStop): every write to a file whose
  // host path's last component is `writeStopFile` (to any file when empty)
  // goes through `writeStop`, which stops nothing until its bytes are set.
  WriteStop writeStop;
  std::string writeStopFile;

  // --- The captured printer ---
  std::vector<std::string> printJobs;  // the bytes of every ended job, in order
  std::string printing;                // the bytes of the job still open
  bool printJobOpen = false;
  std::vector<ScreenImage> jobStartScreens;  // the screen as each job's first bytes went out
  int printerWritesBeforeFailure = -1;       // writes that succeed, then every one fails; -1 none
  int printerFailure = 25;                   // what a failing write returns
  int printerEndFailure = 0;                 // what ending a job returns (a failed command)
  // A slow printer: each write takes this long, and the end of each job (a
  // command finishing) this long. Timed events fall due meanwhile, and input
  // among them asks the program whether to cancel the job.
  double printerSecondsPerWrite = 0;
  double printerSecondsToEnd = 0;
  int printCancels = 0;  // jobs the program canceled (their bytes so far are in printJobs)

  int shellResult = 0;            // what RunShell reports
  int shellRuns = 0;              // how often the shell was started
  std::function<void()> onShell;  // runs while the shell "runs"

  // --- Platform ---
  void PollInput() override;
  void WaitForInput(double seconds, WaitKind kind) override;
  void Sleep(double seconds) override;
  void Present() override {}
  bool MouseAvailable() override { return mouse; }
  bool HasColour() override { return colour; }
  double TimeOfDay() override;
  std::string DateString() override;
  std::string TimeString() override;
  uint32_t Ticks() override;
  double SteadySeconds() override { return now_; }
  void Play(std::span<const Tone> tones, bool cue) override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  void SetEnv(const std::string& name, const std::string& value) override { env[name] = value; }
  std::string ProgramDir() override { return "/korva/bin/"; }
  int Exec(const std::string& hostPath, int flag) override;
  [[noreturn]] void Exit(int status, const std::vector<std::string>& lines) override;
  [[noreturn]] void Fatal(int number, const std::string& description) override;
  int RunShell() override;
  int SerialOpen(int port, const std::string& deviceText) override;
  void SerialClose() override { serialOpen_ = false; }
  int SerialWrite(const std::string& bytes) override;
  int SerialWaiting() override;
  std::string SerialRead(int count) override;
  int LinkFile(const std::string& hostPath, const std::string& hostLink) override;
  int RenameFile(const std::string& hostFrom, const std::string& hostTo) override;
  int SyncDirectory(const std::string& hostDir) override;
  int AppendFile(const std::string& hostPath, const std::string& bytes, bool create) override;
  WriteStop* WriteStopFor(const std::string& hostPath) override;
  int PrinterWrite(const std::string& bytes, const PrinterCancel& cancel) override;
  int PrinterEnd(const PrinterCancel& cancel) override;

 private:
  enum class EventType { Key, Burst, Move, Press, Release, Resize, Check };
  struct Event {
    EventType type;
    KeyCode key = 0;
    std::vector<KeyCode> burst{};
    int row = 0, col = 0;
    MouseButton button = kLeftButton;
    std::function<void()> check{};
    std::optional<double> after{};  // seconds after the previous event
    Where where{};                  // the test line that scripted it
  };

  FakePlatform& Add(Event e);
  void Advance(double seconds);
  void Deliver(const Event& e);
  void DeliverKey(KeyCode k);
  // Hands over what is due at this wait; true when an input event was handed over.
  bool DeliverDue(WaitKind kind);
  // Records a file operation; its fault's error number, or 0 to carry it out.
  int FileOp(const std::string& op);
  // The printer takes `seconds`; true when `cancel` ended the job meanwhile.
  bool PrinterBusy(double seconds, const PrinterCancel& cancel);
  void CloseJob();

  std::deque<Event> script_;
  std::optional<double> pendingAfter_;
  double now_ = 0;       // virtual seconds since the clock was set
  double dayStart_ = 0;  // time of day when the clock was set
  int month_ = 12, day_ = 23, year_ = 2026;
  double lastDelivery_ = 0;  // virtual time of the last event handed over
  bool serialOpen_ = false;
};

}  // namespace korva::testing
