// One screen of text below the top of the title bar: rows 5 to 25 are its
// text area, cleared in the text's colours (white on cyan, or black on light
// grey with the monochrome palette); rows 1 to 4 of the title bar stay.
#include "setup/proginfo.h"

#include <array>
#include <string>

#include "ui/console.h"
#include "ui/title.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr int kFirstTextRow = 5;

// What KORVA is and where its settings live, centred on rows 6 to 10.
const std::array<std::string, 5> kAbout = {
    "A pop-up telephone dialer and phone directory for one user.",
    "Directory files of names and numbers, dialing through a Hayes modem with",
    "automatic redial of busy lines, call timing, a call log, printed listings.",
    "Setup and prefixes are kept in KORVA.CFG and calls logged in KORVA.LOG, in",
    "the path of a file named on the command line, else KORVACFG, else here.",
};

// The command line and the environment, from row 13.
const std::array<std::string, 9> kUsage = {
    "  Example: \"KORVA /B /SIZE:nnn c:\\korva\"",
    "    \"/B\" forces monochrome (black and white) screen displays.",
    "    \"/SIZE:nnn\" limits the directory size to nnn records (default is 500).",
    "    \"C:\\KORVA\" causes the directory file KORVA.DIR to be used.",
    "",
    "    \"SET DIAL=C:\\PHONE.DIR\" will force C:\\PHONE.DIR to be used.",
    "    \"SET KORVACFG=C:\\\" will use C:\\ as path for configuration & log files.",
    "    \"SET COMPORT=2:300\" forces KORVA to use COM port 2 and 300 baud.",
    "",
};

// The same settings on Linux, centred on rows 22 and 23.
const std::array<std::string, 2> kOnLinux = {
    "On Linux: export DIAL=~/PHONE.DIR KORVACFG=~/korva COMPORT=2:2400",
    "KORVA_COM1=/dev/ttyUSB0 names the device of COM 1 (KORVA_COM2 that of COM 2).",
};

// Clears rows 5 to 25 in the current colours.
void ClearTextArea(Ui& ui) {
  for (int row = kFirstTextRow; row <= kScreenRows; ++row) {
    Locate(ui, row, 1);
    Print(ui, std::string(kScreenCols - 1, ' '));
    // The last cell is written straight, so that the cursor never passes the
    // bottom right corner and scrolls the screen.
    WriteAt(ui, " ", row, kScreenCols, AttributeOf(ui.con.fore, ui.con.back));
  }
}

}  // namespace

void ShowProgramInfo(Ui& ui) {
  ShowMainScreen(ui);
  if (!ui.palette.colour) SetColour(ui, 0, 7);
  ClearTextArea(ui);
  PrintCentred(
      ui, std::string("KORVA revision ") + kProgramVersion + ", a telephone dialing program.", 5);
  for (size_t k = 0; k < kAbout.size(); ++k) PrintCentred(ui, kAbout[k], 6 + static_cast<int>(k));
  PrintCentred(ui, std::string("Compiled: ") + kCompileDate, 11);
  for (size_t k = 0; k < kUsage.size(); ++k) {
    Locate(ui, 13 + static_cast<int>(k), 1);
    Print(ui, kUsage[k]);
  }
  for (size_t k = 0; k < kOnLinux.size(); ++k) {
    PrintCentred(ui, kOnLinux[k], 22 + static_cast<int>(k));
  }
  ShowMessage(ui, "Press any key or mouse button to continue");
}

}  // namespace korva
