// The search looks at the entries in file order, each field as its full 32
// bytes, trailing blanks included.
#include "directory/search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/text.h"
#include "platform/upper.h"
#include "ui/beeps.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

constexpr int kPromptRow = 24;
constexpr int kFieldLeft = 37, kFieldRight = 58;

constexpr int kFields = 6;

// The six fields in the order the search looks at them, one after the other,
// with the letters a to z in upper case.
using FoldedFields = std::array<char, kFields * kFieldSize>;

void Fold(const DirEntry& e, FoldedFields& out) {
  const Field* fields[kFields] = {&e.Name, &e.Note, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone};
  for (int f = 0; f < kFields; ++f) {
    for (int i = 0; i < kFieldSize; ++i) {
      out[f * kFieldSize + i] = UpperChar((*fields[f])[i]);
    }
  }
}

// True when `text` lies wholly inside the 32 bytes at `field`.
bool FieldContains(const char* field, const std::string& text) {
  const size_t n = text.size();
  const char* p = field;
  const char* lastStart = field + kFieldSize - n;
  while (p <= lastStart) {
    p = static_cast<const char*>(std::memchr(p, text[0], static_cast<size_t>(lastStart - p) + 1));
    if (p == nullptr) return false;
    if (std::memcmp(p + 1, text.data() + 1, n - 1) == 0) return true;
    ++p;
  }
  return false;
}

void ShowNotFound(Ui& ui, const std::string& text) {
  BlipHigh(ui);
  MakeWindow(ui, {.interior = {kPromptRow, 2, kPromptRow, 79},
                  .style = FrameStyle::None,
                  .fore = ui.palette.WindowFore,
                  .back = ui.palette.AlertBack,
                  .explode = true});
  ShowMessage(ui, "\"" + text + "\" NOT FOUND");
  WaitOrEscape(ui, 4);
}

}  // namespace

bool EntryContains(const DirEntry& e, const std::string& upperText) {
  if (upperText.empty()) return true;
  if (upperText.size() > kFieldSize) return false;
  FoldedFields folded;
  Fold(e, folded);
  for (int f = 0; f < kFields; ++f) {
    if (FieldContains(folded.data() + f * kFieldSize, upperText)) return true;
  }
  return false;
}

std::string AskSearchText(Ui& ui) {
  const Palette& p = ui.palette;
  MakeWindow(ui, {.interior = {kPromptRow, 2, kPromptRow, 79},
                  .fore = p.WindowFore,
                  .back = p.PromptBack,
                  .title = "     E N T E R   S E A R C H   S T R I N G     "});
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
