/*
 * Builds the texts that the launcher's main hands to EndProgram when help or the version is asked
 * for. Each string is one output line, and an empty string is a blank one. The texts are fixed and
 * read no state, so they follow the launcher's behaviour only as long as both are changed
 * together.
 */
#include "launcher/usage.h"

#include "ui/ui.h"

namespace korva {

std::vector<std::string> LauncherUsage() {
  // The search order given under PATH mirrors LoadTitleImage and HandOver, and the skipping rules
  // mirror WaitOrSkip and TimedShow. Status 1 comes from RunLauncher when a title image fails to
  // load, or from HandOver when no Exec took over.
  return {
      "Usage: korva [/FAST] [DIRECTORY] [/B] [/SIZE:nnn]",
      "Show the KORVA title screens, then start kv63, the pop-up telephone dialer",
      "and phone directory, in korva's place with the same words. When kv63 ends,",
      "korva shows its closing screen.",
      "",
      "  /FAST          show the title screens briefly, without the timed show",
      "  DIRECTORY      the directory file kv63 opens (FRIENDS, ~/lists/WORK.DIR)",
      "  /B             monochrome colours (read by kv63)",
      "  /SIZE:nnn      room for nnn entries, 500 by default (read by kv63)",
      "      --help     display this help and exit",
      "      --version  output version information and exit",
      "",
      "Esc or a mouse click skips the rest of the title screens; other keys do not.",
      "A key pressed while the first screens open skips the timed show as well.",
      "",
      "Environment:",
      "  PATH              kv63 is looked for beside korva, then along PATH;",
      "                    the title images in the current directory, along PATH,",
      "                    beside korva, then in ../share/korva/ from there",
      "  KORVA_LAUNCHFLAG  set by korva and kv63 for each other when one starts",
      "                    the other; removed once read",
      "  KORVA_NOMOUSE     when set, the mouse is not used",
      "  NO_COLOR          when set and not empty, no colours are shown",
      "  TERM              the terminal, at least 80 x 25",
      "See kv63 --help for the settings kv63 reads.",
      "",
      "Files:",
      "  KORVA1.BIN, KORVA2.BIN  the title screens",
      "  KORVA3.BIN              the closing screen",
      "",
      "Exit status: 0 after the closing screen, 1 when kv63 or an image is missing.",
  };
}

std::vector<std::string> LauncherVersion() {
  // The explicit std::string makes + join text, which two plain literals cannot do.
  return {std::string("korva (KORVA) ") + kProgramVersion};
}

}  // namespace korva
