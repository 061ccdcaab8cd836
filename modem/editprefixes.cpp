#include "modem/editprefixes.h"

#include <array>

#include "setup/config.h"
#include "ui/barmenu.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/poplist.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr int kFirstCol = 30, kLastCol = 51;
constexpr const char* kLetters = "ABCDEFGHIJ";

enum Word : int16_t { kSave = 1, kCancel, kEdit, kQuit };

const std::array<std::string, 4> kDescriptions = {"Make this entry permanent",
                                                  "Restore the original entry and continue editing",
                                                  "Continue editing", "Return to main menu"};

void PrintLetter(Ui& ui, int k) {
  Locate(ui, 10 + k, 27);
  Print(ui, std::string(1, kLetters[k - 1]) + ":");
}

// The letter window and the list of prefixes; the number of the prefix chosen,
// 0 after Esc.
int16_t ChoosePrefix(Ui& ui, const Settings& settings) {
  const Palette& p = ui.palette;
  ShowMainScreen(ui);
  ShowMessage(ui, "Select a prefix to edit, ESC when done");
  MakeWindow(ui, 11, 27, 20, 28, 4, p.WindowFore, p.WindowBack, 0, 0, "");
  SetColour(ui, p.WindowFore, p.TitleBack);
  ShowCursor(ui, false);
  for (int k = 1; k <= 10; ++k) PrintLetter(ui, k);
  std::string title = "       PREFIXES       ", position = "8:30";
  int16_t rows = 10, shadow = 0, selected = 1, clockRow = 3;
  // The list is as wide as the field a prefix is edited in; a longer prefix
  // shows its beginning there.
  std::array<std::string, 10> shown;
  for (size_t k = 0; k < shown.size(); ++k) {
    shown[k] = settings.Prefixes[k].substr(0, kLastCol - kFirstCol + 1);
  }
  PopList(ui, title, rows, 10, shown, p.WindowFore, p.WindowBack, p.WindowFore, p.WindowBack,
          position, shadow, selected, clockRow, 0);
  return selected;
}

// Edits prefix k; false when Esc gave up the edit.
bool EditPrefix(Ui& ui, std::string& prefix, int k) {
  ShowMessage(ui, "EDIT SELECTED PREFIX - ESC CANCELS EDITING");
  SetColour(ui, ui.palette.InputFore, ui.palette.InputBack);
  PrintLetter(ui, k);
  Locate(ui, 10 + k, kFirstCol);
  KeyCode lastKey = 0;
  do {
    EditLine(ui, prefix, kFirstCol, kLastCol, lastKey);
  } while (lastKey != key::Enter && lastKey != key::Esc);
  return lastKey == key::Enter;
}

}  // namespace

void EditPrefixes(Ui& ui, Settings& settings, const std::string& configFile) {
  const std::array<std::string, 10> backup = settings.Prefixes;
  for (;;) {
    int16_t chosen = ChoosePrefix(ui, settings);
    if (chosen != 0 && !EditPrefix(ui, settings.Prefixes[chosen - 1], chosen)) {
      settings.Prefixes[chosen - 1] = backup[chosen - 1];
      continue;
    }
    ShowCursor(ui, false);
    WaitButtonsUp(ui);
    int16_t word = chosen, count = 0, cancelled = 0;
    for (;;) {
      std::string choices = "SAVE CANCEL EDIT QUIT";
      BarMenu(ui, choices, 24, ui.palette.MenuFore, ui.palette.MenuBack, count, kDescriptions, word,
              cancelled);
      if (word != 0) break;
      word = kQuit;  // Esc: the menu again, with QUIT highlighted
    }
    switch (word) {
      case kSave:
        WriteSettings(ui, settings, configFile);
        return;
      case kCancel:
        settings.Prefixes = backup;
        break;
      case kEdit:
        break;
      case kQuit:
        settings.Prefixes = backup;
        return;
    }
  }
}

}  // namespace korva
