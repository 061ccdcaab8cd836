/*
 * Turns lines of text and control codes into bytes for the system's printer channel. Lines are
 * cleaned and wrapped, codes get a line end, and both go through Send, which opens a job on the
 * first output and converts the bytes for a text spooler. PrinterState carries the print column
 * and the job's flags from call to call. A cancel silences Send until EndPrinterJob closes the
 * channel and clears the flags, so each job has to end there.
 */
#include "printing/printout.h"

#include <algorithm>

#include "base/text.h"
#include "platform/cp437.h"
#include "ui/msgbox.h"
#include "ui/wait.h"

namespace korva {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kResetCode = "\x1b@";
constexpr char kCondensedCode = 15;
constexpr char kFormFeed = 12;

// Only the first output of a job reads the variable, so a changed format counts from the next job.
// Upper-casing lets "text" and "Text" match.
void BeginJob(Ui& ui, PrinterState& printer) {
  if (printer.jobStarted) return;
  const std::string format = UpperCase(ui.os.GetEnv("KORVA_PRINTER_FORMAT").value_or(""));
  printer.textOnly = format == "TEXT";
  printer.jobStarted = true;
}

// The abort test of the printing window, asked while the printer is slow.
PrinterCancel AbortAsked(Ui& ui) {
  return [&ui] { return PollKeyOrButton(ui) != 0; };
}

// The printer's answer: a canceled job is shown as such and takes no more bytes.
void ActOnPrinterResult(Ui& ui, PrinterState& printer, int result) {
  if (result != kPrinterCanceled) {
    Trap(ui, result);
    return;
  }
  printer.canceled = true;
  ShowPrintingCanceled(ui);
}

void Send(Ui& ui, PrinterState& printer, const std::string& bytes) {
  BeginJob(ui, printer);
  if (printer.canceled) return;
  // The reference keeps the temporary string alive until the write is done.
  const std::string& out = printer.textOnly ? ForTextSpooler(bytes) : bytes;
  ActOnPrinterResult(ui, printer, ui.os.PrinterWrite(out, AbortAsked(ui)));
}

// A control code and its line end; a text printer gets only the line end.
void SendCode(Ui& ui, PrinterState& printer, const std::string& code, bool escp) {
  // Send does this too, but textOnly is needed on the next line already.
  BeginJob(ui, printer);
  std::string bytes = escp && printer.textOnly ? "" : code;
  printer.column = 0;
  Send(ui, printer, bytes + kLineEnd);
}

char Printable(char c) {
  // Where char is signed, byte 0xC4 is -60 and would count as a control byte without the cast.
  const auto u = static_cast<unsigned char>(c);
  return u < 32 || u == 127 ? ' ' : c;
}

// The text with the breaks the printer channel puts in at the line width.
std::string Wrapped(PrinterState& printer, const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    // Tested before the character is added: at width 80, 80 characters get no break and the 81st
    // starts a new line.
    if (printer.column >= printer.width) {
      out += kLineEnd;
      printer.column = 0;
    }
    out += Printable(c);
    ++printer.column;
  }
  return out;
}

}  // namespace

void PrinterLine(Ui& ui, PrinterState& printer, const std::string& text) {
  std::string bytes = Wrapped(printer, text) + kLineEnd;
  printer.column = 0;
  Send(ui, printer, bytes);
}

void PrinterLineAt(Ui& ui, PrinterState& printer, int column, const std::string& text) {
  const int blanks = std::max(column - 1 - printer.column, 0);
  PrinterLine(ui, printer, std::string(static_cast<size_t>(blanks), ' ') + text);
}

void PrinterReset(Ui& ui, PrinterState& printer) {
  SendCode(ui, printer, kResetCode, true);
}

void PrinterCondensed(Ui& ui, PrinterState& printer) {
  SendCode(ui, printer, std::string(1, kCondensedCode), true);
}

void PrinterFormFeed(Ui& ui, PrinterState& printer) {
  SendCode(ui, printer, std::string(1, kFormFeed), false);
}

void EndPrinterJob(Ui& ui, PrinterState& printer, bool reset) {
  if (!printer.jobStarted) return;
  if (reset) {
    const int16_t before = ui.trap.ErrCode;
    PrinterReset(ui, printer);
    ui.trap.ErrCode = before;
  }
  // Taken after the reset, which can itself be canceled; the message is then not shown a second
  // time for the close.
  const bool canceledBefore = printer.canceled;
  const int result = ui.os.PrinterEnd(AbortAsked(ui));
  if (!canceledBefore) ActOnPrinterResult(ui, printer, result);
  printer.jobStarted = false;
  printer.canceled = false;
  printer.column = 0;
}

void ShowPrintingCanceled(Ui& ui) {
  PressAnyKeyBox(ui, "Printing canceled", 2);
}

std::string ForTextSpooler(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    out += static_cast<unsigned char>(c) < 32 ? std::string(1, c) : Cp437ToUtf8(std::string(1, c));
  }
  return out;
}

std::string PadOrCut(const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  return field;
}

}  // namespace korva
