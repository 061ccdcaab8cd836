/*
 * Shows the directory files found under a path and lets the user pick one, or type a name, change
 * the path, go back or quit. The file list comes first; when nothing is picked from it, a menu
 * runs an action from a table, again and again, until one returns how the choice ended. The
 * results travel in the caller's DirPath and DirName, which the steps change in place. DirPath is
 * put straight in front of a name or pattern, so it has to be empty or end in a separator or
 * colon. A picked file is only named here, while a newly created one is left open in the directory
 * state.
 */
#include "directory/choosedir.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.h"
#include "platform/files.h"
#include "ui/beeps.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/filelist.h"
#include "ui/menutable.h"
#include "ui/poplist.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

// Counting from 1 makes the result both the length of the path part and the index where the name
// starts: "C:\DIR\PHONE" gives 7. A separator in first place gives 1, so 0 can only mean none.
int LastBackslash(const std::string& text) {
  size_t p = text.find_last_of("\\/");
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

// For example, "c:\work\phone1.dir" loses ".dir", then splits after its first 8 characters into
// path "C:\WORK\" and name "PHONE1".
bool SplitFileName(std::string& text, std::string& path) {
  bool cut = false;
  if (size_t dot = text.find('.'); dot != std::string::npos) {
    text.erase(dot);
    cut = true;
  }
  int p = LastBackslash(text);
  // The colon counts only when there is no separator: "a:phone" gives path "A:" and name "PHONE".
  if (p == 0) {
    size_t colon = text.find(':');
    p = colon == std::string::npos ? 0 : static_cast<int>(colon) + 1;
  }
  if (p > 0) {
    path = UpperCase(text.substr(0, p));
    text.erase(0, p);
    cut = true;
  }
  text = UpperCase(Trimmed(text));
  return cut;
}

namespace {

constexpr int kNameWidth = 8;

void PrintAt(Ui& ui, int row, int col, const std::string& text) {
  Locate(ui, row, col);
  Print(ui, text);
}

// "New file?"; a cancel asks again.
NameEntered AskNewFile(Ui& ui) {
  const std::array<std::string, 2> items = {"Yes - Create a new directory file",
                                            "No...return to previous menu"};
  int16_t choice = 0;
  while (choice == 0) {
    // The bar starts on the second item, so ENTER alone creates nothing.
    choice = PopList(ui, items,
                     {.title = "New file?",
                      .fore = 0,
                      .back = ui.palette.DirFore,
                      .position = "8:26",
                      .shadow = true,
                      .selected = 2})
                 .item;
  }
  return choice == 1 ? NameEntered::Create : NameEntered::DontCreate;
}

// The list goes at row 8, column 38, or further left when a long path would
// push it off the screen.
std::string FileListPosition(const std::string& pattern) {
  // On an 80-column screen a pattern of up to 41 characters keeps column 38, and one of 50 moves
  // the list to column 29. The column never goes below 2.
  const int widest = static_cast<int>(pattern.size());
  return "8:" + std::to_string(std::clamp(kScreenCols - 1 - widest, 2, 38));
}

}  // namespace

// CreateDirectoryFile closes the file open in `dir` before it makes the new one, so after a
// failure no directory file is open.
int CreateDirectoryScreen(Ui& ui, DirectoryState& dir, const std::string& pathAndName) {
  ShowMainScreen(ui);
  ShowMessage(ui, "Creating a new file: " + pathAndName + ".DIR");
  WaitOrEscape(ui, 2);
  return CreateDirectoryFile(ui, dir, pathAndName);
}

NameEntered EnterDirectoryName(Ui& ui, std::string& DirName, std::string& DirPath) {
  const Palette& p = ui.palette;
  ShowMainScreen(ui);
  ShowMessage(ui, "Enter directory; may include path, I.E., 'C:\\PHONE1'");
  BlipLow(ui);
  MakeWindow(ui, {.interior = {14, 13, 16, 70},
                  .style = FrameStyle::Double,
                  .fore = p.WindowFore,
                  .back = p.WindowBack});
  SetColour(ui, p.WindowFore, p.WindowBack);
  // The label is 14 characters long, so the path starts at column 28; the 21 of the label below
  // put the name at column 35. The edit and the redraw rely on these columns.
  PrintAt(ui, 14, 14, "Present path: " + DirPath);
  PrintAt(ui, 16, 14, "Directory file name: ");
  EditUntilEnter(ui, DirName, 16, 35, 69);
  DirName = Trimmed(DirName);
  // A typed path replaces DirPath whatever the outcome: "D:\" alone sets the path, leaves the name
  // empty and ends as Nothing.
  if (SplitFileName(DirName, DirPath)) {
    // Both widths reach column 70, the last inside the window, so no rest of a longer old text
    // stays visible.
    ClearField(ui, 14, 28, 43);
    ClearField(ui, 16, 35, 36);
    PrintAt(ui, 16, 35, DirName);
    PrintAt(ui, 14, 28, DirPath);
    WaitOrEscape(ui, 2);
  }
  if (DirName.empty()) return NameEntered::Nothing;
  // Cut before the file is looked for, so the name tested is the one created: "PHONEBOOK1" becomes
  // "PHONEBOO".
  DirName = DirName.substr(0, kNameWidth);
  // Tested ahead of the name check, so a file already there is accepted whatever its name looks
  // like.
  if (FileExists(ui.os, DirPath + DirName + ".DIR")) return NameEntered::Exists;
  // A file is created only under a name the file list shows later.
  if (!IsShortName(DirName + ".DIR")) {
    ErrorBeep(ui);
    ShowMessage(ui, "Not a valid directory file name (no blanks): " + DirName);
    WaitOrEscape(ui, 3);
    return NameEntered::DontCreate;
  }
  return AskNewFile(ui);
}

void EditDirectoryPath(Ui& ui, std::string& DirPath) {
  const Palette& p = ui.palette;
  ShowMainScreen(ui);
  ShowMessage(ui, "Edit path shown or press ENTER to accept.. Press ESC to clear");
  MakeWindow(ui, {.interior = {14, 13, 14, 70},
                  .style = FrameStyle::Double,
                  .fore = p.WindowFore,
                  .back = p.WindowBack});
  SetColour(ui, p.WindowFore, p.WindowBack);
  PrintAt(ui, 14, 14, "Present path: " + DirPath);
  SetColour(ui, p.InputFore, p.InputBack);
  std::string path = DirPath;
  EditUntilEnter(ui, path, 14, 28, 69);
  path = UpperCase(Trimmed(path));
  if (!path.empty()) {
    if (path.size() == 1) path += ':';
    // ChooseDirectory appends "*.DIR" directly; without the separator "C:\WORK" would list files
    // beginning with WORK in the root. An empty path stays empty and gets none.
    if (path.back() != '\\' && path.back() != '/') path += '/';
  }
  DirPath = path;
}

namespace {

// What the other options work on, lent by the caller.
struct OtherOptions {
  Ui& ui;
  DirectoryState& dir;
  std::string& DirPath;
  std::string& DirName;
};

// What an option does: how the choice ends, or nothing for the menu again.
using OptionAction = std::optional<ChoiceEnd> (*)(OtherOptions& o);

std::optional<ChoiceEnd> NewDirectoryName(OtherOptions& o) {
  const NameEntered entered = EnterDirectoryName(o.ui, o.DirName, o.DirPath);
  // Only this outcome brings the menu back; a name that exists, or none at all, ends the choice as
  // Done.
  if (entered == NameEntered::DontCreate) return std::nullopt;
  // A file that could not be made is reported when it is opened next.
  if (entered == NameEntered::Create) CreateDirectoryScreen(o.ui, o.dir, o.DirPath + o.DirName);
  return ChoiceEnd::Done;
}

std::optional<ChoiceEnd> NewDirectoryPath(OtherOptions& o) {
  EditDirectoryPath(o.ui, o.DirPath);
  return ChoiceEnd::Done;
}

std::optional<ChoiceEnd> BackToPreviousMenu(OtherOptions&) {
  return ChoiceEnd::BackToPrevious;
}

std::optional<ChoiceEnd> QuitToDos(OtherOptions&) {
  return ChoiceEnd::Quit;
}

// Text and action share a row, so rows can be reordered freely. The "Return to previous menu" text
// is also looked up by OtherOptionsMenu and must match there.
constexpr auto kOtherOptions = std::to_array<ListItem<OptionAction>>({
    {"Enter a new directory name", NewDirectoryName},
    {"Specify drive/path for directory files", NewDirectoryPath},
    {"Return to previous menu", BackToPreviousMenu},
    {"Quit ... return to DOS", QuitToDos},
});

}  // namespace

ChoiceEnd OtherOptionsMenu(Ui& ui, DirectoryState& dir, std::string& DirPath,
                           std::string& DirName) {
  OtherOptions o{ui, dir, DirPath, DirName};
  const Palette& p = ui.palette;
  // Kept across rounds: once Esc has moved the bar, it also starts there after an action that
  // returns to the menu.
  int16_t startRow = 1;
  for (;;) {
    ShowMainScreen(ui);
    ShowMessage(ui, "Highlight your selection & press ENTER or click on selection with mouse");
    BlipHigh(ui);
    const int16_t choice = PopList(ui, ListOf(kOtherOptions),
                                   {.title = " SELECT ",
                                    .fore = p.WindowFore,
                                    .back = p.WindowBack,
                                    .shadow = true,
                                    .selected = startRow,
                                    .clockRow = 3})
                               .item;
    if (choice == 0) {  // Esc: the menu again on "Return to previous menu"
      startRow = ItemNumber(kOtherOptions, "Return to previous menu");
      continue;
    }
    // Choices count from 1 and the table from 0. An empty result goes round the loop again.
    if (const auto end = kOtherOptions[static_cast<size_t>(choice - 1)].action(o)) return *end;
  }
}

ChoiceEnd ChooseDirectory(Ui& ui, DirectoryState& dir, std::string& DirPath, std::string& DirName) {
  const Palette& p = ui.palette;
  ShowMainScreen(ui);
  MakeWindow(ui, {.interior = {10, 16, 10, 31},
                  .fore = p.WindowFore,
                  .back = p.WindowBack,
                  .title = "OTHER OPTIONS"});
  SetColour(ui, p.WindowFore, p.WindowBack);
  PrintAt(ui, 10, 20, "[ESC]");
  ShowMessage(ui, "Select a Directory..Press ESC for other options");
  BlipHigh(ui);
  // Cleared first, so that the test after the list sees an error from this listing and not one
  // left from earlier.
  ui.trap.ErrCode = 0;
  const std::string pattern = DirPath + "*" + ".DIR";
  const FileChoice files = PopDir(ui, {.pattern = pattern,
                                       .fore = p.WindowFore,
                                       .back = p.WindowBack,
                                       .position = FileListPosition(pattern),
                                       .shadow = true,
                                       .clockRow = 3});
  // Has to come before the count is looked at, or a drive that is not ready could be reported as
  // having no files.
  if (ui.trap.ErrCode == err::DiskNotReady) return ChoiceEnd::DriveNotReady;
  if (files.found == 0) {
    ErrorBeep(ui);
    ShowMessage(ui, "No directory files found or bad path");
    WaitOrEscape(ui, 4);
  }
  // DirName changes only on a real pick. Esc, or an empty list after its message, goes on to the
  // other options.
  if (!files.chosen.empty() && files.found > 0) {
    DirName = files.chosen;
    return ChoiceEnd::Done;
  }
  return OtherOptionsMenu(ui, dir, DirPath, DirName);
}

}  // namespace korva
