// The update menu, the entry editor and the stack of deleted entries, on the
// fake platform with the directory file in a scratch directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "directory/dirupdate.h"
#include "directory/editentry.h"
#include "directory/loaddir.h"
#include "platform/errors.h"
#include "tests/program_fixture.h"
#include "tests/ui_fixture.h"

namespace korva {
namespace {

using testing::DirectoryWith;
using testing::TempDir;

// Runs the update menu against a real file in a scratch directory. The chained helpers only queue
// input in the fake platform; Run then plays it until DirectoryUpdate returns. The directory, the
// stack and the selection live in the fixture, so a test can call Run several times and carry
// their state over.
struct Update : testing::UiTest {
  using Where = testing::FakePlatform::Where;

  TempDir tmp;
  DirectoryState dir;
  DeletedStack deleted;
  Selection selection;

  std::vector<std::string> boxRows;  // row 13 at every pause and wait

  Update() {
    os.workDir = tmp.path();
    // Messages are gone by the time Run returns, so the row is sampled while the program pauses or
    // waits.
    os.onSleep = os.onWait = [this] { boxRows.push_back(os.Row(13)); };
  }

  // True when a timed message showed `text` since the last call.
  bool Showed(const std::string& text) {
    bool found = false;
    for (const std::string& row : boxRows) found |= row.find(text) != std::string::npos;
    // Clearing here keeps a message of one Run from satisfying a check made after the next.
    boxRows.clear();
    return found;
  }

  // Puts a fresh file in place and loads it, replacing what an earlier call loaded. It returns
  // void because ASSERT_EQ needs that, so it cannot be chained like the helpers below.
  void Load(const std::string& bytes, int16_t sizeLimit = 501) {
    tmp.Write("PHONE.DIR", bytes);
    dir.SizeLimit = sizeLimit;
    ASSERT_EQ(OpenDirectoryFile(ui, dir, "PHONE.DIR"), 0);
    ReserveDirectory(dir);
    LoadDirectory(ui, dir);
  }
  void Run() { DirectoryUpdate(ui, dir, deleted, selection, "PHONE"); }

  // The script, chained with the helpers below.
  Update& Key(KeyCode k) {
    os.Key(k);
    return *this;
  }
  Update& Type(const std::string& text) {
    os.Type(text);
    return *this;
  }
  Update& Then(std::function<void()> check) {
    os.Then(std::move(check));
    return *this;
  }

  // Scripts the choice of an item of the update menu.
  Update& Choose(const std::string& item, Where where = Where::current()) {
    testing::ChooseFromList(os, DirectoryUpdateItems(), item, where);
    return *this;
  }
  // Types the fields from Name on, each ended with Enter, then Esc for the menu.
  Update& Fields(std::initializer_list<std::string> texts) {
    // Fewer than six texts leave the remaining fields as they were. After six, the last Enter has
    // gone from Note back to Name, and Esc works from there too.
    for (const std::string& t : texts) os.Type(t).Key(key::Enter);
    os.Key(key::Esc);
    return *this;
  }
  // Chooses a word of the editor's menu, SAVE CANCEL EDIT QUIT.
  Update& Word(const std::string& word, Where where = Where::current()) {
    testing::ChooseOnBar(os, 7, word, where);
    return *this;
  }

