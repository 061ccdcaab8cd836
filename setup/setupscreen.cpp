// The setup screen: a window of current values on rows 10 to 20, with the
// list of items laid over its left part so that each item stands on the row of
// its value. The list comes back after every item until SAVE AND EXIT or EXIT
// (NO SAVE); Esc in it highlights EXIT (NO SAVE) on the next pass.
#include "setup/setupscreen.h"

#include <algorithm>
#include <array>

#include "base/palette.h"
#include "base/text.h"
#include "printing/label.h"
#include "setup/config.h"
#include "setup/proginfo.h"
#include "ui/beeps.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/poplist.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

const ReturnAddressEditor kReturnAddressEditor = EditReturnAddress;

namespace {

enum Item : int16_t {
  kColour = 1,
  kSound,
  kBlanking,
  kDialType,
  kModemInit,
  kLabelFormat,
  kDemonDelay,
  kSaveAndExit,
  kExitNoSave,
  kProgramInfo,
  kReturnAddress,
};

const std::array<std::string, 11> kItems = {"COLOR",        "SOUND",         "SCREEN BLANKING",
                                            "DIAL TYPE",    "MODEM INIT",    "LABEL FORMAT",
                                            "DEMON DELAY",  "SAVE AND EXIT", "EXIT (NO SAVE)",
                                            "PROGRAM INFO", "RETURN ADDRESS"};

constexpr int kTop = 10, kBottom = 20, kLeft = 15, kRight = 67;
constexpr int kValueCol = 31;
constexpr int kDelayTextCol = 35;
constexpr const char* kDefaultModemInit = "ATE1Q0V1X6";

int RowOf(Item item) {
  return kTop + item - 1;
}

const char* OnOff(int16_t on) {
  return on != 0 ? "ON " : "OFF";
}

// A switch turned the other way: 0 becomes `on`, any other value 0. For 0 and
// `on` this is the XOR (or NOT) the values are stored with; a value a file
// holds otherwise (2, or 1 for the labels) would never turn off.
int16_t Flipped(int16_t value, int16_t on) {
  return value != 0 ? 0 : on;
}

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

void PrintValue(Ui& ui, Item item, int col, const std::string& text) {
  Locate(ui, RowOf(item), col);
  // Within the window: a long modem string from the file is shown cut.
  Print(ui, text.substr(0, static_cast<size_t>(kRight - col + 1)));
}

void ShowValues(Ui& ui, const std::string& delayText) {
  const Settings& s = ui.settings;
  SetColour(ui, 15, ui.palette.WindowBack);
  PrintValue(ui, kColour, kValueCol, s.ColourOff != 0 ? "OFF" : "ON ");
  PrintValue(ui, kSound, kValueCol, OnOff(s.SoundOn));
  PrintValue(ui, kBlanking, kValueCol, OnOff(s.ScreenBlanking));
  PrintValue(ui, kDialType, kValueCol, s.ToneDialing != 0 ? "TONE " : "PULSE");
  PrintValue(ui, kModemInit, kValueCol, s.ModemInit);
  PrintValue(ui, kLabelFormat, kValueCol,
             s.UpperCaseLabels != 0 ? "USE UPPER CASE FOR MAILING LABELS"
                                    : "Print Mailing Labels as Entered");
  PrintValue(ui, kDemonDelay, kValueCol, delayText);
  PrintValue(ui, kDemonDelay, kDelayTextCol,
             s.DemonDelay != 0 ? "Seconds delay before re-dialing" : "Demon dialing turned OFF");
  PrintValue(ui, kReturnAddress, kValueCol, "ENTER ADDRESS FOR ENVELOPES");
}

int16_t ChooseItem(Ui& ui, int16_t selected) {
  const Palette& p = ui.palette;
  std::string title = "SELECT", position = "7:15";
  int16_t rows = 11, shadow = 0, clockRow = 3;
  PopList(ui, title, rows, 11, kItems, p.WindowFore, p.WindowBack, p.WindowFore, p.WindowBack,
          position, shadow, selected, clockRow, 0);
  return selected;
}

// Edits `text` in the field of `item` until Enter; Esc puts `onEsc` in the
// field and editing goes on.
void EditField(Ui& ui, std::string& text, Item item, int right, const std::string& onEsc) {
  KeyCode lastKey = 0;
  do {
    Locate(ui, RowOf(item), kValueCol);
    SetColour(ui, ui.palette.InputFore, ui.palette.InputBack);
    do {
      EditLine(ui, text, kValueCol, right, lastKey);
    } while (lastKey != key::Enter && lastKey != key::Esc);
    if (lastKey == key::Esc) text = onEsc;
  } while (lastKey != key::Enter);
}

void EditModemInit(Ui& ui) {
  ShowMessage(ui, "Edit modem init. string.  ESC for default, ENTER when done");
  EditField(ui, ui.settings.ModemInit, kModemInit, kRight, kDefaultModemInit);
  ui.settings.ModemInit = UpperCase(ui.settings.ModemInit);
}

void EditDemonDelay(Ui& ui, std::string& delayText) {
  ShowMessage(ui, "Enter re-dial delay in seconds for demon dialing or 0 to de-select");
  EditField(ui, delayText, kDemonDelay, kValueCol + 2, "0");
  ui.settings.DemonDelay = DelayFromText(delayText);
}

void SaveAndExit(Ui& ui, ModemState& modem, const SavedCopies& saved,
                 const std::string& configFile) {
  if (ui.settings.ModemInit != saved.ModemInit && modem.ModemPort != 0) ReinitModem(ui, modem);
  WriteSettings(ui, ui.settings, configFile);
}

void ShowInfo(Ui& ui) {
  ShowProgramInfo(ui);
  KeyCode ignored = 0;
  WaitKeyOrButton(ui, ignored);
  ShowMainScreen(ui);
}

}  // namespace

