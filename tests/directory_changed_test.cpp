// The directory file changed by another program while kv63 has it open (one
// that ignores the lock): records added at its end, or a new file renamed over
// it as editors and sync tools do. Nothing is written over the other
// program's change; the file is read again, and what the user typed is
// offered again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "directory/dirfile.h"
#include "directory/dirupdate.h"
#include "platform/files.h"
#include "tests/program_fixture.h"

namespace korva {
namespace {

using testing::DirectoryWith;
using testing::Ending;

struct ChangedFile : testing::ProgramFixture {
  ChangedFile() { tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob"})); }

  int RowOf(const std::string& text) const {
    for (int r = 1; r <= kScreenRows; ++r) {
      if (os.Row(r).find(text) != std::string::npos) return r;
    }
    return 0;
  }
  ChangedFile& Update(const std::string& item) {
    ChooseFromMenu("UPDATE THE DIRECTORY");
    testing::ChooseFromList(os, DirectoryUpdateItems(), item);
    return *this;
  }
  // Selects the entry of the name list's row `row`.
  ChangedFile& Select(int row) {
    ChooseFromMenu("SELECT A NUMBER");
    for (int r = 1; r < row; ++r) os.Key(key::Down);
    os.Keys({key::Enter, key::Esc});
    return *this;
  }
  // The editor's menu, from its fields: SAVE, or QUIT.
  ChangedFile& Save() {
    os.Key(key::Esc);
    testing::ChooseOnBar(os, 7, "SAVE");
    return *this;
  }
  ChangedFile& Quit() {
    os.Key(key::Esc);
    testing::ChooseOnBar(os, 7, "QUIT");
    return *this;
  }

  void Append(const std::vector<std::string>& names) const {
    std::ofstream(tmp / "PHONE.DIR", std::ios::binary | std::ios::app)
        << DirectoryWith(names).substr(kRecordSize);
  }
  void Replace(const std::vector<std::string>& names) const {
    tmp.Write("PHONE.NEW", DirectoryWith(names));
    std::filesystem::rename(tmp / "PHONE.NEW", tmp / "PHONE.DIR");
  }
  std::vector<std::string> NamesOnDisk(const std::string& file = "PHONE.DIR") const {
    const std::string bytes = tmp.Read(file);
    std::vector<std::string> names;
    for (size_t at = kRecordSize; at + kRecordSize <= bytes.size(); at += kRecordSize) {
      names.push_back(
          FieldText(DecodeEntry(*reinterpret_cast<const Record*>(bytes.data() + at)).Name));
    }
    return names;
  }
  bool LockFree() const {
    HostFile other;
    return other.OpenHost(tmp / "PHONE.DIR", FileMode::Read) == 0 && other.TryLock() == 0;
  }
};

TEST_F(ChangedFile, AnAddKeepsTheRecordsAnotherProgramAddedAndIsOfferedAgain) {
  std::string name, message;
  Update("Add a new entry").os.Type("Cy").Then([&] { Append({"Dan", "Eve"}); });
  Save().os.Then([&] {
    name = os.Text(12, 47, 4);
    message = MessageLine();
  });
  Save().Quit();
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_EQ(name, "Cy  ");  // the editor again, with what was typed
  EXPECT_NE(message.find(kChangedBehindMessage), std::string::npos) << message;
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ann", "Bob", "Dan", "Eve", "Cy"}));
}

TEST_F(ChangedFile, AFileRenamedOverItIsReadAgainAndLockedAndTheOldOneNotWritten) {
  HostFile old;
  ASSERT_EQ(old.OpenHost(tmp / "PHONE.DIR", FileMode::Read), 0);
  bool freeAfterReload = true;
  Update("Add a new entry").os.Type("Cy").Then([&] { Replace({"Ann", "Bob", "Zed"}); });
  Save().os.Then([&] { freeAfterReload = LockFree(); });
  Save().Quit();
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ann", "Bob", "Zed", "Cy"}));
  EXPECT_FALSE(freeAfterReload);  // the lock went with the file the name stands for
  int64_t length = 0;
  ASSERT_EQ(old.Length(length), 0);
  EXPECT_EQ(length, 3 * kRecordSize);  // the file taken away got nothing
}

// An edit goes on as the edit of its entry while the other program left that
// entry as it was; where another file took its place, it comes back as a new
// entry, so that no other entry is written over.
TEST_F(ChangedFile, AnEditIsOfferedAgainAsItselfOnlyWhileItsEntryIsAsItWas) {
  const struct {
    const char* what;
    void (ChangedFile::*change)(const std::vector<std::string>&) const;
    std::vector<std::string> names;  // the other program's
    std::vector<std::string> after;
  } cases[] = {
      {"records added", &ChangedFile::Append, {"Dan"}, {"Ann", "Bobby", "Dan"}},
      {"the file replaced", &ChangedFile::Replace, {"Ann", "Zed"}, {"Ann", "Zed", "Bobby"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob"}));
    std::string name;
    Select(2).Update("Edit selected entry");
    os.Key(key::End).Type("by").Then([&] { (this->*c.change)(c.names); });
    Save().os.Then([&] { name = os.Text(12, 47, 6); });
    Save();
    if (c.change == &ChangedFile::Replace) Quit();  // as a new entry, the editor goes on
    ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
    EXPECT_EQ(name, "Bobby ");
    EXPECT_EQ(NamesOnDisk(), c.after);
  }
}

TEST_F(ChangedFile, WhatCannotBeSavedAfterTheReloadGoesOntoTheStack) {
  HostFile other;  // the program that put its file in place holds its lock
  std::string box;
  Update("Add a new entry").os.Type("Cy").Then([&] {
    Replace({"Zed"});
    ASSERT_EQ(other.OpenHost(tmp / "PHONE.DIR", FileMode::Random), 0);
    ASSERT_EQ(other.TryLock(), 0);
  });
  Save().os.Then([&] { box = os.Row(RowOf("could not be saved")); }).Key(key::Enter);
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_NE(box.find("The entry typed could not be saved: it is on the list to restore"),
            std::string::npos)
      << box;
  ASSERT_EQ(p.deleted.DeletedCount, 1);
  EXPECT_EQ(FieldText(p.deleted.slots[1].Name), "Cy");
  EXPECT_TRUE(p.dir.BrowseOnly);
  EXPECT_EQ(NamesOnDisk(), std::vector<std::string>{"Zed"});
}

// A file opened while another program held its lock is only browsed; once
// that program has let go, the update menu takes the lock, after reading the
// file again where that program changed it.
TEST_F(ChangedFile, ABrowsedFileCanBeChangedOnceTheOtherProgramLetsGo) {
  for (const bool otherAdded : {false, true}) {
    SCOPED_TRACE(otherAdded);
    tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob"}));
    auto other = std::make_shared<HostFile>();
    ASSERT_EQ(other->OpenHost(tmp / "PHONE.DIR", FileMode::Random), 0);
    ASSERT_EQ(other->TryLock(), 0);
    std::string message;
    os.Then([&, other] {
      if (otherAdded) Append({"Dan"});
      other->Close();
    });
    if (otherAdded) {
      ChooseFromMenu("UPDATE THE DIRECTORY");
      os.Then([&] { message = MessageLine(); });
    }
    Update("Add a new entry").os.Type("Cy");
    Save().Quit();
    ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
    if (otherAdded) {
      EXPECT_NE(message.find(kChangedBehindMessage), std::string::npos) << message;
    }
    EXPECT_FALSE(p.dir.BrowseOnly);
    EXPECT_FALSE(LockFree());
    std::vector<std::string> after = {"Ann", "Bob", "Cy"};
    if (otherAdded) after = {"Ann", "Bob", "Dan", "Cy"};
    EXPECT_EQ(NamesOnDisk(), after);
    p.dir.file.Close();
  }
}

TEST_F(ChangedFile, ADeletionFromAReplacedFileLeavesTheReplacementWhole) {
  std::string message;
  Select(1).Update("Delete selected entry").os.Then([&] { Replace({"Ann", "Bob", "Zed"}); });
  os.Key(key::Enter)  // DELETE
      .Then([&] { message = MessageLine(); });
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_NE(message.find(kChangedBehindMessage), std::string::npos) << message;
  EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Ann", "Bob", "Zed"}));
  EXPECT_FALSE(std::filesystem::exists(tmp / "PHONE.BAK"));
  EXPECT_EQ(p.deleted.DeletedCount, 0);
}

}  // namespace
}  // namespace korva