  // Decodes the entries from the file itself, not from memory, so a test can tell what was really
  // written. Element 0 of the result is entry 1.
  std::vector<DirEntry> OnDisk() const {
    const std::string bytes = tmp.Read("PHONE.DIR");
    std::vector<DirEntry> entries;
    // The first record is no entry and is skipped. A file of three records gives two entries, an
    // empty file none, and an incomplete record at the end is left out.
    for (size_t at = kRecordSize; at + kRecordSize <= bytes.size(); at += kRecordSize) {
      Record r;
      std::copy_n(bytes.begin() + static_cast<long>(at), kRecordSize, r.begin());
      entries.push_back(DecodeEntry(r));
    }
    return entries;
  }
  std::vector<std::string> NamesOnDisk() const {
    std::vector<std::string> names;
    for (const DirEntry& e : OnDisk()) names.push_back(FieldText(e.Name));
    return names;
  }
  // Names from memory in display order, sorted without regard to case, where NamesOnDisk keeps
  // file order.
  std::vector<std::string> ListNames() const { return testing::Texts(DisplayNames(dir)); }
};

// Returns the file bytes with the reserved value of one entry set, low byte first; entries count
// from 1.
std::string WithReserved(std::string bytes, int entry, int16_t reserved) {
  // Entry n is record n, and the value fills its last two bytes. For entry 2 that is two bytes
  // before the end of the third record, at 3 * kRecordSize - 2.
  const size_t at = static_cast<size_t>(entry + 1) * kRecordSize - 2;
  bytes[at] = static_cast<char>(reserved & 0xFF);
  bytes[at + 1] = static_cast<char>((reserved >> 8) & 0xFF);
  return bytes;
}

TEST_F(Update, AddingWritesEachSavedEntryAtTheEndAndOpensTheNext) {
  Load(DirectoryWith({"smith", "Adams"}));
  std::string editorTop, prefixA;
  settings.Prefixes[0] = "9,";
  Choose("Add a new entry")
      .Then([&] {
        editorTop = os.Text(22, 26, 31);
        prefixA = os.Text(9, 4, 5);
      })
      .Fields({"jones", "1 High St", "", "", "A555-0199", "new"})
      .Word("SAVE")  // the next blank entry
      .Fields({"Baker"})
      .Word("SAVE")
      .Key(key::Esc)  // Name of the third: straight to the menu
      .Word("QUIT");
  Run();
  EXPECT_EQ(editorTop, "ENTER OR EDIT ENTRY - PRESS ESC");
  EXPECT_EQ(prefixA, "A: 9,");
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"smith", "Adams", "jones", "Baker"}));
  const DirEntry jones = OnDisk()[2];
  EXPECT_EQ(FieldText(jones.Addr1), "1 High St");
  // The prefix letter is stored as typed; the "9," set for A does not replace it in the file.
  EXPECT_EQ(FieldText(jones.Phone), "A555-0199");
  EXPECT_EQ(FieldText(jones.Note), "new");
  EXPECT_EQ(jones.Reserved, 0);
  // Four entries and one more, as RecordCount runs one ahead of the last entry number.
  EXPECT_EQ(dir.RecordCount, 5);
  EXPECT_EQ(dir.Entries.size(), 5u);  // the entries added are elements, not just memory
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Adams", "Baker", "jones", "smith"}));
  EXPECT_EQ(dir.SelectedEntry, 0);  // QUIT: no reload, the entries are in memory already
}

TEST_F(Update, EditingRewritesTheRecordInPlaceAndKeepsItsReservedValue) {
  Load(WithReserved(DirectoryWith({"Ann", "Bob", "Cy"}), 2, 7));
  dir.SelectedEntry = 2;
  std::string panel;
  Choose("Edit selected entry")
      .Then([&] { panel = os.Text(12, 40, 12); })
      .Key(key::End)
      .Type("by")
      .Key(key::Tab)  // Bob -> Bobby, Tab moves on like Enter
      .Key(key::Esc)
      .Word("SAVE");
  Run();
  EXPECT_EQ(panel, "Name:  Bob  ");
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ann", "Bobby", "Cy"}));
  // The editor offers no field for this value, so it has to be carried over from the loaded entry
  // when the record is rewritten.
  EXPECT_EQ(OnDisk()[1].Reserved, 7);
  EXPECT_EQ(FieldText(OnDisk()[1].Phone), "555-0111");
  EXPECT_EQ(dir.SelectedEntry, 2);  // saved: the main loop loads the file again
}

TEST_F(Update, AFieldIsLeftOnlyByEnterTabOrEscAndNoteGoesBackToName) {
  Load(DirectoryWith({"Ann"}));
  dir.SelectedEntry = 1;
  Choose("Edit selected entry")
      .Key(key::Up)
      .Key(key::Down)
      .Key(key::F1)  // stay in Name
      .Type("X");
  for (int i = 0; i < 6; ++i) Key(key::Enter);  // Name .. Note, back to Name
  Type("Y").Key(key::Esc).Word("SAVE");
  Run();
  // X lands before Ann, so Up, Down and F1 did not leave Name. Six Enters pass Name, three address
  // lines, Phone and Note and return to Name, where Y goes in at the front.
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"YXAnn"}));
}

