#include "modem/editprefixes.h"

#include <array>

#include "setup/config.h"
#include "ui/barmenu.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/menutable.h"
#include "ui/poplist.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

// The field is 22 columns wide (30 to 51) and starts right after the letter in column 27, its
// colon in 28 and a blank.
constexpr int kFirstCol = 30, kLastCol = 51;
constexpr const char* kLetters = "ABCDEFGHIJ";

// k counts from 1: 1 puts "A:" on row 11 and 10 puts "J:" on row 20, the first and last rows of
// the window.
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
  MakeWindow(ui, {.interior = {11, 27, 20, 28},
                  .style = FrameStyle::DoubleHorizontal,
                  .fore = p.WindowFore,
                  .back = p.WindowBack});
  SetColour(ui, p.WindowFore, p.TitleBack);
  ShowCursor(ui, false);
  for (int k = 1; k <= 10; ++k) PrintLetter(ui, k);
  // The list is as wide as the field a prefix is edited in; a longer prefix
  // shows its beginning there.
  std::array<std::string, 10> shown;
  for (size_t k = 0; k < shown.size(); ++k) {
    shown[k] = settings.Prefixes[k].substr(0, kLastCol - kFirstCol + 1);
  }
  return PopList(ui, shown,
                 {.title = "       PREFIXES       ",
                  .fore = p.WindowFore,
                  .back = p.WindowBack,
                  .position = "8:30",
                  .clockRow = 3})
      .item;
}

// Edits prefix k; false when Esc gave up the edit.
bool EditPrefix(Ui& ui, std::string& prefix, int k) {
  ShowMessage(ui, "EDIT SELECTED PREFIX - ESC CANCELS EDITING");
  SetColour(ui, ui.palette.InputFore, ui.palette.InputBack);
  PrintLetter(ui, k);
  Locate(ui, 10 + k, kFirstCol);
  KeyCode lastKey = 0;
  // Other keys that end EditLine just start it again. After Esc the caller must restore the
  // prefix, since it is edited in place.
  do {
    EditLine(ui, prefix, kFirstCol, kLastCol, lastKey);
  } while (lastKey != key::Enter && lastKey != key::Esc);
  return lastKey == key::Enter;
}

// The prefixes being edited, and what they were before.
struct PrefixEdit {
  Ui& ui;
  Settings& settings;
  const std::string& configFile;
  const std::array<std::string, 10> backup;
};

// What a word of the menu after an edit does; true when the editing ends.
using PrefixAction = bool (*)(PrefixEdit& e);

bool SavePrefixes(PrefixEdit& e) {
  WriteSettings(e.ui, e.settings, e.configFile);
  return true;
}

bool CancelEdits(PrefixEdit& e) {
  e.settings.Prefixes = e.backup;
  return false;
}

bool EditMore(PrefixEdit&) {
  return false;
}

bool QuitPrefixes(PrefixEdit& e) {
  e.settings.Prefixes = e.backup;
  return true;
}

constexpr auto kPrefixItems = std::to_array<BarItem<PrefixAction>>({
    {"SAVE", "Make this entry permanent", SavePrefixes, 1},
    {"CANCEL", "Restore the original entry and continue editing", CancelEdits, 1},
    {"EDIT", "Continue editing", EditMore, 1},
    {"QUIT", "Return to main menu", QuitPrefixes, 1},
});

// The menu after an edit, opening on the word numbered as the prefix just
// edited (SAVE for 0 and past the last word); Esc brings it back on QUIT.
int16_t ChooseAfterEdit(Ui& ui, int16_t highlight) {
  for (;;) {
    const BarChoice choice = BarMenu(ui, {.row = 24,
                                          .fore = ui.palette.MenuFore,
                                          .back = ui.palette.MenuBack,
                                          .words = BarWords(kPrefixItems),
                                          .highlight = highlight});
    if (!choice.cancelled) return choice.word;
    highlight = ItemNumber(kPrefixItems, "QUIT");
  }
}

}  // namespace

void EditPrefixes(Ui& ui, Settings& settings, const std::string& configFile) {
  PrefixEdit e{ui, settings, configFile, settings.Prefixes};
  for (;;) {
    int16_t chosen = ChoosePrefix(ui, settings);
    if (chosen != 0 && !EditPrefix(ui, settings.Prefixes[chosen - 1], chosen)) {
      settings.Prefixes[chosen - 1] = e.backup[chosen - 1];
      continue;
    }
    ShowCursor(ui, false);
    WaitButtonsUp(ui);
    const int16_t word = ChooseAfterEdit(ui, chosen);
    if (kPrefixItems[static_cast<size_t>(word - 1)].action(e)) return;
  }
}

}  // namespace korva
