/*
 * Builds the texts of the command-line help and version answers as lists of lines, one string per
 * line without a line end, and leaves the printing to the caller. The functions share no state and
 * read nothing of the running program, so the help's wording must be kept in step by hand with the
 * start-up code that acts on the switches and variables.
 */
#include "main/usage.h"

#include "ui/ui.h"

namespace korva {

// An empty string gives a blank line, and the columns are lined up with spaces inside the
// literals. The /SIZE figures are one below the limits start-up stores, because
// SizeLimitFromSwitch adds one: the default limit of 501 is shown as 500, and 32766 gives 32767,
// the top of the 16-bit range. KORVACFG is consulted only when the directory word carries no path.
std::vector<std::string> MainProgramUsage() {
  return {
      "Usage: kv63 [DIRECTORY] [/B] [/SIZE:nnn] [/STANDALONE]",
      "The KORVA pop-up telephone dialer and phone directory. Users start korva,",
      "which shows the title screens and starts kv63 with the words typed after",
      "its name (korva FRIENDS /B); kv63 runs on its own only with /STANDALONE.",
      "",
      "  DIRECTORY      the directory file to open (FRIENDS, C:\\LISTS\\FRIENDS.DIR,",
      "                 ~/lists/WORK.DIR); \".DIR\" is added when missing",
      "  /B             monochrome colours",
      "  /SIZE:nnn      room for nnn entries, 500 by default, at most 32766",
      "  /STANDALONE    run without korva (no title or closing screen)",
      "      --help     display this help and exit",
      "      --version  output version information and exit",
      "",
      "Environment:",
      "  DIAL              the directory file to open when none is named",
      "  KORVACFG          directory of KORVA.CFG and KORVA.LOG",
      "  COMPORT           port and speed of the modem, e.g. 2:2400",
      "  KORVA_COM1, KORVA_COM2",
      "                    the devices of COM1 and COM2 (default /dev/ttyS0, /dev/ttyS1)",
      "  KORVA_DRIVE_C ... the directory a drive letter stands for",
      "  KORVA_SOUND       auto, speaker, bell or off",
      "  KORVA_NOMOUSE     when set, the mouse is not used",
      "  KORVA_PRINTER     a printer device or file, or |command (default |lp -o raw)",
      "  KORVA_PRINTER_FORMAT",
      "                    text: UTF-8 without Epson control codes, for a text spooler",
      "  SHELL             the command shell of UTILITIES (default /bin/sh); EXIT ends it",
      "  KORVA_LAUNCHFLAG  set by korva for kv63 and back; removed once read",
      "  PATH              where korva is looked for at quit, after kv63's own directory",
      "  HOME              what a leading ~/ in a file name stands for",
      "  NO_COLOR          when set and not empty, no colours are shown",
      "  TERM              the terminal, at least 80 x 25",
      "",
      "Files:",
      "  *.DIR             directory files, with their .BAK and .$$$ companions",
      "  KORVA.CFG         settings, dial prefixes and the return address",
      "  KORVA.LOG         the call log",
      "",
      "Exit status: 0 after quitting, 1 when refused or on a fatal error.",
  };
}

std::vector<std::string> MainProgramVersion() {
  // The first piece is made a std::string so that + joins text; two C strings cannot be added.
  return {std::string("kv63 (KORVA) ") + kProgramVersion};
}

}  // namespace korva
