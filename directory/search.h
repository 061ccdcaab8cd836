// Finding an entry by any part of its text, and the next one with the same text.
#pragma once

#include <cstdint>
#include <string>

#include "directory/dirfile.h"
#include "ui/ui.h"

namespace korva {

// Kept for the whole run, also across loads of directory files.
struct SearchState {
  std::string SearchText;   // the last search text; replaced only by a new search
  int16_t SearchStart = 0;  // the entry found last, 0 when none
};

// A new search asks for the text and looks from entry SearchStart + 1 (the
// caller sets SearchStart to 0 first); a repeated one goes on with the same
// text. SearchStart becomes the entry found; when none is, the user is told
// and SearchStart stays as it was.
void SearchDirectory(Ui& ui, const DirectoryState& dir, SearchState& search, bool repeatSearch);

// Asks for a search text on row 24 until Enter; returns it without blanks at
// either end.
std::string AskSearchText(Ui& ui);

// True when `text` (already in upper case) occurs in one of the entry's six
// fields, its letters a to z taken in upper case and every other byte as it is.
bool EntryContains(const DirEntry& entry, const std::string& upperText);

}  // namespace korva
