// The log is read in file order, the order the calls were made. Note lines
// start with blanks, so their key sorts below every date: they are dropped
// while the listing looks for the first call on or after FROM, never end it,
// and are listed after their call.
#include "printing/printlog.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/files.h"
#include "ui/beeps.h"
#include "ui/clock.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/menutable.h"
#include "ui/msgbox.h"
#include "ui/poplist.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr int kValueCol = 39, kValueRight = 46;
constexpr int kPrinterPage = 60, kScreenPage = 23;
constexpr int kLogHeadingLines = 5;  // the file's own heading
constexpr size_t kReadChunk = 64 * 1024;

// --- Reading the log ------------------------------------------------------

// The most of one line that is listed: a line without an end (a damaged log,
// one long line of 50 MB) keeps its beginning, and the rest of it is read
// past, so neither the memory nor the listing grows with it.
constexpr size_t kLongestLine = 4096;

struct LogFile {
  HostFile file;
  int64_t offset = 0;
  std::string buffer;  // read and not yet listed, from pos
  size_t pos = 0;
  size_t scanned = 0;  // buffer[pos, scanned) holds no line end
  bool atEnd = false;
};

enum class LineRead { Line, End, Aborted };

void ReadMore(LogFile& f) {
  f.buffer.erase(0, f.pos);
  f.scanned -= f.pos;
  f.pos = 0;
  // Past the longest line listed, what was scanned of the line is dropped.
  if (f.scanned > kLongestLine) {
    f.buffer.erase(kLongestLine, f.scanned - kLongestLine);
    f.scanned = kLongestLine;
  }
  const size_t had = f.buffer.size();
  f.buffer.resize(had + kReadChunk);
  size_t got = 0;
  // A read that fails ends the log where it stands.
  if (f.file.ReadAt(f.offset, f.buffer.data() + had, kReadChunk, got) != 0 || got == 0) {
    f.atEnd = true;
  }
  f.offset += static_cast<int64_t>(got);
  f.buffer.resize(had + got);
}

// The next line without its end (CR LF, or a lone CR or LF), at most
// kLongestLine of it. Every byte is looked at once, and while a line goes on
// past one read the abort key is looked for.
LineRead ReadLogLine(Ui& ui, const PrinterState& printer, LogFile& f, std::string& line) {
  for (int reads = 0;; ++reads) {
    const size_t end = f.buffer.find_first_of("\r\n", std::max(f.pos, f.scanned));
    const bool crMayPair =
        end != std::string::npos && f.buffer[end] == '\r' && end + 1 == f.buffer.size() && !f.atEnd;
    if (end != std::string::npos && !crMayPair) {
      line = f.buffer.substr(f.pos, std::min(end - f.pos, kLongestLine));
      f.pos = end + 1;
      if (f.buffer[end] == '\r' && f.pos < f.buffer.size() && f.buffer[f.pos] == '\n') ++f.pos;
      f.scanned = f.pos;
      return LineRead::Line;
    }
    if (f.atEnd) {
      if (f.pos >= f.buffer.size()) return LineRead::End;
      line = f.buffer.substr(f.pos, std::min(f.buffer.size() - f.pos, kLongestLine));
      f.pos = f.scanned = f.buffer.size();
      return LineRead::Line;
    }
    f.scanned = crMayPair ? end : f.buffer.size();
    if (reads > 0 && AbortRequested(ui, printer)) return LineRead::Aborted;
    ReadMore(f);
  }
}

std::string LineKey(const std::string& line) {
  return DateKey(line.substr(0, 10));
}

// --- The range dialog -----------------------------------------------------

void EditDate(Ui& ui, const std::string& prompt, int row, std::string& date) {
  ShowMessage(ui, prompt);
  Locate(ui, row, kValueCol);
  SetColour(ui, ui.palette.WindowBack, ui.palette.WindowFore);
  KeyCode k = 0;
  do {
    EditLine(ui, date, kValueCol, kValueRight, k);
  } while (k != key::Enter);
}

// What an item of the range dialog does; true when the dialog ends.
using RangeAction = bool (*)(Ui& ui, PrintingState& s);

bool SwitchOutput(Ui&, PrintingState& s) {
  s.LogToPrinter = !s.LogToPrinter;
  return false;
}

bool EditFrom(Ui& ui, PrintingState& s) {
  EditDate(ui, "Enter 'FROM' Date: mmddyyyy", 15, s.LogFrom);
  return false;
}

