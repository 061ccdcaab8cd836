// The setup screen: a window of current values on rows 10 to 20, with the
// list of items laid over its left part so that each item stands on the row of
// its value. The list comes back after every item until SAVE AND EXIT or EXIT
// (NO SAVE); Esc in it highlights EXIT (NO SAVE) on the next pass.
#include "setup/setupscreen.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/palette.h"
#include "base/text.h"
#include "printing/label.h"
#include "setup/config.h"
#include "setup/proginfo.h"
#include "ui/beeps.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/menutable.h"
#include "ui/poplist.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

const ReturnAddressEditor kReturnAddressEditor = EditReturnAddress;

namespace {

constexpr int kTop = 10, kBottom = 20, kLeft = 15, kRight = 67;
constexpr int kValueCol = 31;
constexpr int kDelayTextCol = 35;
constexpr const char* kDefaultModemInit = "ATE1Q0V1X6";

// The values of the settings the items change, as the screen found them.
struct SavedCopies {
  int16_t ColourOff, SoundOn, ToneDialing, ScreenBlanking, UpperCaseLabels, DemonDelay;
  std::string ModemInit;
  std::array<std::string, 4> ReturnAddress;
};

SavedCopies TakeCopies(const Settings& s) {
  return {s.ColourOff,       s.SoundOn,    s.ToneDialing, s.ScreenBlanking,
          s.UpperCaseLabels, s.DemonDelay, s.ModemInit,   s.ReturnAddress};
}

void PutBack(Settings& s, const SavedCopies& c) {
  s.ColourOff = c.ColourOff;
  s.SoundOn = c.SoundOn;
  s.ToneDialing = c.ToneDialing;
  s.ScreenBlanking = c.ScreenBlanking;
  s.UpperCaseLabels = c.UpperCaseLabels;
  s.DemonDelay = c.DemonDelay;
  s.ModemInit = c.ModemInit;
  s.ReturnAddress = c.ReturnAddress;
}

// One visit of the setup screen.
struct Setup {
  Ui& ui;
  ModemState& modem;
  bool colourDisplay;
  const std::string& configFile;
  ReturnAddressEditor editReturnAddress;
  const SavedCopies saved;
  int row = 0;  // the row of the item chosen, where its value stands
};

const char* OnOff(int16_t on) {
  return on != 0 ? "ON " : "OFF";
}

// A switch turned the other way: 0 becomes `on`, any other value 0. For 0 and
// `on` this is the XOR (or NOT) the values are stored with; a value a file
// holds otherwise (2, or 1 for the labels) would never turn off.
int16_t Flipped(int16_t value, int16_t on) {
  return value != 0 ? 0 : on;
}

// Edits `text` in the value field on `row` until Enter; Esc puts `onEsc` in
// the field and editing goes on.
void EditField(Ui& ui, std::string& text, int row, int right, const std::string& onEsc) {
  KeyCode lastKey = 0;
  do {
    Locate(ui, row, kValueCol);
    SetColour(ui, ui.palette.InputFore, ui.palette.InputBack);
    do {
      EditLine(ui, text, kValueCol, right, lastKey);
    } while (lastKey != key::Enter && lastKey != key::Esc);
    if (lastKey == key::Esc) text = onEsc;
  } while (lastKey != key::Enter);
}

void PrintValue(Ui& ui, int row, int col, const std::string& text) {
  Locate(ui, row, col);
  // Within the window: a long modem string from the file is shown cut.
  Print(ui, text.substr(0, static_cast<size_t>(kRight - col + 1)));
}

void ShowColour(Ui& ui, int row) {
  PrintValue(ui, row, kValueCol, ui.settings.ColourOff != 0 ? "OFF" : "ON ");
}

void ShowSound(Ui& ui, int row) {
  PrintValue(ui, row, kValueCol, OnOff(ui.settings.SoundOn));
}

void ShowBlanking(Ui& ui, int row) {
  PrintValue(ui, row, kValueCol, OnOff(ui.settings.ScreenBlanking));
}

void ShowDialType(Ui& ui, int row) {
  PrintValue(ui, row, kValueCol, ui.settings.ToneDialing != 0 ? "TONE " : "PULSE");
}

void ShowModemInit(Ui& ui, int row) {
  PrintValue(ui, row, kValueCol, ui.settings.ModemInit);
}

void ShowLabelFormat(Ui& ui, int row) {
  PrintValue(ui, row, kValueCol,
             ui.settings.UpperCaseLabels != 0 ? "USE UPPER CASE FOR MAILING LABELS"
                                              : "Print Mailing Labels as Entered");
}

void ShowDemonDelay(Ui& ui, int row) {
  const int16_t delay = ui.settings.DemonDelay;
  PrintValue(ui, row, kValueCol, std::to_string(delay));
  PrintValue(ui, row, kDelayTextCol,
             delay != 0 ? "Seconds delay before re-dialing" : "Demon dialing turned OFF");
}

void ShowReturnAddress(Ui& ui, int row) {
  PrintValue(ui, row, kValueCol, "ENTER ADDRESS FOR ENVELOPES");
}

// What an item does; true when the setup screen ends after it.
using SetupAction = bool (*)(Setup& s);

bool SwitchColour(Setup& s) {
  Settings& settings = s.ui.settings;
  settings.ColourOff = Flipped(settings.ColourOff, 1);
  ChoosePalette(s.ui.palette, s.colourDisplay, settings);
  return false;
}

bool SwitchSound(Setup& s) {
  s.ui.settings.SoundOn = Flipped(s.ui.settings.SoundOn, 1);
  return false;
}

bool SwitchBlanking(Setup& s) {
  s.ui.settings.ScreenBlanking = Flipped(s.ui.settings.ScreenBlanking, 1);
  return false;
}

bool SwitchDialType(Setup& s) {
  s.ui.settings.ToneDialing = Flipped(s.ui.settings.ToneDialing, 1);
  return false;
}

bool EditModemInit(Setup& s) {
  Ui& ui = s.ui;
  ShowMessage(ui, "Edit modem init. string.  ESC for default, ENTER when done");
  EditField(ui, ui.settings.ModemInit, s.row, kRight, kDefaultModemInit);
  ui.settings.ModemInit = UpperCase(ui.settings.ModemInit);
  return false;
}

bool SwitchLabelFormat(Setup& s) {
  s.ui.settings.UpperCaseLabels = Flipped(s.ui.settings.UpperCaseLabels, -1);
  return false;
}

bool EditDemonDelay(Setup& s) {
  Ui& ui = s.ui;
  std::string delayText = std::to_string(ui.settings.DemonDelay);
  ShowMessage(ui, "Enter re-dial delay in seconds for demon dialing or 0 to de-select");
  EditField(ui, delayText, s.row, kValueCol + 2, "0");
  ui.settings.DemonDelay = DelayFromText(delayText);
  return false;
}

bool SaveAndExit(Setup& s) {
  Ui& ui = s.ui;
  if (ui.settings.ModemInit != s.saved.ModemInit && s.modem.ModemPort != 0) {
    ReinitModem(ui, s.modem);
  }
  WriteSettings(ui, ui.settings, s.configFile);
  return true;
}

bool ExitNoSave(Setup& s) {
  PutBack(s.ui.settings, s.saved);
  return true;
}

bool ShowInfo(Setup& s) {
  ShowProgramInfo(s.ui);
  WaitKeyOrButton(s.ui);
  ShowMainScreen(s.ui);
  return false;
}

bool EditTheReturnAddress(Setup& s) {
  if (s.editReturnAddress != nullptr) s.editReturnAddress(s.ui);
  return false;
}

// An item of the list, on the row of its value in the window beside it.
struct SetupItem {
  std::string_view text;
  void (*showValue)(Ui& ui, int row);  // nullptr: no value shown
  SetupAction action;
};

constexpr auto kSetupItems = std::to_array<SetupItem>({
    {"COLOR", ShowColour, SwitchColour},
    {"SOUND", ShowSound, SwitchSound},
    {"SCREEN BLANKING", ShowBlanking, SwitchBlanking},
    {"DIAL TYPE", ShowDialType, SwitchDialType},
    {"MODEM INIT", ShowModemInit, EditModemInit},
    {"LABEL FORMAT", ShowLabelFormat, SwitchLabelFormat},
    {"DEMON DELAY", ShowDemonDelay, EditDemonDelay},
    {"SAVE AND EXIT", nullptr, SaveAndExit},
    {"EXIT (NO SAVE)", nullptr, ExitNoSave},
    {"PROGRAM INFO", nullptr, ShowInfo},
    {"RETURN ADDRESS", ShowReturnAddress, EditTheReturnAddress},
});
static_assert(kSetupItems.size() == kBottom - kTop + 1, "one item a row of the window");

int RowOf(int16_t item) {
  return kTop + item - 1;
}

void ShowValues(Ui& ui) {
  SetColour(ui, 15, ui.palette.WindowBack);
  for (int16_t k = 1; k <= static_cast<int16_t>(kSetupItems.size()); ++k) {
    const SetupItem& item = kSetupItems[static_cast<size_t>(k - 1)];
    if (item.showValue != nullptr) item.showValue(ui, RowOf(k));
  }
}

int16_t ChooseItem(Ui& ui, int16_t selected) {
  const Palette& p = ui.palette;
  return PopList(ui, ListOf(kSetupItems),
                 {.title = "SELECT",
                  .fore = p.WindowFore,
                  .back = p.WindowBack,
                  .position = "7:15",
                  .selected = selected,
                  .clockRow = 3})
      .item;
}

}  // namespace