TEST_F(Update, TheEditorMenu) {
  Load(DirectoryWith({"Ann"}));
  dir.SelectedEntry = 1;
  std::string highlightedAfterEsc, highlightedAfterSecondEsc;
  // Reads the screen when called, so it has to run inside a Then step, while the menu is still up.
  auto highlighted = [&] { return testing::BarHighlight(os, 7); };
  std::string afterEdit;
  Choose("Edit selected entry")
      .Key(key::Del)
      .Key(key::Del)
      .Key(key::Del)
      .Key(key::Esc)  // the name erased
      .Word("SAVE")   // SAVE refused, menu again
      .Key(key::Esc)
      .Then([&] { highlightedAfterEsc = highlighted(); })
      .Key(key::Esc)
      .Then([&] { highlightedAfterSecondEsc = highlighted(); })
      .Word("EDIT")  // the buffer as it was left
      .Then([&] { afterEdit = os.Text(12, 47, 5); })
      .Key(key::Esc)
      .Word("CANCEL")  // the stored entry again
      .Type("Z")
      .Key(key::Esc)
      .Key(key::Home)
      .Word("QUIT");
  Run();
  EXPECT_EQ(highlightedAfterEsc, "QUIT");
  EXPECT_EQ(highlightedAfterSecondEsc, "QUIT");
  // The panel starts at column 40 and "Name:  " takes seven columns, so column 47 is where the
  // name begins; blanks there show that EDIT kept the erased name.
  EXPECT_EQ(afterEdit, "     ");
  // SAVE was refused for the blank name, and the Z typed after CANCEL was dropped by QUIT.
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ann"}));  // nothing stored
  EXPECT_EQ(dir.SelectedEntry, 0);
}

TEST_F(Update, AFullDirectoryRefusesAddsAndTheSaveThatFillsItEndsTheEditor) {
  // The directory is full once RecordCount reaches the limit. Two entries give 3, so with a limit
  // of 4 exactly one more fits.
  Load(DirectoryWith({"Ann", "Bob"}), 4);
  Choose("Add a new entry").Fields({"Cy"}).Word("SAVE");
  Run();
  EXPECT_TRUE(Showed("Last record saved but the directory file is now full!"));
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
  EXPECT_EQ(dir.SelectedEntry, kSelectedNewEntry);  // reload

  // An ordinary selection is set so that the check below can tell a refused add, which leaves it
  // alone, from a save, which replaces it.
  dir.SelectedEntry = 1;
  Choose("Add a new entry");
  Run();
  EXPECT_TRUE(Showed("The directory file is full!"));
  EXPECT_EQ(dir.SelectedEntry, 1);

  deleted.DeletedCount = 1;
  // The stack counts from 1 like the entries; slot 0 is not used.
  deleted.slots[1] = dir.Entries[1];
  // The list still opens when the directory is full; the refusal comes after an entry is chosen.
  Choose("OOOPS - Restore deleted entry").Key(key::Enter);
  Run();
  EXPECT_TRUE(Showed("Can't restore - the directory file is full!"));
  EXPECT_EQ(dir.SelectedEntry, 1);  // as before: the file is loaded again
}

TEST(DeletedStack, KeepsTheNewestTenOldestFirst) {
  DirectoryState dir;
  // Thirteen elements make 1 to 12 valid entry numbers.
  dir.Entries.assign(13, BlankEntry());
  for (int k = 1; k <= 12; ++k) SetField(dir.Entries[k].Name, "E" + std::to_string(k));
  DeletedStack stack;
  for (int k = 1; k <= 12; ++k) PushDeleted(dir, stack, k);
  ASSERT_EQ(stack.DeletedCount, 10);
  // Twelve pushes into ten slots drop the two oldest, E1 and E2, and the others move down: E3 is
  // in slot 1 and E12 in slot 10.
  EXPECT_EQ(FieldText(stack.slots[1].Name), "E3");
  EXPECT_EQ(FieldText(stack.slots[10].Name), "E12");
}

