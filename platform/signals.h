// The signals that end the program (SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1,
// SIGUSR2, SIGALRM), the crash signals, SIGPIPE and the one that reports a new
// terminal size (SIGWINCH).
//
// An ending signal's handler does not touch the terminal: it only records the
// signal and writes a byte to a pipe, which every wait of the platform watches.
// The platform then gives the terminal back and ends in its own time. While the
// terminal has not been taken (nothing to give back), an ending signal ends the
// program at once.
//
// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) cannot wait: its handler
// gives the terminal back itself, with nothing but write() and tcsetattr()
// (both safe in a handler) and bytes prepared while the terminal was taken,
// then ends the program by the signal as before.
//
// SIGTSTP (the suspend key where the terminal sends it, or kill -TSTP) is
// deferred like an ending signal: the platform gives the terminal back, stops,
// and takes the terminal again when continued. SIGCONT is recorded, so that
// after any stop (also an outside SIGSTOP) the screen is drawn again whole
// with every terminal mode back.
//
// SIGPIPE is caught and does nothing: a write to a closed pipe fails with
// EPIPE instead of ending the program. So is SIGXFSZ: a write past the
// file-size limit (ulimit -f) fails with EFBIG, an ordinary write failure, and
// the terminal is never left raw. A caught signal, unlike an ignored one, is
// back to its default in the programs started from here.
//
// SIGCHLD is put back to its default when the program was started with it
// ignored: the program waits for its children to learn how they ended.
#pragma once

#include <termios.h>

#include <string>

namespace korva::signals {

// Installs the handlers for the ending signals and opens the pipe. Before the
// terminal is taken, so that ncurses leaves these signals to us.
void InstallHandlers();

// Only the catching of SIGXFSZ (InstallHandlers does it too), for a program that
// needs none of the rest.
void CatchFileSizeLimit();

// After ncurses has put in its own SIGWINCH handler: ours goes in front and
// passes each signal on to it.
void WatchResize();

// Whether an ending signal waits for the platform (true while the terminal is
// taken or a tone sounds) or ends the program at once.
void DeferEndingSignals(bool on);

// What a crash gives back while the terminal is taken: the terminal's modes
// from before the program took it, set on `fd`, and the bytes that end the
// program's screen modes, written to `outFd`. Disarm when the terminal is
// given back.
void ArmCrashRestore(int fd, const termios& modes, int outFd, const std::string& bytes);
void DisarmCrashRestore();

// Descriptor that becomes readable when a signal arrived.
int WakeFd();

// Empties the pipe. Returns the ending signal that arrived (0 for none) and
// tells whether the terminal size changed.
int TakeEndingSignal(bool& resized);

// Whether a suspend was asked for since the last call; the platform then gives
// the terminal back and calls StopNow.
bool TakeSuspend();
// Whether the program was continued after a stop since the last call.
bool TakeContinued();
// Stops the program as SIGTSTP does; returns when it is continued.
void StopNow();

}  // namespace korva::signals
