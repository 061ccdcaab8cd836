// The update menu carries out one action and goes back to the main menu; what
// it leaves in SelectedEntry tells the main loop whether to load the file again.
#include "directory/dirupdate.h"

#include <array>
#include <vector>

#include "directory/editentry.h"
#include "directory/rewrite.h"
#include "ui/barmenu.h"
#include "ui/beeps.h"
#include "ui/menutable.h"
#include "ui/msgbox.h"
#include "ui/poplist.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

struct Update {
  Ui& ui;
  DirectoryState& dir;
  DeletedStack& deleted;
  Selection& selection;
  const std::string& directoryPath;
  // Taken before any action runs, because EditEntry overwrites dir.SelectedEntry with -2 or -3 as
  // it goes.
  int16_t selected;  // the entry selected when the menu opened
};

int16_t ShowList(Ui& ui, const std::string& title, const ListItems& items,
                 const std::string& position) {
  const Palette& p = ui.palette;
  return PopList(ui, items,
                 {.title = title,
                  .fore = p.WindowFore,
                  .back = p.WindowBack,
                  .position = position,
                  .shadow = true,
                  .clockRow = 3})
      .item;
}

// The full check comes before the editor's own, whose message says that a last record was saved,
// which would be untrue here. With SizeLimit 501 the directory is full at 500 entries, as
// RecordCount includes the header.
void AddEntries(Update& u) {
  if (DirectoryFull(u.dir)) {
    PressAnyKeyBox(u.ui, "The directory file is full!", 4);
    return;
  }
  int16_t entry = 0;
  EditEntry(u.ui, u.dir, u.deleted, u.selection, entry);
}

void EditSelected(Update& u) {
  // Zero and the negative codes, such as -1 for a typed number, have no element in Entries to
  // edit.
  if (u.selected <= 0) {
    NoNumberSelected(u.ui);
    u.dir.SelectedEntry = 0;
    return;
  }
  // A local copy, since EditEntry sets its argument to 0 after a save; dir.SelectedEntry keeps the
  // entry's number, so the file is loaded again.
  int16_t entry = u.selected;
  EditEntry(u.ui, u.dir, u.deleted, u.selection, entry);
}

using UpdateAction = void (*)(Update& u);

// Back to the main menu with nothing selected.
void BackToMenu(Update& u) {
  u.dir.SelectedEntry = 0;
}

void DeleteEntry(Update& u) {
  int16_t recordCount = u.dir.RecordCount;
  RewriteWithoutEntry(u.ui, u.dir, u.deleted, u.directoryPath, recordCount);
}

constexpr auto kDeleteItems = std::to_array<BarItem<UpdateAction>>({
    {"DELETE", "Delete the selected entry", DeleteEntry},
    {"CANCEL", "Cancel and return to main menu", BackToMenu},
});

void DeleteSelected(Update& u) {
  Ui& ui = u.ui;
  if (u.selected <= 0) {
    NoNumberSelected(ui);
    return;
  }
  ShowMainScreen(ui);
  ShowSelection(ui, u.dir, u.deleted, u.selection, PrefixLetters::AsTyped);
  BlipHigh(ui);
  WaitButtonsUp(ui);
  const BarChoice choice = BarMenu(ui, {.row = 21,
                                        .fore = ui.palette.MenuFore,
                                        .back = ui.palette.MenuBack,
                                        .words = BarWords(kDeleteItems),
                                        .highlight = ItemNumber(kDeleteItems, "DELETE")});
  // Esc keeps the entry, as CANCEL does.
  const int16_t word = choice.cancelled ? ItemNumber(kDeleteItems, "CANCEL") : choice.word;
  kDeleteItems[static_cast<size_t>(word - 1)].action(u);
}

void CopySelected(Update& u) {
  if (u.selected <= 0) {
    NoNumberSelected(u.ui);
    return;
  }
  // Only the stack changes, so SelectedEntry is then zeroed and the file is not loaded again.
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
  // Row k of the list is slot k of the stack, because slot 0 is left out.
  std::vector<std::string> names;
  for (int k = 1; k <= stack.DeletedCount; ++k) {
    names.emplace_back(stack.slots[k].Name.begin(), stack.slots[k].Name.end());
  }
  ShowMainScreen(ui);
  ShowMessage(ui, "ESC or right mouse button to cancel");
  const int16_t k = ShowList(ui, "SELECT ENTRY TO RESTORE", names, "8:26");
  if (k == 0) return;
  // In restore mode the editor fills its buffer from slot 0, again after CANCEL, so the copy must
  // be made before EditEntry is called.
  stack.slots[0] = stack.slots[k];
  int16_t entry = -1;
  EditEntry(ui, u.dir, u.deleted, u.selection, entry);
}

constexpr auto kUpdateItems = std::to_array<ListItem<UpdateAction>>({
    {"Add a new entry", AddEntries},
    {"Edit selected entry", EditSelected},
    {"Delete selected entry", DeleteSelected},
    {"Copy entry to clipboard", CopySelected},
    {"OOOPS - Restore deleted entry", RestoreDeleted},
    {"Quit - back to main menu", BackToMenu},
});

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

std::vector<std::string> DirectoryUpdateItems() {
  return NamesOf(kUpdateItems);
}

void DirectoryUpdate(Ui& ui, DirectoryState& dir, DeletedStack& deleted, Selection& selection,
                     const std::string& directoryPath) {
  Update u{ui, dir, deleted, selection, directoryPath, dir.SelectedEntry};
  ShowMainScreen(ui);
  const int16_t k = ShowList(ui, "DIRECTORY UPDATE", ListOf(kUpdateItems), "0");
  if (k == 0) {  // the list cancelled
    BackToMenu(u);
  } else {
    kUpdateItems[static_cast<size_t>(k - 1)].action(u);
  }
}

}  // namespace korva
