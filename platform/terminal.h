// The real terminal, through ncursesw: taking it (raw keys, no echo, the
// alternate screen, mouse reports with motion) and giving it back, drawing the
// 80 x 25 screen model, and reading keys, mouse events and size changes.
//
// The terminal is taken on first use only, so that a program that ends before
// it draws anything leaves the user's screen untouched. Drawing compares the
// model with the image last shown and sends only the cells that changed.
#pragma once

#include <termios.h>

#include <bitset>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace korva {

class Terminal {
 public:
  explicit Terminal(bool mouseWanted, bool colourWanted)
      : mouseWanted_(mouseWanted), colourWanted_(colourWanted) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // What the terminal can do, known from its description without taking it.
  bool ReportsMouse();
  bool ShowsColour();

  bool IsUp() const { return up_; }
  // Takes the terminal, the first time or again after GiveBack. False, with
  // the reason, when there is no terminal to take.
  bool TakeUp(std::string& error);
  // Leaves the alternate screen, turns mouse reports off, restores the cursor
  // and the terminal's modes.
  void GiveBack();
  // Gives the terminal back and takes it again: every mode the program set is
  // sent anew and the next Show draws the whole screen (after a stop, when
  // the shell may have changed both).
  void Retake();
  // The next Show clears the terminal and draws the whole screen, over what
  // another program wrote to the terminal meanwhile.
  void Repaint();
  // Clears the normal screen, while the terminal is given back: the command
  // shell starts on an empty screen.
  void ClearGivenBack();

  // Draws what changed in the screen since the last call (everything after a
  // size change or a return from GiveBack); a terminal smaller than 80 x 25
  // shows a notice instead.
  void Show(const Screen& screen);
  bool TooSmall() const { return tooSmall_; }

  struct Input {
    bool arrived = false;  // keys or mouse events
    bool resized = false;
    int hiddenEscapes = 0;  // Esc keys dropped while the notice showed
  };
  // Takes in everything the terminal has sent, without waiting.
  Input Drain(std::deque<KeyCode>& keys, Pointer& pointer);

  // Takes a new size that ncurses has not noticed (it learns of sizes through
  // its own signal handler, which a handler installed before it keeps out).
  // True when the size changed.
  bool FollowSize();

  // Descriptor to wait on for input; -1 while the terminal is not taken.
  int InputFd() const { return up_ ? inFd_ : -1; }

  void Bell();

 private:
  struct Caps {
    bool known = false;
    bool found = false;        // the terminal has a description
    bool addressable = false;  // it can place the cursor (cup)
    std::string restore;       // what a crash writes to give the terminal back
    bool mouse = false;
    int colours = 0;
  };
  const Caps& ReadDescription();
  bool Create(std::string& error);
  // False, with the reason, for a terminal the screen cannot be drawn on.
  bool CanDrawOn(std::string& error);
  bool StartScreen(FILE* in, FILE* out, std::string& error);
  void ChooseColours();
  void Resume();
  void LeaveFirstRun();
  void StartMouse();
  std::string RestoreBytes() const;
  void ArmCrashRestore();
  void Send(const char* sequence);
  void DrawNotice();
  void DrawSpan(const ScreenImage& image, const Span& span);
  // Draws the cells that changed since the last image, or all of them.
  void DrawImage(const ScreenImage& image);
  int CursorModeFor(const Screen& screen) const;
  // The colour pair of a cell's colours, made the first time it is used.
  short UsePair(int fore, int back);
  void PlaceCursor(const Screen& screen);
  void TakeMouseEvents(Pointer& pointer, bool seen);

  bool mouseWanted_;
  bool colourWanted_;
  Caps caps_;
  bool created_ = false;
  bool up_ = false;
  int inFd_ = -1;
  int outFd_ = -1;
  ColourDepth depth_ = ColourDepth::None;
  std::bitset<256> pairsMade_;  // the colour pairs given to ncurses so far
  bool mouseOn_ = false;
  bool motion_ = false;                // any-event tracking turned on
  const char* cursorStyle_ = nullptr;  // DECSCUSR (terminfo Ss), when there is one
  termios shellModes_{};               // the terminal's modes before it was taken
  bool haveShellModes_ = false;

  ScreenImage shown_;
  bool redrawAll_ = true;
  bool tooSmall_ = false;
  int noticeRows_ = 0, noticeCols_ = 0;
  std::optional<int> cursorMode_;  // curs_set mode last set
  int cursorRow_ = 0, cursorCol_ = 0;
  std::optional<CursorShape> shapeSent_;

  KeyDecoder decoder_;
};

}  // namespace korva
