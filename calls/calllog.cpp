#include "calls/calllog.h"

#include "modem/prefixes.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "ui/beeps.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr const char* kLogName = "KORVA.LOG";
constexpr const char* kCrLf = "\r\n";
constexpr const char* kNoteIndent = "     ";
constexpr float kMessageSeconds = 4;

// Editor window: interior rows 10-19, columns 10-70; note line i is on row 9 + i.
constexpr int kNoteTop = 10, kNoteLeft = 10, kNoteRight = 70;

std::string RightTrimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A line end inside a field would split the entry into lines that readers of
// the log take for entries of their own; it is logged as a blank.
std::string OnOneLine(std::string s) {
  for (char& c : s) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return s;
}

void ReportFailure(Ui& ui, const std::string& message) {
  ShowMainScreen(ui);
  ShowMessage(ui, message);
  WaitOrEscape(ui, kMessageSeconds);
}

void CannotOpen(Ui& ui, int e) {
  Trap(ui, e);
  ErrorBeep(ui);
  ReportFailure(ui, "   Can not open log file  ");
}

void CannotWrite(Ui& ui, int e) {
  Trap(ui, e);
  ReportFailure(ui, "   Can not write to log file    ");
}

// True when the file's last line has no end (an entry another program, or an
// older KORVA on a full disk, left half-written): a new entry goes on a line
// of its own after it, where readers of the log find it.
bool EndsInsideALine(const HostFile& log) {
  int64_t length = 0;
  char last = '\n';
  size_t got = 0;
  if (log.Length(length) != 0 || length == 0) return false;
  return log.ReadAt(length - 1, &last, 1, got) == 0 && got == 1 && last != '\n' && last != '\r';
}

// Errors of putting bytes on a disk, as against finding or opening the file.
bool IsWriteError(int e) {
  return e == err::DiskFull || e == err::DeviceIo;
}

}  // namespace

std::string LogHeading() {
  const std::string equals(80, '='), minus(80, '-');
  return equals + kCrLf + std::string(35, ' ') + "KORVA LOG" + kCrLf + equals + kCrLf +
         "DATE       TIME     LENGTH    CALLED" + kCrLf + minus + kCrLf;
}

std::string LogEntryLines(const LogEntry& entry, const CallNotes& notes, int16_t noteCount) {
  std::string out = entry.startDate + " " + entry.startTime + " " + entry.elapsed + "  " +
                    OnOneLine(RightTrimmed(entry.name)) + "   " + OnOneLine(entry.number) + kCrLf;
  for (int i = 0; i < noteCount && i < kNoteLines; ++i) {
    out += kNoteIndent + OnOneLine(notes.lines[static_cast<size_t>(i)]) + kCrLf;
  }
  return out;
}

bool WriteCallLog(Ui& ui, const std::string& configPath, LogEntry& entry, const CallNotes& notes,
                  int16_t noteCount) {
  ExpandPrefixes(entry.number, ui.settings.Prefixes);
  std::string bytes = LogEntryLines(entry, notes, noteCount);
  ui.trap.ErrCode = 0;
  std::string host;
  int e = MapName(ui.os, configPath + kLogName, host);
  bool isNew = false;
  if (e == 0) {
    HostFile probe;
    e = probe.OpenHost(host, FileMode::Read);
    isNew = e == err::FileNotFound;
    if (e == 0 && EndsInsideALine(probe)) bytes = kCrLf + bytes;
  }
  if (isNew) {
    // The heading goes with the first entry in one write, so that a log is
    // never left holding a heading alone, nor an entry without its heading.
    e = ui.os.AppendFile(host, LogHeading() + bytes, true);
    if (e == 0) return true;
    if (IsWriteError(e)) {
      CannotWrite(ui, e);
      return false;
    }
    if (e != err::FileAlreadyExists) {
      CannotOpen(ui, e);
      return false;
    }
    // Another program made the log just now: this entry goes after its own.
  } else if (e != 0) {
    CannotOpen(ui, e);
    return false;
  }
  e = ui.os.AppendFile(host, bytes, false);
  if (e != 0) {
    CannotWrite(ui, e);
    return false;
  }
  return true;
}

namespace {

void DrawNotes(Ui& ui, const CallNotes& notes) {
  const int back = ui.palette.MenuBack;
  MakeWindow(ui, {.interior = {kNoteTop, kNoteLeft, kNoteTop + kNoteLines - 1, kNoteRight},
                  .style = FrameStyle::DoubleHorizontal,
                  .fore = 0,
                  .back = back,
                  .shadow = true,
                  .title = "NOTE TO BE ENTERED INTO LOG FILE"});
  SetColour(ui, 0, back);
  for (int i = 1; i <= kNoteLines; ++i) {
    Locate(ui, kNoteTop - 1 + i, kNoteLeft);
    Print(ui, notes.lines[static_cast<size_t>(i - 1)]);
  }
}

// Edits one line until a key that leaves it: Enter, Esc, Up, Down or F10.
KeyCode EditNoteLine(Ui& ui, std::string& text, int row) {
  SetColour(ui, 0, ui.palette.MenuBack);
  Locate(ui, row, kNoteLeft);
  KeyCode k = 0;
  for (;;) {
    EditLine(ui, text, kNoteLeft, kNoteRight, k);
    if (k == key::Enter || k == key::Esc || k == key::Up || k == key::Down || k == key::F10) {
      return k;
    }
  }
}

int16_t LastWrittenLine(const CallNotes& notes) {
  for (int i = kNoteLines; i >= 1; --i) {
    if (!notes.lines[static_cast<size_t>(i - 1)].empty()) return static_cast<int16_t>(i);
  }
  return 0;
}

}  // namespace

void EditCallNotes(Ui& ui, CallNotes& notes, int16_t& noteCount) {
  ScreenImage saved;
  SaveScreen(ui, saved);
  ShowMainScreen(ui);
  ShowMessage(ui, "Press ESC or right button when done, F10 to clear previous text.");
  DrawNotes(ui, notes);
  int current = 1;
  for (;;) {
    std::string& line = notes.lines[static_cast<size_t>(current - 1)];
    const int row = kNoteTop - 1 + current;
    const KeyCode k = EditNoteLine(ui, line, row);
    if (k == key::Esc) break;
    std::string shown = line;
    shown.resize(kNoteWidth, ' ');
    SetColour(ui, 0, ui.palette.MenuBack);
    Locate(ui, row, kNoteLeft);
    Print(ui, shown);
    if (k == key::F10) {
      notes = CallNotes{};
      DrawNotes(ui, notes);
      current = 1;
    } else if (k == key::Up) {
      current = current == 1 ? kNoteLines : current - 1;
    } else {
      current = current == kNoteLines ? 1 : current + 1;
    }
  }
  noteCount = LastWrittenLine(notes);
  RestoreScreen(ui, saved);
}

}  // namespace korva
