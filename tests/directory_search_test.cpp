// Searching the directory: what matches, the prompt, the not-found band, and
// the main menu's search and repeat.
#include <gtest/gtest.h>

#include "base/text.h"
#include "directory/dirupdate.h"
#include "directory/loaddir.h"
#include "directory/search.h"
#include "tests/program_fixture.h"
#include "tests/ui_fixture.h"

namespace korva {
namespace {

using testing::DirectoryWith;
using testing::Ending;
using testing::ProgramFixture;

// One search text and whether the entry built in the test holds it; the text is put in capitals
// only when it is passed on.
struct MatchCase {
  const char* text;  // as typed
  bool found;
};

TEST(EntryContains, AnyFieldLettersWithoutCaseOtherBytesExactly) {
  DirEntry e = BlankEntry();
  SetField(e.Name, "O'Brien, Ann");
  SetField(e.Addr2, "Flat 3");
  SetField(e.Addr3, "K\x94ln");  // o with diaeresis
  SetField(e.Phone, "B555-0100");
  SetField(e.Note, "ABCD");
  const MatchCase cases[] = {
      {"abc", true},      {"o'brien", true},
      {"flat 3", true},   {"k\x94LN", true},
      {"K\x99LN", false}, {"b555", true},
      {"Ann ", true},  // trailing blanks count
      {"ann  x", false},  {"0100 ", true},
      {"zz", false},      {"abcd abcd abcd abcd abcd abcd abcd", false},  // longer than a field
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.text);
    // EntryContains gets its text already in capitals. Only plain letters fold: k\x94LN finds
    // K\x94ln, but \x99, the capital of \x94 in the PC character set, does not. "0100 " matches
    // because blanks follow the number in its field.
    EXPECT_EQ(EntryContains(e, UpperCase(c.text)), c.found);
  }
}

struct Search : testing::UiTest {
  DirectoryState dir;
  SearchState search;
  std::vector<std::string> bands;  // row 25 at every timed wait

