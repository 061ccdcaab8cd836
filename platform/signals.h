// The signals that end the program (SIGHUP, SIGTERM, SIGINT) and the one that
// reports a new terminal size (SIGWINCH).
//
// A handler may not touch the terminal: it only records the signal and writes
// a byte to a pipe, which every wait of the platform watches. The platform then
// gives the terminal back and ends in its own time. While the terminal has not
// been taken (nothing to give back), an ending signal ends the program at once.
#pragma once

namespace korva::signals {

// Installs the handlers for the ending signals and opens the pipe. Before the
// terminal is taken, so that ncurses leaves these signals to us.
void Install();

// After ncurses has put in its own SIGWINCH handler: ours goes in front and
// passes each signal on to it.
void WatchResize();

// Whether an ending signal waits for the platform (true while the terminal is
// taken or a tone sounds) or ends the program at once.
void Defer(bool on);

// Descriptor that becomes readable when a signal arrived.
int WakeFd();

// Empties the pipe. Returns the ending signal that arrived (0 for none) and
// tells whether the terminal size changed.
int Take(bool& resized);

}  // namespace korva::signals
