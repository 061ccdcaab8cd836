#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/mouse.h"
#include "platform/signals.h"

namespace korva {

namespace {

// Any-event tracking: motion is reported with no button held too, so the
// pointer position follows the mouse. ncurses itself asks only for presses
// and releases (mode 1000).
constexpr const char* kMotionOn = "\033[?1003h";
constexpr const char* kMotionOff = "\033[?1003l";

// DECSCUSR shapes: the PC's cursor blinks.
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;
constexpr int kTerminalDefaultShape = 0;

constexpr mmask_t kMouseEvents = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON2_PRESSED |
                                 BUTTON2_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED |
                                 BUTTON4_PRESSED | BUTTON5_PRESSED | REPORT_MOUSE_POSITION;

// Mouse events drained at one time; more in one burst are left for the next.
constexpr size_t kMouseBurst = 64;

bool HasCapability(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<char*>(-1) && *cap;
}

attr_t AttributesOf(const CellLook& look) {
  attr_t a = A_NORMAL;
  if (look.bold) a |= A_BOLD;
  if (look.blink) a |= A_BLINK;
  if (look.reverse) a |= A_REVERSE;
  if (look.underline) a |= A_UNDERLINE;
  return a;
}

bool Small() {
  return LINES < kScreenRows || COLS < kScreenCols;
}

// The numeric keypad in application mode sends Esc O and a letter for each
// key. Some descriptions (xterm's, rxvt's) give these the keypad's corners
// (ncurses' KEY_A1, which curses programs take for Home) or codes of their
// own; a user typing a phone number there means the digits, which the key
// decoder reads from the sequences themselves.
void ForgetKeypadKeys() {
  for (const char* letter = "pqrstuvwxyjklmnoX"; *letter != '\0'; ++letter) {
    const char sequence[] = {'\033', 'O', *letter, '\0'};
    define_key(sequence, 0);
  }
}

// What tputs hands over for one sequence of our own.
std::string collected;
int CollectByte(int c) {
  collected += static_cast<char>(c);
  return c;
}

}  // namespace

namespace {

// The mouse modes ncurses and we turn on (presses, drags, motion, the SGR
// form), all off.
constexpr const char* kAllMouseOff = "\033[?1003l\033[?1002l\033[?1000l\033[?1006l";

// A terminal capability as the bytes it sends (padding worked out).
std::string CapabilityBytes(const char* cap) {
  if (!HasCapability(cap)) return {};
  collected.clear();
  tputs(cap, 1, CollectByte);
  return collected;
}

}  // namespace

// Sequences of our own go straight to the terminal, after whatever ncurses has
// sent (its updates end by flushing); putp would leave them in the stdio buffer
// of standard output.
void Terminal::Send(const char* sequence) {
  collected.clear();
  tputs(sequence, 1, CollectByte);
  const char* p = collected.data();
  size_t left = collected.size();
  while (left > 0) {
    const ssize_t n = write(outFd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

const Terminal::Caps& Terminal::ReadDescription() {
  if (caps_.known) return caps_;
  caps_.known = true;
  // Reading the description writes nothing and changes no mode.
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return caps_;
  caps_.found = true;
  caps_.addressable = HasCapability(tigetstr("cup"));
  const char* term = std::getenv("TERM");
  caps_.mouse = HasCapability(tigetstr("kmous")) || (term != nullptr && std::strstr(term, "xterm"));
  caps_.colours = std::max(tigetnum("colors"), 0);
  caps_.restore = RestoreBytes();
  del_curterm(cur_term);
  return caps_;
}

bool Terminal::ReportsMouse() {
  if (!mouseWanted_) return false;
  if (created_) return mouseOn_;
  return ReadDescription().mouse;
}

bool Terminal::ShowsColour() {
  if (!colourWanted_) return false;
  if (created_) return depth_ != ColourDepth::None;
  return ReadDescription().colours >= 8;
}

bool Terminal::TakeUp(std::string& error) {
  if (up_) return true;
  if (!created_) return Create(error);
  Resume();
  return true;
}

namespace {

// The terminal itself when standard input or output is redirected: it is
// still the process's terminal, and lines printed at the end still go to
// standard output.
bool OpenTerminalStreams(FILE*& in, FILE*& out, std::string& error) {
  in = stdin;
  out = stdout;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "no terminal";
    return false;
  }
  const int inFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  out = fdopen(fd, "w");
  in = inFd >= 0 ? fdopen(inFd, "r") : nullptr;
  if (out == nullptr || in == nullptr) {
    error = "no terminal";
    return false;
  }
  return true;
}

// Every key as it is typed, nothing echoed, no wait for input.
void SetInputModes() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  ForgetKeypadKeys();
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(25);
}

std::string TermName() {
  const char* term = std::getenv("TERM");
  return term ? term : "";
}

}  // namespace

bool Terminal::CanDrawOn(std::string& error) {
  // Without a description there is nothing to take (and newterm would only
  // fail after setting up half a screen).
  if (!ReadDescription().found) {
    error = "unknown terminal type '" + TermName() + "'";
    return false;
  }
  // A terminal that cannot place the cursor (TERM=dumb) could only show the
  // screen as a stream of lines, which no screen of the program reads as.
  if (!ReadDescription().addressable) {
    error = "terminal type '" + TermName() + "' cannot place the cursor";
    return false;
  }
  return true;
}

bool Terminal::StartScreen(FILE* in, FILE* out, std::string& error) {
  // The size comes from the terminal itself: LINES and COLUMNS left in the
  // environment by a shell would pin it and hide every later resize.
  use_env(FALSE);
  use_tioctl(TRUE);
  // From here a crash gives the terminal back as it was, even halfway through
  // the setting up.
  haveShellModes_ = tcgetattr(fileno(in), &shellModes_) == 0;
  inFd_ = fileno(in);
  outFd_ = fileno(out);
  ArmCrashRestore();
  SCREEN* screen = newterm(nullptr, out, in);
  if (screen == nullptr) {
    signals::DisarmCrashRestore();
    error = "the terminal cannot be set up";
    return false;
  }
  set_term(screen);
  created_ = true;
  up_ = true;
  signals::WatchResize();
  return true;
}

void Terminal::ChooseColours() {
  if (!colourWanted_ || !has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= PairCount(ColourDepth::Sixteen)) {
    depth_ = ColourDepth::Sixteen;
    // Every cell is drawn with a pair of its own, so pair 0 is only what
    // ncurses goes back to after each update: the terminal's own colours
    // say that in one sequence, where white on black takes three.
    use_default_colors();
  } else if (COLORS >= 8 && COLOR_PAIRS >= PairCount(ColourDepth::Eight)) {
    depth_ = ColourDepth::Eight;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  }
  // The pairs themselves are made as cells first need them (see UsePair):
  // a screen uses a few of the 128.
}

bool Terminal::Create(std::string& error) {
  FILE* in = nullptr;
  FILE* out = nullptr;
  if (!CanDrawOn(error) || !OpenTerminalStreams(in, out, error)) return false;
  if (!StartScreen(in, out, error)) return false;
  SetInputModes();
  ChooseColours();
  const char* style = tigetstr("Ss");
  if (HasCapability(style)) cursorStyle_ = style;
  LeaveFirstRun();
  StartMouse();
  redrawAll_ = true;
  return true;
}

// Until a screen has once been given back and taken up again, ncurses flushes
// its output at every cursor movement: each screen line of an update becomes
// a write of its own (some 25 system calls, and as many packets over a remote
// link, where one would do). One give-back and update, before anything has
// been drawn, ends that state; the blank screen it clears shows nothing. The
// give-back's carriage return leaves the shell's cursor at the start of its
// line, which is where a shell leaves it for a program it starts.
void Terminal::LeaveFirstRun() {
  endwin();
  doupdate();
}

// What gives the terminal back when there is no time for ncurses, from the
// description read last: plain attributes, the default cursor shape, mouse
// reports and keypad mode off, the cursor shown, the normal screen.
std::string Terminal::RestoreBytes() const {
  std::string bytes = CapabilityBytes(tigetstr("sgr0"));
  const char* style = tigetstr("Ss");
  if (HasCapability(style)) bytes += CapabilityBytes(tiparm(style, kTerminalDefaultShape));
  if (mouseWanted_ && caps_.mouse) bytes += kAllMouseOff;
  bytes += CapabilityBytes(tigetstr("rmkx"));
  bytes += CapabilityBytes(tigetstr("cnorm"));
  bytes += CapabilityBytes(tigetstr("rmcup"));
  return bytes;
}

void Terminal::ArmCrashRestore() {
  if (haveShellModes_) signals::ArmCrashRestore(inFd_, shellModes_, outFd_, caps_.restore);
}

void Terminal::StartMouse() {
  if (!mouseWanted_) return;
  mousemask(kMouseEvents, nullptr);
  // No click resolution: presses and releases arrive as they happen.
  mouseinterval(0);
  mouseOn_ = has_mouse();
  // Motion reports are xterm's; a terminal that sends its mouse reports as
  // xterm does takes them.
  motion_ = mouseOn_ && HasCapability(tigetstr("kmous"));
  if (motion_) Send(kMotionOn);
}

void Terminal::Resume() {
  up_ = true;
  // The terminal may have been resized while another program had it: the
  // size change was signalled to that program's process group, not to ours.
  FollowSize();
  // The first update after endwin restores the program's modes, the
  // alternate screen and ncurses' own mouse mode.
  clearok(curscr, TRUE);
  doupdate();
  if (motion_) Send(kMotionOn);
  ArmCrashRestore();
  redrawAll_ = true;
}

void Terminal::GiveBack() {
  if (!up_) return;
  signals::DisarmCrashRestore();
  if (shapeSent_ && cursorStyle_ != nullptr) Send(tiparm(cursorStyle_, kTerminalDefaultShape));
  if (motion_) Send(kMotionOff);
  curs_set(1);
  endwin();
  up_ = false;
  shapeSent_.reset();
  cursorMode_.reset();
}

void Terminal::Retake() {
  if (!up_) return;
  GiveBack();
  Resume();
}

void Terminal::Repaint() {
  if (!up_) return;
  redrawAll_ = true;
  clearok(curscr, TRUE);
}

void Terminal::ClearGivenBack() {
  if (!created_ || up_) return;
  const char* clear = tigetstr("clear");
  if (HasCapability(clear)) Send(clear);
}

bool Terminal::FollowSize() {
  if (!up_) return false;
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  if (ws.ws_row == LINES && ws.ws_col == COLS) return false;
  resize_term(ws.ws_row, ws.ws_col);
  redrawAll_ = true;
  clearok(curscr, TRUE);
  return true;
}

void Terminal::Bell() {
  if (up_) {
    beep();
  } else if (isatty(STDOUT_FILENO)) {
    (void)!write(STDOUT_FILENO, "\a", 1);
  }
}

void Terminal::DrawNotice() {
  erase();
  const std::vector<std::string> notice = EnlargeNotice(COLS, LINES);
  const int count = static_cast<int>(notice.size());
  const int top = std::max(0, (LINES - count) / 2);
  for (int i = 0; i < count; ++i) {
    const int width = static_cast<int>(notice[static_cast<size_t>(i)].size());
    mvaddnstr(top + i, (COLS - width) / 2, notice[static_cast<size_t>(i)].c_str(), width);
  }
  curs_set(0);
  cursorMode_ = 0;
  wnoutrefresh(stdscr);
  doupdate();
  noticeRows_ = LINES;
  noticeCols_ = COLS;
}

short Terminal::UsePair(int fore, int back) {
  const int pair = PairOf(fore, back, depth_);
  if (pair != 0 && !pairsMade_[static_cast<size_t>(pair)]) {
    const int foreMask = depth_ == ColourDepth::Sixteen ? 15 : 7;
    init_pair(static_cast<short>(pair), static_cast<short>(fore & foreMask),
              static_cast<short>(back & 7));
    pairsMade_[static_cast<size_t>(pair)] = true;
  }
  return static_cast<short>(pair);
}

void Terminal::DrawSpan(const ScreenImage& image, const Span& span) {
  std::vector<cchar_t> cells(static_cast<size_t>(span.length) + 1);
  for (int i = 0; i < span.length; ++i) {
    const Cell& cell = image.at(span.row, span.col + i);
    const CellLook look = LookOf(cell.attr, depth_);
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
    if (look.hidden) glyph[0] = L' ';
    setcchar(&cells[static_cast<size_t>(i)], glyph, AttributesOf(look),
             UsePair(look.fore, look.back), nullptr);
  }
  // Written in place: no control processing, no wrap, the cursor stays.
  mvadd_wchnstr(span.row - 1, span.col - 1, cells.data(), span.length);
}

void Terminal::PlaceCursor(const Screen& s) {
  const int row = std::clamp(s.cursorRow, 1, kScreenRows);
  // Column 81 stands after the last column; the terminal shows it on the last.
  const int col = std::clamp(s.cursorCol, 1, kScreenCols);
  wmove(stdscr, row - 1, col - 1);
  cursorRow_ = s.cursorRow;
  cursorCol_ = s.cursorCol;
}

// The cursor's curs_set mode for a screen: 0 hidden, 1 normal, 2 very
// visible. Without a shape sequence, the "very visible" cursor stands for the
// block.
int Terminal::CursorModeFor(const Screen& s) const {
  if (!s.cursorVisible) return 0;
  return cursorStyle_ == nullptr && s.cursorShape == CursorShape::Block ? 2 : 1;
}

void Terminal::DrawImage(const ScreenImage& image) {
  if (redrawAll_) {
    erase();
    for (int row = 1; row <= kScreenRows; ++row) DrawSpan(image, {row, 1, kScreenCols});
    redrawAll_ = false;
  } else {
    for (const Span& span : ChangedSpans(shown_, image)) DrawSpan(image, span);
  }
  shown_ = image;
}

void Terminal::Show(const Screen& s) {
  if (!up_) return;
  if (Small()) {
    if (!tooSmall_ || noticeRows_ != LINES || noticeCols_ != COLS) DrawNotice();
    tooSmall_ = true;
    redrawAll_ = true;
    return;
  }
  tooSmall_ = false;
  const int mode = CursorModeFor(s);
  const bool shapeSame = cursorStyle_ == nullptr || shapeSent_ == s.cursorShape;
  const bool cursorSame =
      cursorMode_ == mode &&
      (mode == 0 || (cursorRow_ == s.cursorRow && cursorCol_ == s.cursorCol && shapeSame));
  if (!redrawAll_ && cursorSame && s.image == shown_) return;

  if (mode != 0 && !shapeSame) {
    Send(tiparm(cursorStyle_,
                s.cursorShape == CursorShape::Block ? kBlinkingBlock : kBlinkingUnderline));
    shapeSent_ = s.cursorShape;
  }
  if (mode == 0 && cursorMode_ != 0) {
    curs_set(0);
    cursorMode_ = 0;
  }
  DrawImage(s.image);
  // A hidden cursor is left where the last cell written put it: moving it
  // would cost bytes for every change and show nothing.
  leaveok(stdscr, mode == 0 ? TRUE : FALSE);
  if (mode != 0) PlaceCursor(s);
  wnoutrefresh(stdscr);
  doupdate();
  if (mode != 0 && cursorMode_ != mode) {
    curs_set(mode);
    cursorMode_ = mode;
  }
}

void Terminal::TakeMouseEvents(Pointer& pointer, bool seen) {
  // ncurses hands back the events of one burst newest first.
  std::vector<MEVENT> events;
  MEVENT ev{};
  while (events.size() < kMouseBurst && getmouse(&ev) == OK) events.push_back(ev);
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    MouseReport report = ReportFromCurses(static_cast<uint32_t>(it->bstate), it->x, it->y);
    if (!seen) {
      // While the screen cannot be seen, a press does not count, but a button
      // let go is up again.
      for (int b = 0; b < 2; ++b) {
        if (report.released[b]) pointer.down[b] = false;
      }
      continue;
    }
    ApplyMouse(pointer, report);
  }
}

Terminal::Input Terminal::Drain(std::deque<KeyCode>& keys, Pointer& pointer) {
  Input in;
  if (!up_) return in;
  // Keys typed while the screen cannot be seen are not acted on.
  std::deque<KeyCode> unseenKeys;
  for (;;) {
    wint_t value = 0;
    const int rc = wget_wch(stdscr, &value);
    if (rc == ERR) break;
    const bool function = rc == KEY_CODE_YES;
    if (function && value == KEY_RESIZE) {
      in.resized = true;
      redrawAll_ = true;
      clearok(curscr, TRUE);
      continue;
    }
    in.arrived = true;
    const bool seen = !Small();
    if (function && value == KEY_MOUSE) {
      TakeMouseEvents(pointer, seen);
      continue;
    }
    decoder_.Add({function, static_cast<uint32_t>(value)}, seen ? keys : unseenKeys);
  }
  decoder_.EndOfInput(Small() ? unseenKeys : keys);
  in.hiddenEscapes = static_cast<int>(std::count(unseenKeys.begin(), unseenKeys.end(), key::Esc));
  return in;
}

}  // namespace korva