int16_t DelayFromText(const std::string& text) {
  return static_cast<int16_t>(std::max(RoundHalfEven(NumericValue(text)), 0));
}

std::vector<std::string> SetupItems() {
  return NamesOf(kSetupItems);
}

void SetupScreen(Ui& ui, ModemState& modem, bool colourDisplay, const std::string& configFile,
                 ReturnAddressEditor editReturnAddress) {
  Setup s{ui, modem, colourDisplay, configFile, editReturnAddress, TakeCopies(ui.settings)};
  ShowMainScreen(ui);
  int16_t item = 1;
  for (;;) {
    MakeWindow(ui, {.interior = {kTop, kLeft, kBottom, kRight},
                    .fore = ui.palette.WindowFore,
                    .back = ui.palette.WindowBack,
                    .shadow = true,
                    .title = "    PROGRAM SETUP"});
    ShowValues(ui);
    ShowMessage(ui, "Highlight your selection & press ENTER or click on selection with mouse");
    BlipHigh(ui);
    item = ChooseItem(ui, item);
    if (item == 0) {  // Esc: the next pass highlights EXIT (NO SAVE)
      item = ItemNumber(kSetupItems, "EXIT (NO SAVE)");
      continue;
    }
    s.row = RowOf(item);
    if (kSetupItems[static_cast<size_t>(item - 1)].action(s)) return;
  }
}

}  // namespace korva
