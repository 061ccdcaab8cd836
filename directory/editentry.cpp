// The editor works on its own buffer; nothing reaches Entries or the file
// until the user chooses SAVE. Its bar-menu selection lives for one call, so
// the word chosen last is the one highlighted next.
#include "directory/editentry.h"

#include <array>

#include "directory/loaddir.h"
#include "directory/rewrite.h"
#include "platform/errors.h"
#include "ui/barmenu.h"
#include "ui/console.h"
#include "ui/editline.h"
#include "ui/menutable.h"
#include "ui/msgbox.h"
#include "ui/title.h"
#include "ui/windows.h"

namespace korva {

namespace {

enum class Mode { New, Restore, Edit };
// Where the editor goes after its menu.
enum class Next { NextEntry, Screen, Done, Menu };

constexpr int kFields = 6;
constexpr int kFieldLeft = 47, kFieldRight = 78;
constexpr int kMenuRow = 7;
constexpr int kPrefixWidth = 23;  // what fits the prefix window after "A: "

struct Editor {
  Ui& ui;
  DirectoryState& dir;
  const DeletedStack& deleted;
  Selection& selection;
  Mode mode;
  int16_t entry;  // the entry edited, in edit mode
  DirEntry buffer{};
  int16_t menuChoice = 0;
  bool typedBefore = false;  // the buffer holds what was typed before: not loaded afresh
};

// Field n (1 to 6) of an entry, in the order the editor visits them.
Field& FieldOf(DirEntry& e, int n) {
  Field* fields[kFields] = {&e.Name, &e.Addr1, &e.Addr2, &e.Addr3, &e.Phone, &e.Note};
  return *fields[n - 1];
}

int FieldRow(int n) {
  return 11 + n;
}

void LoadBuffer(Editor& ed) {
  switch (ed.mode) {
    case Mode::Restore:
      ed.buffer = ed.deleted.slots[0];
      break;
    case Mode::New:
      ed.buffer = BlankEntry();
      break;
    case Mode::Edit:
      ed.buffer = ed.dir.Entries[ed.entry];
      break;
  }
}

// The checks of a full directory; true when they end the editor.
bool FullCheckEnds(Editor& ed) {
  if (!DirectoryFull(ed.dir) || ed.mode == Mode::Edit) return false;
  PressAnyKeyBox(ed.ui,
                 ed.mode == Mode::Restore ? "Can't restore - the directory file is full!"
                                          : "Last record saved but the directory file is now full!",
                 4);
  return true;
}

void PrintField(Ui& ui, int n, const Field& field) {
  SetColour(ui, ui.palette.DataFore, ui.palette.WindowBack);
  Locate(ui, FieldRow(n), kFieldLeft);
  Print(ui, FieldBytes(field));
}

void ShowHelp(Ui& ui) {
  const Palette& p = ui.palette;
  MakeWindow(ui, {.interior = {22, 25, 23, 57}, .fore = p.WindowFore, .back = p.WindowBack});
  SetColour(ui, p.WindowFore, p.WindowBack);
  Locate(ui, 22, 26);
  Print(ui, "ENTER OR EDIT ENTRY - PRESS ESC");
  Locate(ui, 23, 26);
  Print(ui, "OR RIGHT MOUSE BUTTON WHEN DONE");
}

// Which letter stands for which prefix, as a reminder while a number is typed.
void ShowPrefixes(Ui& ui) {
  const Palette& p = ui.palette;
  MakeWindow(ui, {.interior = {9, 4, 18, 29},
                  .style = FrameStyle::DoubleHorizontal,
                  .fore = p.WindowFore,
                  .back = p.WindowBack,
                  .title = "       PREFIXES       "});
  SetColour(ui, p.WindowFore, p.WindowBack);
  for (int n = 1; n <= 10; ++n) {
    Locate(ui, 8 + n, 4);
    Print(ui, std::string(1, static_cast<char>('A' + n - 1)) + ": " +
                  ui.settings.Prefixes[n - 1].substr(0, kPrefixWidth));
  }
}

void ShowEditorScreen(Editor& ed) {
  Ui& ui = ed.ui;
  ShowMainScreen(ui);
  if (ed.mode == Mode::Restore) ed.dir.SelectedEntry = kSelectedRestoredEntry;
  if (ed.mode == Mode::New) ed.dir.SelectedEntry = kSelectedNewEntry;
  ShowSelection(ui, ed.dir, ed.deleted, ed.selection, PrefixLetters::AsTyped);
  // The panel shows the buffer, which after EDIT holds what was typed so far.
  for (int n = 1; n <= kFields; ++n) PrintField(ui, n, FieldOf(ed.buffer, n));
  ShowHelp(ui);
  ShowPrefixes(ui);
  if (ed.dir.ChangedBehind) {
    ShowMessage(ui, kChangedBehindMessage);
    ed.dir.ChangedBehind = false;
  }
}

// Edits the fields in turn, round and round, until Esc.
void FieldLoop(Editor& ed) {
  Ui& ui = ed.ui;
  for (int n = 1;; n = n % kFields + 1) {
    Field& field = FieldOf(ed.buffer, n);
    Locate(ui, FieldRow(n), kFieldLeft);
    SetColour(ui, ui.palette.InputFore, ui.palette.InputBack);
    KeyCode k = 0;
    do {
      std::string text = FieldText(field);
      EditLine(ui, text, kFieldLeft, kFieldRight, k);
      SetField(field, text);
    } while (k != key::Enter && k != key::Tab && k != key::Esc);
    if (k == key::Esc) return;
    PrintField(ui, n, field);
  }
}

// Writes entry `entry` to its record. An entry added after one whose write
// failed would leave a gap of no record in the file, so it is not written either.
bool WriteEntry(Ui& ui, DirectoryState& dir, int entry) {
  int64_t length = 0;
  int e = dir.file.Length(length);
  if (e == 0 && length < int64_t{entry} * kRecordSize) e = err::BadRecordNumber;
  if (e != 0) {
    Trap(ui, e);
    return false;
  }
  return WriteRecord(ui, dir, entry + 1);
}

// Stores the entry; false when another program has changed the file: nothing
// is stored then, and the entry is held to be offered again once the file has
// been read anew.
bool StoreEntry(Editor& ed) {
  DirectoryState& dir = ed.dir;
  if (!FileUnchanged(ed.ui, dir)) {
    const bool edit = ed.mode == Mode::Edit;
    dir.Unsaved = {.held = true,
                   .entry = edit ? ed.entry : int16_t{0},
                   .typed = ed.buffer,
                   .before = edit ? dir.Entries[ed.entry] : BlankEntry()};
    return false;
  }
  int16_t target = ed.entry;
  if (ed.mode != Mode::Edit) target = dir.RecordCount++;
  // The room past the entries in use is not kept as elements.
  if (static_cast<size_t>(target) >= dir.Entries.size()) dir.Entries.resize(target + 1);
  dir.Entries[target] = ed.buffer;
  RebuildIndex(dir);
  dir.RecordBuffer = EncodeEntry(ed.buffer);
  ed.ui.trap.ErrCode = 0;
  // The entry stays in memory either way, until the file is next loaded.
  if (!WriteEntry(ed.ui, dir, target)) WriteFailureBox(ed.ui, false);
  return true;
}

// What a word of the editor's menu does; `entryNumber` is the caller's.
using EditorAction = Next (*)(Editor& ed, int16_t& entryNumber);

Next SaveEntry(Editor& ed, int16_t& entryNumber) {
  if (ed.buffer.Name[0] == ' ') return Next::Menu;  // no name: nothing to save
  // Not stored: the editor ends with SelectedEntry set, and the file is read again.
  if (!StoreEntry(ed)) {
    entryNumber = 0;
    return Next::Done;
  }
  if (ed.mode == Mode::New) return Next::NextEntry;
  entryNumber = 0;
  return Next::Done;
}

Next CancelEntry(Editor&, int16_t&) {
  return Next::NextEntry;
}

Next EditAgain(Editor&, int16_t&) {
  return Next::Screen;
}

Next QuitEditor(Editor& ed, int16_t&) {
  ed.dir.SelectedEntry = 0;
  return Next::Done;
}

constexpr auto kEditorItems = std::to_array<BarItem<EditorAction>>({
    {"SAVE", "Make this entry permanent", SaveEntry, 1},
    {"CANCEL", "Restore the original entry and continue editing", CancelEntry, 1},
    {"EDIT", "Continue editing", EditAgain, 1},
    {"QUIT", "Return to main menu", QuitEditor, 1},
});

Next RunMenu(Editor& ed, int16_t& entryNumber) {
  Ui& ui = ed.ui;
  for (;;) {
    ShowCursor(ui, false);
    const BarChoice choice = BarMenu(ui, {.row = kMenuRow,
                                          .fore = ui.palette.MenuFore,
                                          .back = ui.palette.MenuBack,
                                          .words = BarWords(kEditorItems),
                                          .highlight = ed.menuChoice});
    if (choice.cancelled) {  // Esc: the menu again, QUIT highlighted
      ed.menuChoice = ItemNumber(kEditorItems, "QUIT");
      continue;
    }
    ed.menuChoice = choice.word;
    const Next next = kEditorItems[static_cast<size_t>(choice.word - 1)].action(ed, entryNumber);
    if (next != Next::Menu) return next;
  }
}

void RunEditor(Editor& ed, int16_t& entryNumber) {
  Next next = Next::NextEntry;
  while (next != Next::Done) {
    if (next == Next::NextEntry) {
      if (FullCheckEnds(ed)) return;
      if (!ed.typedBefore) LoadBuffer(ed);
      ed.typedBefore = false;
    }
    ShowEditorScreen(ed);
    FieldLoop(ed);
    next = RunMenu(ed, entryNumber);
  }
}

}  // namespace

void EditEntry(Ui& ui, DirectoryState& dir, const DeletedStack& deleted, Selection& selection,
               int16_t& entryNumber) {
  const Mode mode = entryNumber > 0 ? Mode::Edit : entryNumber == 0 ? Mode::New : Mode::Restore;
  Editor ed{ui, dir, deleted, selection, mode, entryNumber};
  RunEditor(ed, entryNumber);
}

void EditTypedEntry(Ui& ui, DirectoryState& dir, const DeletedStack& deleted, Selection& selection,
                    const DirEntry& typed, int16_t& entryNumber) {
  const Mode mode = entryNumber > 0 ? Mode::Edit : Mode::New;
  Editor ed{ui, dir, deleted, selection, mode, entryNumber, typed};
  ed.typedBefore = true;
  RunEditor(ed, entryNumber);
}

}  // namespace korva
