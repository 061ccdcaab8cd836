// Start-up of the main program: everything between being started and the
// first directory choice or main menu, in a fixed order; several steps depend
// on values that earlier ones set.
#include "main/startup.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/comline.h"
#include "base/text.h"
#include "directory/choosedir.h"
#include "directory/loaddir.h"
#include "platform/errors.h"
#include "setup/config.h"
#include "ui/console.h"
#include "ui/delay.h"
#include "ui/title.h"
#include "ui/wait.h"

namespace korva {

namespace {

constexpr const char* kStandAloneSwitch = "/STANDALONE";
constexpr int kDefaultSizeLimit = 501;
constexpr int kMaxCommandWords = 4;

bool Contains(const std::string& word, const char* text) {
  return word.find(text) != std::string::npos;
}

void SplitWords(Program& p) {
  std::string line;
  for (const std::string& arg : p.os.args) line += (line.empty() ? "" : " ") + arg;
  int16_t count = 0;
  p.start.CommandWords.clear();
  SplitCommandLine(UpperCase(line), count, p.start.CommandWords, kMaxCommandWords);
}

// A colour terminal stands for the colour adapter; the probe's failure is the
// one error its handler lets pass.
void ProbeDisplay(Program& p) {
  p.start.ColourDisplay = true;
  p.trap.handler = Handler::DisplayProbe;
  if (!p.os.HasColour()) {
    Trap(p.ui, err::IllegalFunction);
    p.start.ColourDisplay = false;
  }
  p.trap.handler = Handler::Main;
}

void ReadSwitches(Program& p) {
  p.start.RunStandAlone = false;
  p.dir.SizeLimit = kDefaultSizeLimit;
  for (const std::string& word : p.start.CommandWords) {
    if (!IsSwitchWord(word)) continue;  // a path: its "/B" switches nothing
    if (Contains(word, kStandAloneSwitch)) p.start.RunStandAlone = true;
    if (Contains(word, "/B")) p.start.ColourDisplay = false;
    if (Contains(word, "/SIZE:")) p.dir.SizeLimit = SizeLimitFromSwitch(word);
  }
  if (p.dir.SizeLimit < 2) p.dir.SizeLimit = kDefaultSizeLimit;
}

// Reserves the directory's arrays, lowering the size limit by 100 while there
// is no room for them.
void ReserveArrays(Program& p) {
  p.trap.handler = Handler::Memory;
  for (;;) {
    try {
      ReserveDirectoryRoom(p.dir);
      break;
    } catch (const std::bad_alloc&) {
      Trap(p.ui, err::ArrayTooBig);
      p.dir.SizeLimit = static_cast<int16_t>(p.dir.SizeLimit - 100);
      if (p.dir.SizeLimit < 2)
        FailProgram(p.os, err::OutOfMemory, ErrorDescription(err::OutOfMemory));
    }
  }
  p.trap.handler = Handler::Main;
}

void PrintVersion(Program& p) {
  PrintLine(p.ui, std::string("KORVA Version ") + kProgramVersion + " compiled " + kCompileDate);
  PrintLine(p.ui, "Pop-up telephone dialer and phone directory");
  PrintLine(p.ui, "");
  PrintLine(p.ui, "Starting...");
  DelaySeconds(p.ui, 1);
}

// The directory file named on the command line, or else in DIAL, and the
// directory of the settings file.
void FindDirectoryArgument(Program& p) {
  StartupValues& s = p.start;
  for (const std::string& word : s.CommandWords) {
    if (IsSwitchWord(word)) continue;
    std::string name = word;
    SplitFileName(name, s.DirPath);
    s.DirName = name;
    if (!s.DirPath.empty()) s.ConfigPath = s.DirPath;
    break;
  }
  if (s.DirPath.empty() && s.DirName.empty()) {
    std::string dial = p.os.GetEnv("DIAL").value_or("");
    SplitFileName(dial, s.DirPath);
    s.DirName = dial;
  }
  if (s.ConfigPath.empty()) s.ConfigPath = p.os.GetEnv("KORVACFG").value_or("");
  if (!s.ConfigPath.empty() && s.ConfigPath.back() != '\\' && s.ConfigPath.back() != '/') {
    s.ConfigPath += '/';
  }
}

}  // namespace

int16_t SizeLimitFromSwitch(const std::string& word) {
  // The number is read from the word's seventh character, wherever "/SIZE:"
  // stands in it: "/B/SIZE:100" asks for no number.
  const std::string text = word.size() > 6 ? word.substr(6) : "";
  // The longest leading decimal number, with an optional sign and fraction.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t begin = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  const std::string number = text.substr(begin, i - begin);
  double value = std::strtod(number.c_str(), nullptr);  // 0 when there is no number
  value = std::nearbyint(value + 1);
  // The limit is a 16-bit count: a larger request holds as many as it can.
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int16_t>(value);
}

void StartUp(Program& p) {
  Ui& ui = p.ui;
  p.trap.handler = Handler::Main;  // 1
  p.ui.mouse = MouseLayer{};       // 2, 3
  MouseReset(ui);
  p.start.DialCommand = "ATDP";  // 4
  p.settings.SoundOn = 1;
  ui.InsertMode = true;
  const uint8_t attr = p.os.screen.image.at(1, 1).attr;  // 5
  p.start.SavedForeground = attr % 16;
  p.start.SavedBackground = attr / 16;
  SplitWords(p);    // 6
  ProbeDisplay(p);  // 7
  ReadSwitches(p);  // 8
  ui.ColourDisplay = p.start.ColourDisplay;
  ReserveArrays(p);                                             // 9
  ChoosePalette(p.palette, p.start.ColourDisplay, p.settings);  // 10
  p.dir.SortIndex[1].Key = BlankField();                        // 11
  p.deleted.slots[0].Name = BlankField();
  SetColour(ui, 7, 0);  // 12
  ClearScreen(ui);
  if (!p.start.RunStandAlone && p.os.launchFlag != -1) {  // 13
    EndProgram(p.os, 1, {"", "Can be executed from KORVA only"});
  }
  PrintVersion(p);                                   // 14
  OpenModemPort(ui, p.modem);                        // 15
  FindDirectoryArgument(p);                          // 16 to 19
  ReadSettings(ui, p.settings, p.start.ConfigPath);  // 20
  // The saved COLOR setting holds from the first screen on, the directory
  // choice included, not only from the first main menu.
  ChoosePalette(p.palette, p.start.ColourDisplay, p.settings);
  InitModemAtStart(ui, p.modem);  // 21, 22
  ShowMainScreen(ui);             // 23
}

}  // namespace korva