TEST_F(Update, CopyThenRestoreTwiceAddsTwoCopiesAndTheStackKeepsIt) {
  Load(WithReserved(DirectoryWith({"Ann", "Bob"}), 1, 5));
  dir.SelectedEntry = 1;
  Choose("Copy entry to clipboard");
  Run();
  EXPECT_TRUE(Showed("Entry successfully saved to clipboard"));
  // A copy changes only the stack, not the file, so the selection is cleared and no reload is
  // asked for.
  EXPECT_EQ(dir.SelectedEntry, 0);
  ASSERT_EQ(deleted.DeletedCount, 1);

  // The second round shows that a restore reads the stack without taking the entry off it.
  for (int n = 0; n < 2; ++n) {
    std::string listRow, panel;
    Choose("OOOPS - Restore deleted entry")
        .Then([&] { listRow = os.Text(11, 26, 32); })
        .Key(key::Enter)
        .Then([&] { panel = os.Text(12, 40, 10); })
        .Key(key::Esc)
        .Word("SAVE");
    Run();
    EXPECT_EQ(listRow, "Ann" + std::string(29, ' '));
    EXPECT_EQ(panel, "Name:  Ann");
    EXPECT_EQ(dir.SelectedEntry, kSelectedRestoredEntry);  // saved: reload
  }
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ann", "Bob", "Ann", "Ann"}));
  // An added entry gets 0 here, but a restored one keeps the value it had when it was copied.
  EXPECT_EQ(OnDisk()[3].Reserved, 5);  // the stacked entry's own value
  EXPECT_EQ(deleted.DeletedCount, 1);
}

TEST_F(Update, TheStackOutlivesTheDirectoryFile) {
  Load(DirectoryWith({"Ann", "Bob"}));
  dir.SelectedEntry = 2;
  Choose("Copy entry to clipboard");
  Run();
  tmp.Write("OTHER.DIR", DirectoryWith({"Zed"}));
  ASSERT_EQ(OpenDirectoryFile(ui, dir, "OTHER.DIR"), 0);
  LoadDirectory(ui, dir);
  Choose("OOOPS - Restore deleted entry").Key(key::Enter).Key(key::Esc).Word("SAVE");
  // Called directly because Run passes the name PHONE.
  DirectoryUpdate(ui, dir, deleted, selection, "OTHER");
  EXPECT_EQ(FieldText(dir.Entries[2].Name), "Bob");
  // The record before the entries, Zed, and the Bob copied from the other file.
  EXPECT_EQ(tmp.Read("OTHER.DIR").size(), 3u * kRecordSize);
}

// One way through the menu. The script is a function because its input must be queued on the
// fixture anew for each case, after the file is loaded.
struct OutcomeCase {
  const char* what;
  int16_t selectedBefore;
  int stackSize;
  std::function<void(Update&)> script;
  int16_t selectedAfter;
  std::string shown;  // on row 13 at the end, when not empty
};

// Leaving the menu or the editor without a save clears the selection, as do a cancelled delete and
// a refused edit, copy or restore. A delete refused for want of a selection and a cancelled
// restore list leave it as it was.
TEST_F(Update, WhatTheMenuLeavesSelected) {
  const std::string edit = "Edit selected entry", del = "Delete selected entry",
                    copy = "Copy entry to clipboard", restore = "OOOPS - Restore deleted entry";
  const char* none = "No number has been selected yet";
  const OutcomeCase cases[] = {
      {"quit", 2, 0, [](Update& u) { u.Choose("Quit - back to main menu"); }, 0, ""},
      {"cancelled", 2, 0, [](Update& u) { u.Key(key::Esc); }, 0, ""},
      {"edit without a selection", 0, 0, [&](Update& u) { u.Choose(edit); }, 0, none},
      {"edit of a typed number", kSelectedTypedNumber, 0, [&](Update& u) { u.Choose(edit); }, 0,
       none},
      {"edit, then QUIT", 2, 0, [&](Update& u) { u.Choose(edit).Key(key::Esc).Word("QUIT"); }, 0,
       ""},
      {"delete without a selection", kSelectedTypedNumber, 0, [&](Update& u) { u.Choose(del); },
       kSelectedTypedNumber, none},
      {"delete cancelled", 2, 0,
       [&](Update& u) {
         u.Choose(del);
         testing::ChooseOnBar(u.os, 21, "CANCEL");
       },
       0, ""},
      {"delete cancelled by Esc", 2, 0, [&](Update& u) { u.Choose(del).Key(key::Esc); }, 0, ""},
      {"copy without a selection", 0, 0, [&](Update& u) { u.Choose(copy); }, 0, none},
      {"restore from an empty stack", 2, 0, [&](Update& u) { u.Choose(restore); }, 0,
       "There is no deleted entry to restore"},
      {"restore list cancelled", 2, 1, [&](Update& u) { u.Choose(restore).Key(key::Esc); }, 2, ""},
      {"add, then QUIT", 2, 0,
       [](Update& u) { u.Choose("Add a new entry").Key(key::Esc).Word("QUIT"); }, 0, ""},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(DirectoryWith({"Ann", "Bob"}));
    const std::string before = tmp.Read("PHONE.DIR");
    dir.SelectedEntry = c.selectedBefore;
    // Only the count is set. The one case with a stack cancels the list, so what the slot holds
    // does not matter.
    deleted.DeletedCount = static_cast<int16_t>(c.stackSize);
    c.script(*this);
    // Cases that expect no message never call Showed, so rows of earlier cases would otherwise
    // still be here.
    boxRows.clear();
    Run();
    EXPECT_EQ(dir.SelectedEntry, c.selectedAfter);
    if (!c.shown.empty()) {
      EXPECT_TRUE(Showed(c.shown));
    }
    EXPECT_EQ(tmp.Read("PHONE.DIR"), before);
  }
}

