// Which terminal is the user's own: the one the program draws on, where no
// bytes of a directory entry may go raw (as modem commands or a listing).
#pragma once

namespace korva {

// True when `fd` is the terminal the user works at: /dev/tty, the controlling
// terminal, or the terminal of standard input, output or error.
bool IsOwnTerminal(int fd);

}  // namespace korva
