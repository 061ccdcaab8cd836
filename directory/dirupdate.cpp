// The update menu carries out one action and goes back to the main menu; what
// it leaves in SelectedEntry tells the main loop whether to load the file again.
#include "directory/dirupdate.h"

#include <array>
#include <vector>

#include "directory/editentry.h"
#include "directory/rewrite.h"
#include "ui/barmenu.h"
#include "ui/beeps.h"
#include "ui/msgbox.h"
#include "ui/poplist.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

enum UpdateItem : int16_t { kAdd = 1, kEditSelected, kDelete, kCopy, kRestore, kQuitUpdate };

const std::array<std::string, 6> kUpdateItems = {
    "Add a new entry",         "Edit selected entry",           "Delete selected entry",
    "Copy entry to clipboard", "OOOPS - Restore deleted entry", "Quit - back to main menu"};

struct Update {
  Ui& ui;
  DirectoryState& dir;
  DeletedStack& deleted;
  Selection& selection;
  const std::string& directoryPath;
  int16_t selected;  // the entry selected when the menu opened
};

int16_t ShowList(Ui& ui, std::string title, std::span<const std::string> items,
                 std::string position) {
  const Palette& p = ui.palette;
  int16_t rows = static_cast<int16_t>(items.size()), shadow = 1, clockRow = 3, choice = 1;
  PopList(ui, title, rows, rows, items, p.WindowFore, p.WindowBack, p.WindowFore, p.WindowBack,
          position, shadow, choice, clockRow, 0);
  return choice;
}

void AddEntries(Update& u) {
  if (DirectoryFull(u.dir)) {
    PressAnyKeyBox(u.ui, "The directory file is full!", 4);
    return;
  }
  int16_t entry = 0;
  EditEntry(u.ui, u.dir, u.deleted, u.selection, entry);
}

void EditSelected(Update& u) {
  if (u.selected <= 0) {
    NoNumberSelected(u.ui);
    u.dir.SelectedEntry = 0;
    return;
  }
  int16_t entry = u.selected;
  EditEntry(u.ui, u.dir, u.deleted, u.selection, entry);
}

void DeleteSelected(Update& u) {
  Ui& ui = u.ui;
  if (u.selected <= 0) {
    NoNumberSelected(ui);
    return;
  }
  ShowMainScreen(ui);
  ShowSelection(ui, u.dir, u.deleted, u.selection, 0);
  BlipHigh(ui);
  WaitButtonsUp(ui);
  std::string words = "DELETE  CANCEL";
  const std::array<std::string, 2> descriptions = {"Delete the selected entry",
                                                   "Cancel and return to main menu"};
  int16_t count = 0, choice = 1, cancelled = 0;
  BarMenu(ui, words, 21, ui.palette.MenuFore, ui.palette.MenuBack, count, descriptions, choice,
          cancelled);
  if (choice != 1) {
    u.dir.SelectedEntry = 0;
    return;
  }
  int16_t recordCount = u.dir.RecordCount;
  RewriteWithoutEntry(ui, u.dir, u.deleted, u.directoryPath, recordCount);
}

void CopySelected(Update& u) {
  if (u.selected <= 0) {
    NoNumberSelected(u.ui);
    return;
  }
  PushDeleted(u.dir, u.deleted, u.selected);
  PressAnyKeyBox(u.ui, "Entry successfully saved to clipboard", 2);
  u.dir.SelectedEntry = 0;
}

// The stacked entries by name, oldest first; the one chosen is edited as a
// new entry from the work slot, and stays on the stack.
void RestoreDeleted(Update& u) {
  Ui& ui = u.ui;
  DeletedStack& stack = u.deleted;
  if (stack.DeletedCount == 0) {
    PressAnyKeyBox(ui, "There is no deleted entry to restore", 4);
    u.dir.SelectedEntry = 0;
    return;
  }
  std::vector<std::string> names;
  for (int k = 1; k <= stack.DeletedCount; ++k) {
    names.emplace_back(stack.slots[k].Name.begin(), stack.slots[k].Name.end());
  }
  ShowMainScreen(ui);
  ShowMessage(ui, "ESC or right mouse button to cancel");
  const int16_t k = ShowList(ui, "SELECT ENTRY TO RESTORE", names, "8:26");
  if (k == 0) return;
  stack.slots[0] = stack.slots[k];
  int16_t entry = -1;
  EditEntry(ui, u.dir, u.deleted, u.selection, entry);
}

}  // namespace

void PushDeleted(const DirectoryState& dir, DeletedStack& deleted, int entryNumber) {
  PushEntry(deleted, dir.Entries[entryNumber]);
}

void PushEntry(DeletedStack& deleted, const DirEntry& entry) {
  const DirEntry copy = entry;  // it may be a slot, moved below
  ++deleted.DeletedCount;
  if (deleted.DeletedCount == 11) {
    deleted.DeletedCount = 10;
    for (int k = 1; k <= 9; ++k) deleted.slots[k] = deleted.slots[k + 1];
  }
  deleted.slots[deleted.DeletedCount] = copy;
}

void StackUnsavedEntry(Ui& ui, DirectoryState& dir, DeletedStack& deleted) {
  if (!dir.Unsaved.held) return;
  PushEntry(deleted, dir.Unsaved.typed);
  dir.Unsaved = {};
  ErrorBeep(ui);
  PressAnyKeyBox(ui, "The entry typed could not be saved: it is on the list to restore", 0);
}

void OfferUnsavedEntry(Ui& ui, DirectoryState& dir, DeletedStack& deleted, Selection& selection) {
  if (!dir.Unsaved.held) return;
  const UnsavedEntry u = dir.Unsaved;
  // An edit goes on as the edit of its entry only while that entry is still as
  // it was; otherwise (another program put a file of its own in place) it is
  // offered as a new entry, so that no other entry is written over.
  const bool same = u.entry > 0 && u.entry < dir.RecordCount &&
                    EncodeEntry(dir.Entries[u.entry]) == EncodeEntry(u.before);
  int16_t entry = same ? u.entry : int16_t{0};
  if (dir.BrowseOnly || (entry == 0 && DirectoryFull(dir))) {
    StackUnsavedEntry(ui, dir, deleted);
    return;
  }
  dir.Unsaved = {};
  EditTypedEntry(ui, dir, deleted, selection, u.typed, entry);
}

void DirectoryUpdate(Ui& ui, DirectoryState& dir, DeletedStack& deleted, Selection& selection,
                     const std::string& directoryPath) {
  Update u{ui, dir, deleted, selection, directoryPath, dir.SelectedEntry};
  ShowMainScreen(ui);
  switch (ShowList(ui, "DIRECTORY UPDATE", kUpdateItems, "0")) {
    case kAdd:
      AddEntries(u);
      break;
    case kEditSelected:
      EditSelected(u);
      break;
    case kDelete:
      DeleteSelected(u);
      break;
    case kCopy:
      CopySelected(u);
      break;
    case kRestore:
      RestoreDeleted(u);
      break;
    default:  // Quit, or the list cancelled
      dir.SelectedEntry = 0;
      break;
  }
}

}  // namespace korva
