// The search looks at the entries in file order, each field as its full 32
// bytes, trailing blanks included.
#include "directory/search.h"

#include <algorithm>
#include <array>

#include "ui/beeps.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/makewind.h"
#include "ui/text.h"
#include "ui/wait.h"

namespace korva {

namespace {

constexpr int kPromptRow = 24;
constexpr int kFieldLeft = 37, kFieldRight = 58;

char UpperByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool FieldContains(const Field& field, const std::string& upperText) {
  std::array<char, kFieldSize> upper;
  std::transform(field.begin(), field.end(), upper.begin(), UpperByte);
  return std::search(upper.begin(), upper.end(), upperText.begin(), upperText.end()) != upper.end();
}

void ShowNotFound(Ui& ui, const std::string& text) {
  BlipHigh(ui);
  MakeWindow(ui, kPromptRow, 2, kPromptRow, 79, 0, ui.palette.WindowFore, ui.palette.AlertBack, 1,
             0, "");
  ShowMessage(ui, "\"" + text + "\" NOT FOUND");
  WaitOrEscape(ui, 4);
}

}  // namespace

bool EntryContains(const DirEntry& e, const std::string& upperText) {
  if (upperText.size() > kFieldSize) return false;
  for (const Field* f : {&e.Name, &e.Note, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone}) {
    if (FieldContains(*f, upperText)) return true;
  }
  return false;
}

std::string AskSearchText(Ui& ui) {
  const Palette& p = ui.palette;
  MakeWindow(ui, kPromptRow, 2, kPromptRow, 79, 1, p.WindowFore, p.PromptBack, 0, 0,
             "     E N T E R   S E A R C H   S T R I N G     ");
  Locate(ui, kPromptRow, 24);
  ShowCursor(ui, true);
  SetColour(ui, p.WindowFore, p.PromptBack);
  Print(ui, "Search for: ");
  SetColour(ui, p.InputFore, p.InputBack);
  Locate(ui, kPromptRow, kFieldLeft);
  std::string text;
  KeyCode k = 0;
  // Esc does not leave the prompt: only Enter ends it, with what was typed.
  do {
    EditLine(ui, text, kFieldLeft, kFieldRight, k);
  } while (k != key::Enter);
  return Trimmed(text);
}

void SearchDirectory(Ui& ui, const DirectoryState& dir, SearchState& search, bool repeatSearch) {
  if (dir.RecordCount < 1) return;
  if (!repeatSearch) {
    search.SearchText.clear();
    search.SearchText = AskSearchText(ui);
  }
  if (search.SearchText.empty()) return;
  const std::string upperText = UpperCase(search.SearchText);
  const int last = std::min<int>(dir.RecordCount - 1, static_cast<int>(dir.Entries.size()) - 1);
  for (int i = std::max<int>(search.SearchStart, 0) + 1; i <= last; ++i) {
    if (EntryContains(dir.Entries[i], upperText)) {
      search.SearchStart = static_cast<int16_t>(i);
      return;
    }
  }
  ShowNotFound(ui, search.SearchText);
}

}  // namespace korva