  Search() {
    // RecordCount is one more than the last entry number, so 4 covers entries 1 to 3; element 0
    // holds no entry.
    dir.RecordCount = 4;
    ReserveDirectory(dir);
    const char* names[] = {"", "Adams", "Baker", "Adamson"};
    for (int k = 1; k <= 3; ++k) SetField(dir.Entries[k].Name, names[k]);
    // The band is up only for a time, so the row is sampled during the waits, not after the search
    // returns.
    os.onWait = [this] { bands.push_back(os.Row(25)); };
  }
};

TEST_F(Search, ThePromptIsLeftOnlyByEnterAndKeepsWhatWasTyped) {
  std::string title, label;
  bool cursorShown = false;
  os.Then([&] {
      title = os.Row(23);
      label = os.Text(24, 24, 12);
      cursorShown = os.screen.cursorVisible;
    })
      .Type("  ada")
      .Key(key::Esc)
      .Click(kRightButton, 24, 40)
      .Type("m ")
      .Key(key::Enter);
  // Esc and the right button neither end the prompt nor clear it, so the two pieces join to "
  // adam ", and the blanks at both ends are dropped.
  EXPECT_EQ(AskSearchText(ui), "adam");
  EXPECT_NE(title.find("     E N T E R   S E A R C H   S T R I N G     "), std::string::npos);
  EXPECT_EQ(label, "Search for: ");
  EXPECT_TRUE(cursorShown);
}

TEST_F(Search, NewAndRepeatedSearchesGoThroughTheEntriesInFileOrder) {
  os.Type("adam").Key(key::Enter);
  SearchDirectory(ui, dir, search, false);
  EXPECT_EQ(search.SearchStart, 1);
  // A repeat begins after SearchStart: from 1 it passes Baker and stops at Adamson, entry 3. From
  // 3 it does not wrap round to Adams.
  SearchDirectory(ui, dir, search, true);
  EXPECT_EQ(search.SearchStart, 3);
  SearchDirectory(ui, dir, search, true);  // no more: the band, and the last one stays
  EXPECT_EQ(search.SearchStart, 3);
  bool band = false;
  for (const std::string& row : bands) band |= row.find("\"adam\" NOT FOUND") != std::string::npos;
  EXPECT_TRUE(band);
  EXPECT_EQ(search.SearchText, "adam");
}

TEST_F(Search, AnEmptyAnswerOrNoSearchYetDoesNothing) {
  SearchDirectory(ui, dir, search, true);  // a repeat before any search
  // Keys are queued only now, so the repeat above has to return without asking for a text.
  os.Type("   ").Key(key::Enter);
  // A blank answer must leave an earlier result alone, so SearchStart is given a value that could
  // be lost.
  search.SearchStart = 2;
  SearchDirectory(ui, dir, search, false);
  EXPECT_EQ(search.SearchStart, 2);
  EXPECT_EQ(search.SearchText, "");
  EXPECT_TRUE(os.sounds.empty());  // no not-found band
}

using MainSearch = ProgramFixture;

TEST_F(MainSearch, TheFoundEntryBecomesTheSelectionAndRepeatGoesOnAfterAReload) {
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob", "Anna", "Cy", "Hanna"}));
  std::vector<std::string> panels;
  // The script is queued in full before Run; each capture reads the panel when the script reaches
  // it.
  auto panel = [&] { panels.push_back(os.Text(12, 40, 12)); };
  ChooseFromMenu("SEARCH THE DIRECTORY");
  os.Type("ann").Key(key::Enter).Then(panel);
  ChooseFromMenu("REPEAT THE SEARCH");
  os.Then(panel);
  ChooseFromMenu("UPDATE THE DIRECTORY");
  testing::ChooseFromList(os, DirectoryUpdateItems(), "Edit selected entry");  // Anna
  os.Key(key::Esc);
  testing::ChooseOnBar(os, 7, "SAVE");  // the file is loaded again
  os.Then(panel);
  ChooseFromMenu("REPEAT THE SEARCH");
  os.Then(panel);  // goes on after entry 3
  ChooseFromMenu("REPEAT THE SEARCH");
  os.Then(panel);  // nothing more: Hanna stays selected
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_EQ(panels, (std::vector<std::string>{"Name:  Ann  ", "Name:  Anna ", "            ",
                                              "Name:  Hanna", "Name:  Hanna"}));
  // The search position is kept in p.finder, not in p.dir, so the reload that blanks the panel
  // leaves it at 3 and the next repeat finds Hanna, entry 5.
  EXPECT_EQ(p.finder.SearchStart, 5);
}

TEST_F(MainSearch, DeletingThroughTheMenuRewritesTheFileAndLoadsItAgain) {
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob", "Cy"}));
  std::string highlight;
  ChooseFromMenu("SEARCH THE DIRECTORY");
  os.Type("bob").Key(key::Enter);
  ChooseFromMenu("UPDATE THE DIRECTORY");
  testing::ChooseFromList(os, DirectoryUpdateItems(), "Delete selected entry");
  testing::ChooseOnBar(os, 21, "DELETE");
  os.Then([&] { highlight = MenuHighlight(); });
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_EQ(highlight, "SELECT A NUMBER");
  const std::string old = DirectoryWith({"Ann", "Bob", "Cy"});
  // Record 0 comes before the entries, so entry 2 is record 2: the expected file is records 0 and
  // 1 followed directly by record 3.
  EXPECT_EQ(tmp.Read("PHONE.DIR"), old.substr(0, 2 * kRecordSize) + old.substr(3 * kRecordSize));
  EXPECT_EQ(p.dir.RecordCount, 3);
  EXPECT_EQ(FieldText(p.dir.Entries[2].Name), "Cy");
  EXPECT_EQ(p.dir.SelectedEntry, 0);  // the reload clears the selection
  EXPECT_EQ(tmp.Read("PHONE.BAK"), old);
  EXPECT_EQ(p.deleted.DeletedCount, 1);
}

}  // namespace
}  // namespace korva
