/*
 * Plays a scripted user and recorded devices against a program, on a virtual clock. Script calls
 * append events to one queue; waits, polls and printer delays take them from its front through
 * DeliverDue, and Deliver turns them into keys, pointer state, a hidden screen or the run of a
 * check. Time moves forward only in Advance, so timed events, modem answers and the time of day
 * all follow now_. After must come before the event it delays, and that delay counts from
 * lastDelivery_. Exit, Fatal, a successful Exec and an idle wait with nothing left to come leave
 * by exception.
 */
#include "tests/fake_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/files.h"

namespace korva::testing {

FakePlatform::FakePlatform() {
  SetClock(12, 23, 2026, 9 * 3600.0);
}

FakePlatform::~FakePlatform() {
  ExpectScriptUsed();
}

namespace {

std::string Place(const std::source_location& where) {
  std::string file = where.file_name();
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
  file = file.substr(file.find_last_of('/') + 1);
  return file + ":" + std::to_string(where.line());
}

std::string KeyName(KeyCode k) {
  // Codes 33 to 126 print as the character itself; a space, control codes and larger codes print
  // as numbers, so Esc reads as 27.
  if (k > 32 && k < 127) return std::string("'") + static_cast<char>(k) + "'";
  return std::to_string(k);
}

}  // namespace

std::vector<std::string> FakePlatform::Unreached() const {
  std::vector<std::string> lines;
  for (const Event& e : script_) {
    std::string what;
    switch (e.type) {
      case EventType::Key:
        what = "key " + KeyName(e.key);
        break;
      case EventType::Burst:
        what = "burst of " + std::to_string(e.burst.size()) + " keys";
        break;
      case EventType::Resize:
        what = "resize";
        break;
      case EventType::Move:
        what = "pointer move";
        break;
      case EventType::Press:
        // A click is stored as a press with a position. Screen rows count from 1, so row 0 marks a
        // press wherever the pointer already is.
        what = e.row > 0 ? "click" : "button press";
        break;
      case EventType::Release:
        what = "button release";
        break;
      case EventType::Check:
        what = "check";
        break;
    }
    lines.push_back(what + " scripted at " + Place(e.where) + " never reached");
  }
  for (KeyCode k : keys) lines.push_back("key " + KeyName(k) + " handed over and never read");
  return lines;
}

void FakePlatform::ExpectScriptUsed() {
  for (const std::string& line : Unreached()) ADD_FAILURE() << line;
  // With the rest dropped, the destructor's own call does not report the same events a second
  // time.
  DropScript();
}

void FakePlatform::DropScript() {
  script_.clear();
  // A wait set by After with no event behind it would otherwise delay the first event of the next
  // script.
  pendingAfter_.reset();
  keys.clear();
}

FakePlatform& FakePlatform::Add(Event e) {
  // The first event of a script counts its wait from the moment it is scripted.
  if (script_.empty()) lastDelivery_ = now_;
  // One event uses up the pending wait: in After(2).Key('a').Key('b') only 'a' is timed, and 'b'
  // goes out when the program next stands idle for the user.
  e.after = pendingAfter_;
  pendingAfter_.reset();
  script_.push_back(std::move(e));
  return *this;
}

FakePlatform& FakePlatform::Key(KeyCode k, Where where) {
  return Add({.type = EventType::Key, .key = k, .where = where});
}

FakePlatform& FakePlatform::Keys(std::initializer_list<KeyCode> ks, Where where) {
  // Each key is an event of its own, so a wait set by After holds for the first of them and the
  // rest are untimed.
  for (KeyCode k : ks) Key(k, where);
  return *this;
}

FakePlatform& FakePlatform::Type(const std::string& text, Where where) {
  // Going through unsigned char keeps bytes above 127 as codes 128 to 255, where a signed char
  // would make them negative.
  for (unsigned char c : text) Key(static_cast<KeyCode>(c), where);
  return *this;
}

FakePlatform& FakePlatform::Burst(std::vector<KeyCode> ks, Where where) {
  return Add({.type = EventType::Burst, .burst = std::move(ks), .where = where});
}

FakePlatform& FakePlatform::TerminalSize(int rows, int cols, Where where) {
  return Add({.type = EventType::Resize, .row = rows, .col = cols, .where = where});
}

FakePlatform& FakePlatform::MoveTo(int row, int col, Where where) {
  return Add({.type = EventType::Move, .row = row, .col = col, .where = where});
}

FakePlatform& FakePlatform::Press(MouseButton b, Where where) {
  return Add({.type = EventType::Press, .button = b, .where = where});
}

FakePlatform& FakePlatform::Release(MouseButton b, Where where) {
  return Add({.type = EventType::Release, .button = b, .where = where});
}

FakePlatform& FakePlatform::Click(MouseButton b, int row, int col, Where where) {
  // Pointer, press and release arrive together, as one quick click does.
  return Add({.type = EventType::Press, .row = row, .col = col, .button = b, .where = where});
}

FakePlatform& FakePlatform::Then(std::function<void()> check, Where where) {
  return Add({.type = EventType::Check, .check = std::move(check), .where = where});
}

FakePlatform& FakePlatform::After(double seconds) {
  pendingAfter_ = seconds;
  return *this;
}

std::string FakePlatform::Row(int row) const {
  return Text(row, 1, kScreenCols);
}

// Stops at the right edge, so the result can be shorter than asked: column 79 with length 5 gives
// two characters.
std::string FakePlatform::Text(int row, int col, int length) const {
  std::string s;
  for (int c = col; c < col + length && c <= kScreenCols; ++c) {
    s += static_cast<char>(screen.image.at(row, c).ch);
  }
  return s;
}

uint8_t FakePlatform::Attr(int row, int col) const {
  return screen.image.at(row, col).attr;
}

bool FakePlatform::Contains(const std::string& text) const {
  for (int r = 1; r <= kScreenRows; ++r) {
    if (Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string FakePlatform::Glyphs(int row, int col, int length) const {
  return Cp437ToUtf8(Text(row, col, length));
}

std::string FakePlatform::Picture(int row, int col, int height, int width) const {
  std::string picture;
  for (int r = row; r < row + height && r <= kScreenRows; ++r) {
    picture += "\n" + Glyphs(r, col, width);
  }
  return picture + "\n";
}

// Virtual time starts again at 0, and with it the point from which the next event's wait is
// counted. The given time of day is kept apart in dayStart_, so that ShiftWallClock can move the
// date and time without touching any wait.
void FakePlatform::SetClock(int month, int day, int year, double secondsOfDay) {
  month_ = month;
  day_ = day;
  year_ = year;
  dayStart_ = secondsOfDay;
  now_ = 0;
  lastDelivery_ = 0;
}

void FakePlatform::Advance(double seconds) {
  if (seconds > 0) now_ += seconds;
}

void FakePlatform::DeliverKey(KeyCode k) {
  if (!screenHidden) {
    keys.push_back(k);
  } else if (k == key::Esc) {
    ++hiddenEscapes;
  }
}

void FakePlatform::Deliver(const Event& e) {
  // The next event's wait counts from here, even when this one is a check or a press that a hidden
  // screen drops.
  lastDelivery_ = now_;
  switch (e.type) {
    case EventType::Key:
      DeliverKey(e.key);
      break;
    case EventType::Burst:
      for (KeyCode k : e.burst) DeliverKey(k);
      break;
    case EventType::Resize:
      // One dimension that is too small is enough: 24 x 80 hides the screen, and 25 x 80 shows it
      // again.
      screenHidden = e.row < kScreenRows || e.col < kScreenCols;
      break;
    case EventType::Move:
      pointer.row = e.row;
      pointer.col = e.col;
      break;
    case EventType::Press:
      if (screenHidden) break;  // unseen: it does not count
      if (e.row > 0) {
        // A click: it lands where it is aimed and lets go at once.
        pointer.row = e.row;
        pointer.col = e.col;
        ++pointer.presses[e.button];
        pointer.down[e.button] = false;
      } else {
        ++pointer.presses[e.button];
        pointer.down[e.button] = true;
      }
      break;
    case EventType::Release:
      // A release counts even while the screen is hidden; otherwise a button pressed before the
      // resize would stay down.
      pointer.down[e.button] = false;
      break;
    case EventType::Check:
      e.check();
      break;
  }
}

// Looks only at the front of the queue, so events keep their order and a timed one that is not yet
// due holds back all behind it. An untimed event goes out only at a wait for the user. Checks run
// and the loop goes on, so one call may run several checks but hands over at most one other event.
bool FakePlatform::DeliverDue(WaitKind kind) {
  while (!script_.empty()) {
    Event& next = script_.front();
    if (next.after) {
      // With the last event at 10 and After(2), a wait at 11.5 gets nothing and a wait at 12 gets
      // the event.
      if (now_ < lastDelivery_ + *next.after) return false;
    } else if (kind != WaitKind::User) {
      return false;
    }
    // The event is taken out of the queue before it runs, because a check may script more events
    // or drop the script, and a reference to the front would not survive the latter.
    Event e = std::move(next);
    script_.pop_front();
    Deliver(e);
    if (e.type != EventType::Check) return true;
  }
  return false;
}

void FakePlatform::PollInput() {
  // A poll counts as a timed wait that takes no time, so only events with a wait of their own can
  // arrive here.
  DeliverDue(WaitKind::Timed);
}

void FakePlatform::WaitForInput(double seconds, WaitKind kind) {
  if (onWait) onWait();
  if (DeliverDue(kind)) return;
  // With the port closed the modem has nothing to wait for, so its pending answers do not keep the
  // script from ending.
  std::optional<double> modemDue = (modem && serialOpen_) ? modem->NextDue() : std::nullopt;
  if (modemDue && *modemDue <= now_) {
    // The modem's answer has arrived: the line keeps it until it is read, as
    // the real one does, so that a wait that does not read it goes on.
    modem->Deliver(now_, serialIn);
    return;
  }
  if (script_.empty() && !modemDue) {
    // Nothing can wake the program any more. A wait for the user would last forever, so the run
    // unwinds, while a timed wait just takes its full time.
    if (kind == WaitKind::User) throw ScriptEnded{};
    Advance(seconds);
    return;
  }
  // The clock jumps to whichever comes first: the end of the wait, the front event or the modem's
  // answer. A wait of 5 seconds with an event due in 2 and an answer due in 3 moves it by 2.
  double step = seconds;
  if (!script_.empty() && script_.front().after) {
    step = std::min(step, lastDelivery_ + *script_.front().after - now_);
  }
  if (modemDue) step = std::min(step, *modemDue - now_);
  Advance(std::max(step, 0.0));
  // Only script events are looked at after the jump; a modem answer now due is taken by the next
  // wait or by SerialWaiting.
  DeliverDue(kind);
}

int FakePlatform::RunShell() {
  ++shellRuns;
  if (onShell) onShell();
  return shellResult;
}

int FakePlatform::SerialOpen(int port, const std::string& deviceText) {
  if (modem == nullptr) return err::DeviceUnavailable;
  int e = modem->Open(port, deviceText);
  // Any error leaves the port marked closed, even when an earlier open had succeeded.
  serialOpen_ = e == 0;
  return e;
}

int FakePlatform::SerialWrite(const std::string& bytes) {
  if (modem == nullptr || !serialOpen_) return err::DeviceIo;
  return modem->Write(bytes, now_);
}

int FakePlatform::SerialWaiting() {
  // Asking also fetches what the modem has due by now, so a program that only polls the line still
  // gets its answers. After a close, bytes already received stay readable.
  if (modem != nullptr && serialOpen_) modem->Deliver(now_, serialIn);
  return static_cast<int>(serialIn.size());
}

std::string FakePlatform::SerialRead(int count) {
  SerialWaiting();
  // A negative count reads nothing, and substr stops at the end of what is there, so the erase
  // below removes exactly what is returned.
  std::string out = serialIn.substr(0, static_cast<size_t>(std::max(count, 0)));
  serialIn.erase(0, out.size());
  return out;
}

int FakePlatform::AppendFile(const std::string& hostPath, const std::string& bytes, bool create) {
  // Noted before the error is looked at, so refused appends are listed too.
  appends.push_back(bytes);
  if (appendError != 0) return appendError;
  return AppendHostFile(hostPath, bytes, create, WriteStopFor(hostPath));
}

// Moves the clock from one timed event to the next until the time is up, so that each arrives at
// its own moment: 10 seconds with After(3) and After(4) queued stop at 3, 7 and 10. The program is
// asked about canceling only when an event other than a check was handed over.
bool FakePlatform::PrinterBusy(double seconds, const PrinterCancel& cancel) {
  if (seconds <= 0) return false;  // a printer that is not slow never waits
  const double end = now_ + seconds;
  for (;;) {
    double step = end - now_;
    if (!script_.empty() && script_.front().after) {
      step = std::min(step, lastDelivery_ + *script_.front().after - now_);
    }
    Advance(std::max(step, 0.0));
    if (DeliverDue(WaitKind::Timed) && cancel && cancel()) {
      ++printCancels;
      CloseJob();
      return true;
    }
    if (now_ >= end) return false;
  }
}

void FakePlatform::CloseJob() {
  printJobOpen = false;
  printJobs.push_back(printing);
  printing.clear();
}

int FakePlatform::PrinterWrite(const std::string& bytes, const PrinterCancel& cancel) {
  if (!printJobOpen) {
    printJobOpen = true;
    printing.clear();
    // Taken before the printer uses any time, so events that arrive during the first write cannot
    // change it. A first write that fails or is canceled has its screen here too.
    jobStartScreens.push_back(screen.image);
  }
  if (PrinterBusy(printerSecondsPerWrite, cancel)) return kPrinterCanceled;
  // A canceled write has returned by now and uses up no success. From 2 the count goes to 1 and 0
  // and stays there, so the third write and those after it fail.
  if (printerWritesBeforeFailure == 0) return printerFailure;
  if (printerWritesBeforeFailure > 0) --printerWritesBeforeFailure;
  printing += bytes;
  return 0;
}

int FakePlatform::PrinterEnd(const PrinterCancel& cancel) {
  // A canceled job was already closed by PrinterBusy, so ending it again succeeds and records
  // nothing twice.
  if (!printJobOpen) return 0;
  if (PrinterBusy(printerSecondsToEnd, cancel)) return kPrinterCanceled;
  // The job is recorded even when its end reports a failure.
  CloseJob();
  return printerEndFailure;
}

void FakePlatform::Sleep(double seconds) {
  if (onSleep) onSleep();
  Advance(seconds);
}

double FakePlatform::TimeOfDay() {
  // fmod keeps the sign of its argument: an hour before the first midnight is -3600, and a day
  // added makes it 82800, which is 23:00.
  const double t = std::fmod(dayStart_ + now_, 86400.0);
  return t < 0 ? t + 86400.0 : t;  // a clock set back before the day it was set on
}

std::string FakePlatform::DateString() {
  using namespace std::chrono;
  // Rounds down and not toward zero, so -3600 seconds falls on day -1, the day before the one that
  // was set.
  const int days = static_cast<int>(std::floor((dayStart_ + now_) / 86400.0));
  // Counting in whole days carries over the ends of months and years: 12-31-2026 plus one day
  // prints as 01-01-2027.
  year_month_day ymd{sys_days{year_month_day{year{year_}, month{static_cast<unsigned>(month_)},
                                             day{static_cast<unsigned>(day_)}}} +
                     std::chrono::days{days}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return buf;
}

std::string FakePlatform::TimeString() {
  const int t = static_cast<int>(std::floor(TimeOfDay()));
  char buf[16];
  // For example, 45296 seconds print as 12:34:56.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
  return buf;
}

uint32_t FakePlatform::Ticks() {
  return static_cast<uint32_t>(std::floor(now_ * 18.2));
}

void FakePlatform::Play(std::span<const Tone> tones, bool cue) {
  // The tones are copied, because a span only borrows the caller's memory.
  sounds.push_back({std::vector<Tone>(tones.begin(), tones.end()), cue, TimeOfDay()});
}

std::optional<std::string> FakePlatform::GetEnv(const std::string& name) {
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

int FakePlatform::Exec(const std::string& hostPath, int flag) {
  // Noted before the lookup, so starts that fail are listed as well as the one that ends the run.
  execAttempts.push_back({hostPath, flag});
  if (std::find(existingPrograms.begin(), existingPrograms.end(), hostPath) ==
      existingPrograms.end()) {
    return err::FileNotFound;
  }
  throw ProgramReplaced{hostPath, flag};
}

void FakePlatform::Exit(int status, const std::vector<std::string>& lines) {
  throw ProgramExited{status, lines};
}

void FakePlatform::Fatal(int number, const std::string& description) {
  throw ProgramFailed{number, description};
}

namespace {

// Slashes at the end come off first, so that "/a/b/" gives "b" just as "/a/b" does; "/" alone
// gives an empty string.
std::string LastComponent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int FakePlatform::FileOp(const std::string& op) {
  fileOps.push_back(op);
  // The hook runs before the faults are searched, so it can still add or remove the fault for this
  // very operation. A fault stays in the list and fails every operation with the same text.
  if (onFileOp) onFileOp(op);
  for (const FileFault& f : fileFaults) {
    if (f.op == op) return f.error;
  }
  return 0;
}

WriteStop* FakePlatform::WriteStopFor(const std::string& hostPath) {
  // Files that match share the one writeStop; any other file gets none.
  if (!writeStopFile.empty() && LastComponent(hostPath) != writeStopFile) return nullptr;
  return &writeStop;
}

int FakePlatform::LinkFile(const std::string& hostPath, const std::string& hostLink) {
  if (int e = FileOp("link " + LastComponent(hostPath) + " " + LastComponent(hostLink))) return e;
  return Platform::LinkFile(hostPath, hostLink);
}

int FakePlatform::RenameFile(const std::string& hostFrom, const std::string& hostTo) {
  if (int e = FileOp("rename " + LastComponent(hostFrom) + " " + LastComponent(hostTo))) return e;
  return Platform::RenameFile(hostFrom, hostTo);
}

int FakePlatform::SyncDirectory(const std::string& hostDir) {
  if (int e = FileOp("syncdir " + LastComponent(hostDir))) return e;
  return Platform::SyncDirectory(hostDir);
}

}  // namespace korva::testing