int16_t DelayFromText(const std::string& text) {
  return static_cast<int16_t>(std::max(RoundHalfEven(NumericValue(text)), 0));
}

void SetupScreen(Ui& ui, ModemState& modem, bool colourDisplay, const std::string& configFile,
                 ReturnAddressEditor editReturnAddress) {
  Settings& s = ui.settings;
  const SavedCopies saved = TakeCopies(s);
  ShowMainScreen(ui);
  int16_t state = 0;
  do {
    if (state < 0) state = kExitNoSave;
    if (state == 0) state = kColour;
    std::string delayText = std::to_string(s.DemonDelay);
    MakeWindow(ui, kTop, kLeft, kBottom, kRight, 1, ui.palette.WindowFore, ui.palette.WindowBack, 0,
               1, "    PROGRAM SETUP");
    ShowValues(ui, delayText);
    ShowMessage(ui, "Highlight your selection & press ENTER or click on selection with mouse");
    BlipHigh(ui);
    state = ChooseItem(ui, state);
    switch (state) {
      case kColour:
        s.ColourOff = Flipped(s.ColourOff, 1);
        ChoosePalette(ui.palette, colourDisplay, s);
        break;
      case kSound:
        s.SoundOn = Flipped(s.SoundOn, 1);
        break;
      case kBlanking:
        s.ScreenBlanking = Flipped(s.ScreenBlanking, 1);
        break;
      case kDialType:
        s.ToneDialing = Flipped(s.ToneDialing, 1);
        break;
      case kModemInit:
        EditModemInit(ui);
        break;
      case kLabelFormat:
        s.UpperCaseLabels = Flipped(s.UpperCaseLabels, -1);
        break;
      case kDemonDelay:
        EditDemonDelay(ui, delayText);
        break;
      case kSaveAndExit:
        SaveAndExit(ui, modem, saved, configFile);
        break;
      case kExitNoSave:
        PutBack(s, saved);
        break;
      case kProgramInfo:
        ShowInfo(ui);
        break;
      case kReturnAddress:
        if (editReturnAddress != nullptr) editReturnAddress(ui);
        break;
      default:
        state = -1;  // Esc: the next pass highlights EXIT (NO SAVE)
        break;
    }
  } while (state != kSaveAndExit && state != kExitNoSave);
}

}  // namespace korva
