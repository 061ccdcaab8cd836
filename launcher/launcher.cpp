#include "launcher/launcher.h"

#include "base/cmdwords.h"
#include "base/screenfile.h"
#include "ui/console.h"
#include "ui/wait.h"

namespace korva {

namespace {

constexpr const char* kMainProgramName = "kv63";
// The installed images, relative to the directory the installed korva is in;
// the build gives the way there for the layout it installs.
constexpr const char* kInstalledImages = KORVA_INSTALLED_IMAGES;
constexpr double kDay = 86400;

// Step 1: what both sequences start from.
void StartLauncher(Launcher& k) {
  const uint8_t attr = k.os.screen.image.at(1, 1).attr;
  k.SavedForeground = attr % 16;
  k.SavedBackground = attr / 16;
  BuildSearchList(k.os, k.search);
  k.fast = false;
  for (const std::string& word : k.os.args) k.fast |= SwitchWordHas(word, "FAST");
  ShowCursor(k.ui, false);
  // The screen model is the text display here: there is no video segment to choose.
  StartTicks(k.os, k.ticks);
  k.ui.mouse = MouseLayer{};
  MouseReset(k.ui);
}

[[noreturn]] void RunClosing(Launcher& k) {
  if (LoadTitleImage(k, k.Closing, "KORVA3.BIN")) {
    SpiralReveal(k.os, k.ticks, k.Closing);
    WaitTicks(k.os, k.ticks, 36);
  }
  SetColour(k.ui, k.SavedForeground, k.SavedBackground);
  ClearScreen(k.ui);
  EndProgram(k.os, 0, {});
}

// Step 4: KORVA3.BIN is loaded only to prove that it is there for the end.
bool LoadTitles(Launcher& k) {
  bool all = LoadTitleImage(k, k.Title1, "KORVA3.BIN");
  all &= LoadTitleImage(k, k.Title1, "KORVA1.BIN");
  all &= LoadTitleImage(k, k.Title2, "KORVA2.BIN");
  return all;
}

// A terminal too small for the screen shows the notice to enlarge it; the
// title screens wait until it is large enough, or skip to kv63 on Esc.
bool WaitForRoom(Launcher& k) {
  k.os.Present();
  k.os.hiddenEscapes = 0;
  while (k.os.screenHidden) {
    if (k.os.hiddenEscapes > 0) return false;
    AwaitUser(k.ui);
  }
  return true;
}

// Takes a waiting key, if there is one.
bool TookKey(Launcher& k) {
  return InKey(k.ui) != 0;
}

// Steps 8 to 11: the timed show. A skipped wait, or a key waiting at the
// start or in the middle, ends it at once.
void TimedShow(Launcher& k) {
  Platform& os = k.os;
  TickClock& t = k.ticks;
  if (TookKey(k)) return;
  if (WaitOrSkip(k, 4)) return;
  SpiralReveal(os, t, k.Blank);
  if (WaitOrSkip(k, 0.1)) return;
  SweepReveal(os, t, k.Title2);
  if (WaitOrSkip(k, 1)) return;
  SweepReveal(os, t, k.Title1);
  SweepReveal(os, t, k.Title2);
  if (WaitOrSkip(k, 3)) return;
  if (TookKey(k)) return;
  SpiralReveal(os, t, k.Blank);
  SpiralReveal(os, t, k.Title1);
  SweepReveal(os, t, k.Title2);
  WaitOrSkip(k, 3);
}

// kv63 is looked for beside the launcher first, then along the PATH entries
// of the search list. The current directory is not searched for programs, so
// a program planted there is never started.
[[noreturn]] void HandOver(Launcher& k) {
  SpiralReveal(k.os, k.ticks, k.Blank);
  k.os.PollInput();
  k.os.keys.clear();
  SetColour(k.ui, k.SavedForeground, k.SavedBackground);
  Locate(k.ui, 1, 1);
  Print(k.ui, " ");
  k.os.launchFlag = kLaunchedFlag;
  k.os.Exec(k.os.ProgramDir() + kMainProgramName, kLaunchedFlag);
  for (int i = 1; i < k.search.count; ++i) {
    k.os.Exec(k.search.entries[i] + kMainProgramName, kLaunchedFlag);
  }
  EndProgram(k.os, 1, {"Can't find KV63.EXE"});
}

}  // namespace

bool WaitOrSkip(Launcher& k, double seconds) {
  const double start = k.os.TimeOfDay();
  for (;;) {
    // Every key that has arrived is read before the next pause: Esc behind
    // others ends the wait at once, and no key typed during the wait is left
    // over to end the show where it looks for a waiting key.
    for (KeyCode key = InKey(k.ui); key != 0; key = InKey(k.ui)) {
      if (key == key::Esc) return true;
    }
    int16_t left = 0, right = 0;
    MousePresses(k.ui, left, right);
    if (left != 0 || right != 0) return true;
    double elapsed = k.os.TimeOfDay() - start;
    if (elapsed < 0) elapsed += kDay;      // past midnight
    if (elapsed >= seconds) return false;  // a wait that ended exactly on time is over
    AwaitTime(k.ui, seconds - elapsed);
  }
}

bool LoadTitleImage(Launcher& k, ScreenImage& image, const std::string& fileName) {
  const int found = FindScreenFile(k.os, k.search, fileName);
  if (found >= 0) return ReadScreenImage(k.os, k.search.entries[found] + fileName, image);
  SearchList installed;
  installed.entries[0] = k.os.ProgramDir();
  installed.entries[1] = k.os.ProgramDir() + kInstalledImages;
  installed.count = 2;
  return LoadScreenImage(k.os, installed, image, fileName);
}

void RunLauncher(Launcher& k) {
  StartLauncher(k);
  if (k.os.launchFlag == kClosingFlag) RunClosing(k);
  k.Blank.cells.fill(Cell{0, 7});
  ClearScreen(k.ui);
  if (!LoadTitles(k)) {
    ClearScreen(k.ui);
    EndProgram(k.os, 1, {"One or more KORVAn.BIN files not found."});
  }
  if (!WaitForRoom(k)) HandOver(k);
  CurtainReveal(k.os, k.ticks, k.Title1);
  CurtainReveal(k.os, k.ticks, k.Title2);
  WaitTicks(k.os, k.ticks, 27);
  if (!k.fast) TimedShow(k);
  HandOver(k);
}

}  // namespace korva