bool EditTo(Ui& ui, PrintingState& s) {
  EditDate(ui, "Enter 'TO' Date: mmddyyyy", 16, s.LogTo);
  return false;
}

bool EndRange(Ui&, PrintingState&) {
  return true;
}

// GO, the last item, is left out while the dates are the wrong way round.
constexpr auto kRangeItems = std::to_array<ListItem<RangeAction>>({
    {"OUTPUT", SwitchOutput},
    {"FROM", EditFrom},
    {"TO", EditTo},
    {"CANCEL", EndRange},
    {"GO", EndRange},
});
constexpr int16_t kFrom = ItemNumber(kRangeItems, "FROM");
constexpr int16_t kTo = ItemNumber(kRangeItems, "TO");
constexpr int16_t kGo = ItemNumber(kRangeItems, "GO");
static_assert(kGo == kRangeItems.size());

// The item to highlight after the last choice: Esc goes to CANCEL, a date
// edited moves on to the next field.
int16_t NextRangeItem(int16_t state) {
  if (state < 1) return ItemNumber(kRangeItems, "CANCEL");
  if (state == kTo) return kGo;
  if (state == kFrom) return kTo;
  return state;
}

void DrawRangeValues(Ui& ui, const PrintingState& s) {
  const Palette& p = ui.palette;
  MakeWindow(
      ui,
      {.interior = {14, 32, 18, 46}, .fore = p.WindowFore, .back = p.WindowBack, .shadow = true});
  SetColour(ui, 15, p.WindowBack);
  Locate(ui, 14, kValueCol);
  Print(ui, s.LogToPrinter ? "Printer" : "Screen ");
  Locate(ui, 15, kValueCol);
  Print(ui, s.LogFrom);
  Locate(ui, 16, kValueCol);
  Print(ui, s.LogTo);
}

// --- The listing ----------------------------------------------------------

struct LogListing {
  PrintContext& c;
  bool toPrinter;
  int lines = 0;
  bool aborted = false;
  bool failed = false;  // the printer failed: the printer-error exit
};

bool PrinterFailed(LogListing& l) {
  if (l.toPrinter && l.c.ui.trap.ErrCode != 0) l.failed = true;
  return l.failed;
}

void LogHeading(LogListing& l) {
  Ui& ui = l.c.ui;
  const std::string rule(80, '=');
  const std::string title = "K O R V A    L O G";
  const std::string captions = "DATE       TIME     LENGTH    CALLED";
  l.lines = 4;
  if (l.toPrinter) {
    PrinterState& pr = l.c.state.printer;
    ui.trap.ErrCode = 0;
    ui.trap.handler = Handler::Printing;
    PrinterLine(ui, pr, rule);
    PrinterLineAt(ui, pr, 30, title);
    PrinterLine(ui, pr, rule);
    PrinterLine(ui, pr, captions);
    return;
  }
  ui.trap.handler = Handler::Main;
  SetTextArea(ui, 1, 24);  // row 25 keeps the message
  ClearScreen(ui);
  PrintLine(ui, rule);
  PrintLine(ui, std::string(29, ' ') + title);
  PrintLine(ui, rule);
  PrintLine(ui, captions);
}

void OutputLine(LogListing& l, const std::string& line) {
  if (l.toPrinter) {
    PrinterLine(l.c.ui, l.c.state.printer, line);
  } else {
    PrintLine(l.c.ui, line);
  }
  ++l.lines;
}

// Between pages: a form feed on the printer, a key on the screen; then the
// heading again. False when the printer failed.
bool NextPage(LogListing& l) {
  if (l.toPrinter) {
    PrinterFormFeed(l.c.ui, l.c.state.printer);
    if (PrinterFailed(l)) return false;
  } else {
    WaitKeyOrButton(l.c.ui);
  }
  LogHeading(l);
  return !PrinterFailed(l);
}

// Skips the file's heading and, with a FROM date, every line before the first
// call on or after it.
LineRead FirstLineToList(Ui& ui, const PrinterState& printer, LogFile& log, const std::string& from,
                         std::string& line) {
  for (int i = 0; i < kLogHeadingLines; ++i) {
    if (LineRead r = ReadLogLine(ui, printer, log, line); r != LineRead::Line) return r;
  }
  LineRead have = ReadLogLine(ui, printer, log, line);
  if (from.empty()) return have;
  const std::string fromKey = DateKey(from);
  while (have == LineRead::Line && LineKey(line) < fromKey)
    have = ReadLogLine(ui, printer, log, line);
  return have;
}