TEST_F(Update, AFailedWriteIsReportedAndTheEntryStaysInMemory) {
  Load(DirectoryWith({"Ann"}));
  // The file as one the user may only read: every write fails.
  ASSERT_EQ(OpenFile(os, "PHONE.DIR", FileMode::Read, dir.file), 0);
  std::vector<std::string> box;
  Choose("Add a new entry")
      .Fields({"Bob"})
      .Word("SAVE")
      .Then([&] {
        // This box stays until a key is pressed, unlike the timed messages, so the script reads it
        // directly and then needs an Enter to go on.
        for (int r = 12; r <= 14; ++r) box.push_back(os.Text(r, 20, 44));
      })
      .Key(key::Enter)  // the box
      .Fields({"Cy"})
      .Word("SAVE")
      .Key(key::Enter)  // the box again
      .Key(key::Esc)
      .Word("QUIT");
  Run();
  EXPECT_EQ(box, (std::vector<std::string>{"Unable to write changes to directory!!!!    ",
                                           "Disk is probably full or write protected... ",
                                           "Press a key or button to continue...        "}));
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ann"}));
  // Memory is now ahead of the file: both new entries are listed although neither was written, and
  // the editor went on to a blank entry after each failure.
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
}

// A record write that the disk stops part-way leaves no piece of it: an add
// leaves the file its old length, an edit the record its old bytes.
TEST_F(Update, ARecordWriteThatStopsShortLeavesTheFileAsItWas) {
  for (const bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "an edit" : "an add");
    Load(DirectoryWith({"Ann", "Bob"}));
    const std::string before = tmp.Read("PHONE.DIR");
    // The write breaks off after 22 bytes with an error, so part of the record has already reached
    // the file and has to be undone.
    os.writeStop = {.bytes = 22, .error = err::DiskFull};
    // After a failed edit the editor ends once the box is dismissed. After a failed add it opens
    // the next blank entry, which takes Esc and QUIT to leave.
    if (edit) {
      dir.SelectedEntry = 2;
      Choose("Edit selected entry")
          .Key(key::End)
          .Type("by")
          .Key(key::Esc)
          .Word("SAVE")
          .Key(key::Enter);  // the box
    } else {
      Choose("Add a new entry")
          .Fields({"Cy"})
          .Word("SAVE")
          .Key(key::Enter)
          .Key(key::Esc)
          .Word("QUIT");
    }
    Run();
    EXPECT_EQ(tmp.Read("PHONE.DIR"), before);
    EXPECT_EQ(trap.ErrCode, err::DiskFull);
  }
}

TEST_F(Update, AnAddAfterAFailedOneLeavesNoGapInTheFile) {
  Load(DirectoryWith({"Ann"}));
  // The writable handle is set aside still open, so that the script can put it back between the
  // two saves.
  HostFile writable = std::move(dir.file);
  ASSERT_EQ(OpenFile(os, "PHONE.DIR", FileMode::Read, dir.file), 0);
  Choose("Add a new entry")
      .Fields({"Bob"})
      .Word("SAVE")
      .Key(key::Enter)
      .Then([&] { dir.file = std::move(writable); })  // writing works again
      .Fields({"Cy"})
      .Word("SAVE")
      .Key(key::Enter)  // still refused: Bob's record is missing
      .Key(key::Esc)
      .Word("QUIT");
  Run();
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ann"}));
  // Bob is entry 2 in memory only, so Cy would become record 3 while the file ends after record 1.
  // Writing it would leave a hole where record 2 belongs, so it is refused even though the file
  // can be written again.
  EXPECT_EQ(trap.ErrCode, err::BadRecordNumber);
}

}  // namespace
}  // namespace korva
