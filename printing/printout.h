// Printer output as every listing writes it: lines ended by carriage return and
// line feed, broken at the printer line width; the ESC/P reset and condensed
// print; form feeds. Failures go through the error trap under the handler in
// force (the jobs put the printing handler in force first).
//
// KORVA_PRINTER_FORMAT=text is for spoolers that take plain text: the ESC/P
// control bytes (reset, condensed) are left out and their line ends kept, form
// feeds too, and the text goes in UTF-8, so a text spooler prints the same pages
// with every character of code page 437, box and block characters included.
//
// While the printer is slow to take a job or to finish it, the printing
// window's abort works too: the job's command is ended, "Printing canceled" is
// shown, and the job sends nothing more.
#pragma once

#include <string>

#include "ui/ui.h"

namespace korva {

constexpr int kNarrowLine = 80;
constexpr int kWideLine = 180;

struct PrinterState {
  int width = kNarrowLine;  // set to 180 by a long listing, for the rest of the run
  int column = 0;           // characters printed on the current line
  bool jobStarted = false;  // output was sent (or tried) since the job began
  bool textOnly = false;    // KORVA_PRINTER_FORMAT=text, read when a job starts
  bool canceled = false;    // the user ended the job while the printer was slow
};

// Prints `text` and the line end. Bytes below 32 and 127 of the text print as
// blanks: a directory or log file from elsewhere must not send printer commands.
void PrinterLine(Ui& ui, PrinterState& printer, const std::string& text);
// Prints `text` starting in print column `column` (1-based).
void PrinterLineAt(Ui& ui, PrinterState& printer, int column, const std::string& text);
void PrinterReset(Ui& ui, PrinterState& printer);
void PrinterCondensed(Ui& ui, PrinterState& printer);
void PrinterFormFeed(Ui& ui, PrinterState& printer);

// Ends the job that is open: the reset (when `reset`; its failure is ignored),
// then the channel closes. A failure to close (a printer command that failed)
// is recorded. Does nothing when the job sent nothing.
void EndPrinterJob(Ui& ui, PrinterState& printer, bool reset);

// "Printing canceled" for 2 seconds.
void ShowPrintingCanceled(Ui& ui);

// What a text spooler gets for printer bytes: control bytes (line ends, form
// feeds) as they are, every other code page 437 character in UTF-8.
std::string ForTextSpooler(const std::string& bytes);

// `text` cut to `width` characters or padded with blanks to it.
std::string PadOrCut(const std::string& text, size_t width);

}  // namespace korva