void ListLog(LogListing& l, LogFile& log) {
  Ui& ui = l.c.ui;
  const PrintingState& s = l.c.state;
  const int pageLength = l.toPrinter ? kPrinterPage : kScreenPage;
  const std::string toKey = DateKey(s.LogTo);
  std::string line;
  LineRead have = FirstLineToList(ui, l.c.state.printer, log, s.LogFrom, line);
  while (have == LineRead::Line) {
    if (!s.LogTo.empty() && LineKey(line) > toKey) break;
    OutputLine(l, line);
    if (PrinterFailed(l)) return;
    if (AbortRequested(ui, l.c.state.printer)) {
      have = LineRead::Aborted;
      break;
    }
    if (l.lines >= pageLength && !NextPage(l)) return;
    have = ReadLogLine(ui, l.c.state.printer, log, line);
  }
  if (have == LineRead::Aborted) {
    l.aborted = true;
    ShowMainScreen(ui);
  }
  if (l.toPrinter) {
    PrinterFormFeed(ui, l.c.state.printer);
    PrinterFailed(l);
  } else if (!l.aborted) {
    WaitKeyOrButton(ui);  // so that the last page can be read
  }
}

// The end of the log job: the reset and the end of the printer's job (only
// when the job used the printer), then the screen.
void EndLogJob(PrintContext& c, PrintMenuState& m, bool toPrinter) {
  Ui& ui = c.ui;
  ui.trap.handler = Handler::Printing;
  EndPrinterJob(ui, c.state.printer, true);
  if (toPrinter && ui.trap.ErrCode != 0) {
    ShowPrinterError(ui);
    m.nextHighlight = kPrintSelected;
  }
  FinishJobScreen(ui);
}

}  // namespace

std::string DateKey(const std::string& date) {
  std::string t = date;
  std::erase(t, '-');
  const size_t split = std::min<size_t>(4, t.size());
  return t.substr(split) + t.substr(0, split);
}

bool AskLogRange(Ui& ui, PrintingState& s) {
  int16_t state = kGo;
  for (;;) {
    size_t count = kRangeItems.size();
    state = NextRangeItem(state);
    if (!ValidateDate(s.LogTo)) {
      state = kTo;
      ErrorBeep(ui);
    }
    if (!ValidateDate(s.LogFrom)) {
      state = kFrom;
      ErrorBeep(ui);
    }
    if (!s.LogFrom.empty() && !s.LogTo.empty() && DateKey(s.LogFrom) > DateKey(s.LogTo)) {
      count = kRangeItems.size() - 1;  // no GO on this pass
      state = kFrom;
      ErrorBeep(ui);
      PressAnyKeyBox(ui, "FROM date is later than TO date", 2);
      ShowMainScreen(ui);
    }
    DrawRangeValues(ui, s);
    ShowMessage(ui, "Highlight your selection & press ENTER or click on selection with mouse");
    BlipHigh(ui);
    const Palette& p = ui.palette;
    state = PopList(ui, ListOf(std::span(kRangeItems).first(count)),
                    {.title = "SELECT",
                     .fore = p.WindowFore,
                     .back = p.WindowBack,
                     .position = "11:32",
                     .selected = state,
                     .clockRow = 3})
                .item;
    if (state != 0 && kRangeItems[static_cast<size_t>(state - 1)].action(ui, s)) {
      return state == kGo;
    }
  }
}

void PrintCallLog(PrintContext& c, PrintMenuState& m, const std::string& configPath) {
  Ui& ui = c.ui;
  PrintingState& s = c.state;
  if (!AskLogRange(ui, s)) {
    EndLogJob(c, m, false);
    return;
  }
  LogListing l{.c = c, .toPrinter = s.LogToPrinter};
  LogFile log;
  ui.trap.ErrCode = 0;
  if (OpenFile(ui.os, configPath + "KORVA.LOG", FileMode::Read, log.file) != 0) {
    PressAnyKeyBox(ui, "Can't open Logfile", 4);
    EndLogJob(c, m, false);
    return;
  }
  SetColour(ui, ui.palette.WindowFore, ui.palette.TitleBack);
  ClearScreen(ui);
  ShowMessage(ui, "Press any key or button to continue");
  Locate(ui, 1, 1);
  ShowCursor(ui, false);
  if (l.toPrinter) ShowPrintingWindow(ui);
  LogHeading(l);
  if (!PrinterFailed(l)) ListLog(l, log);
  log.file.Close();
  EndLogJob(c, m, l.toPrinter);
}

}  // namespace korva
