// The modem's menu items in the running program: dialing the selection, a
// typed number, the prefix editor, the panel's expansion, a modem that vanishes.
#include <gtest/gtest.h>

#include "setup/config.h"
#include "tests/program_fixture.h"

namespace korva {
namespace {

using testing::DirectoryWith;
using testing::Ending;

struct ModemMenu : testing::ProgramFixture {
  ModemMenu() {
    os.modem = &modem;
    // A dial is answered BUSY, so no test here gets as far as a connected call.
    modem.On("ATD", "\r\nBUSY\r\n", 1);
  }
  // Call it before Run: the program takes its settings from this file.
  void WriteSettings(const Settings& s) { tmp.Write("KORVA.CFG", FormatSettings(s)); }
};

TEST_F(ModemMenu, DialsTheSelectedEntry) {
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob"}));
  // The first Enter opens the list from the main menu, and Esc leaves it with Bob still selected.
  os.Keys({key::Enter, key::Down, key::Enter, key::Esc});  // select Bob
  os.Key(key::Enter);                                      // DIAL SELECTED NUMBER
  Run({"/STANDALONE", "PHONE"});
  ASSERT_EQ(modem.lines.size(), 1u);
  EXPECT_EQ(modem.lines[0], "ATDP555-0111");
  EXPECT_EQ(MenuHighlight(), "DIAL SELECTED NUMBER");
}

TEST_F(ModemMenu, AModemThatVanishesLeavesAPhoneDirectory) {
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob"}));
  bool told = false;
  os.Keys({key::Enter, key::Enter, key::Esc});
  // The modem goes only after start-up and the selection, so the loss is met by the dial that this
  // Enter starts.
  os.Then([&] { modem.gone = true; }).Key(key::Enter);
  os.Then([&] {
    told = os.Contains("No modem connected..Program can be used as a phone directory only");
  });
  // ScriptEnded means the program was still running when the keys ran out: losing the modem did
  // not end it.
  ASSERT_EQ(Run({"/STANDALONE", "PHONE"}), Ending::ScriptEnded);
  EXPECT_EQ(p.modem.ModemPort, 0);
  EXPECT_TRUE(told);
  EXPECT_EQ(MenuHighlight(), "SELECT A NUMBER");
}

TEST_F(ModemMenu, ATypedNumberIsDialedAndBecomesTheSelection) {
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob"}));
  ChooseFromMenu("NUMBER FROM KEYBOARD");
  // The outer blanks are dropped and the inner one is kept, so "  555 0199 " is dialed as "555
  // 0199".
  os.Type("  555 0199 ").Key(key::Enter);
  Run({"/STANDALONE", "PHONE"});
  EXPECT_EQ(modem.lines.back(), "ATDP555 0199");
  EXPECT_EQ(p.dir.SelectedEntry, kSelectedTypedNumber);
  EXPECT_EQ(os.Text(12, 40, 27), "Name:  Number from Keyboard");
  EXPECT_EQ(os.Text(16, 40, 15), "Phone: 555 0199");
  // A typed number has no address, so blanks follow the label.
  EXPECT_EQ(os.Text(13, 40, 8), "Addr:   ");
}

TEST_F(ModemMenu, TheKeyboardPromptStartsWithTheLastNumberAndEscErasesIt) {
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann", "Bob"}));
  std::string field;
  ChooseFromMenu("NUMBER FROM KEYBOARD");
  os.Type("5550100").Key(key::Enter);
  ChooseFromMenu("NUMBER FROM KEYBOARD");
  // The field is read before Esc empties it; Enter then confirms an empty number, which also
  // clears the selection made by the first one.
  os.Then([&] { field = os.Text(14, 21, 15); }).Key(key::Esc).Key(key::Enter);
  Run({"/STANDALONE", "PHONE"});
  EXPECT_EQ(field, "Number: 5550100");
  EXPECT_EQ(modem.lines.size(), 1u);  // the erased number is not dialed
  EXPECT_EQ(p.dir.SelectedEntry, 0);
}

TEST_F(ModemMenu, WithoutAModemNothingIsAskedOrDialed) {
  // Undoes the fixture's attachment before the program starts. The fake modem still records, so an
  // empty `sent` shows that nothing at all was written to it, not just no dial.
  os.modem = nullptr;
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann"}));
  ChooseFromMenu("NUMBER FROM KEYBOARD");
  Run({"/STANDALONE", "PHONE"});
  EXPECT_EQ(p.dir.SelectedEntry, 0);
  EXPECT_TRUE(modem.sent.empty());
}

TEST_F(ModemMenu, ThePanelExpandsPrefixLetters) {
  Settings s;
  // Index 1 is the letter B, so "B555-1234" becomes "1-800-" followed by "555-1234".
  s.Prefixes[1] = "1-800-";
  WriteSettings(s);
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann"}));
  Record r = EncodeEntry([] {
    DirEntry e = BlankEntry();
    SetField(e.Name, "Carrier");
    SetField(e.Phone, "B555-1234");
    return e;
  }());
  // DirectoryWith({}) supplies the header, and the encoded entry is appended as the one record
  // after it.
  tmp.Write("PHONE.DIR", DirectoryWith({}) + std::string(r.begin(), r.end()));
  os.Keys({key::Enter, key::Enter, key::Esc, key::Enter});
  Run({"/STANDALONE", "PHONE"});
  EXPECT_EQ(modem.lines.back(), "ATDP1-800-555-1234");
  EXPECT_EQ(os.Text(16, 40, 21), "Phone: 1-800-555-1234");
}

// With A = "9,": "A1A" shows as "9,19,"; a number too long for the panel is
// cut at its right border, so the frame at column 79 stays whole.
TEST_F(ModemMenu, ThePanelShowsEveryLetterExpandedAndStopsAtItsBorder) {
  Settings s;
  s.Prefixes[0] = "9,";
  // Three C's expand to 63 characters, but the number has columns 47 to 78, 32 of them. The 32nd
  // is the eleventh character of the second copy, the 0 that `frame` begins with.
  s.Prefixes[2] = "1-800-555-0100,,,,,,,";
  WriteSettings(s);
  auto entry = [](const char* name, const char* phone) {
    DirEntry e = BlankEntry();
    SetField(e.Name, name);
    SetField(e.Phone, phone);
    Record r = EncodeEntry(e);
    return std::string(r.begin(), r.end());
  };
  tmp.Write("PHONE.DIR", DirectoryWith({}) + entry("Ann", "A1A") + entry("Bob", "CCC"));
  std::string first, frame;
  // Ann's line is read while the list is still open, before the next Enter puts Bob in the panel.
  os.Keys({key::Enter, key::Enter}).Then([&] { first = os.Text(16, 40, 12); });
  os.Key(key::Enter).Then([&] { frame = os.Text(16, 78, 3); }).Key(key::Esc);  // Bob, offered next
  Run({"/STANDALONE", "PHONE"});
  EXPECT_EQ(first, "Phone: 9,19,");
  EXPECT_EQ(frame, "0\xb3 ");  // the number up to 78, the frame, the background
}

TEST_F(ModemMenu, SavedPrefixesReachTheSettingsFile) {
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann"}));
  bool letters = false;
  ChooseFromMenu("EDIT PREFIXES");
  // Prefix k stands on row 11 + k, so A on row 11 and J on row 20 show that all ten rows are in
  // place.
  os.Then([&] { letters = os.Text(11, 27, 2) == "A:" && os.Text(20, 27, 2) == "J:"; });
  os.Key(key::Down).Key(key::Enter).Type("9,").Key(key::Enter);          // prefix B
  os.Then([&] { EXPECT_EQ(testing::BarHighlight(os, 24), "CANCEL"); });  // after B
  testing::ChooseOnBar(os, 24, "SAVE");
  Run({"/STANDALONE", "PHONE"});
  EXPECT_TRUE(letters);
  EXPECT_EQ(p.settings.Prefixes[1], "9,");
  Settings back;
  // Parsing the file again proves the prefix was written to disk, not just changed in memory.
  ParseSettings(tmp.Read("KORVA.CFG"), back);
  EXPECT_EQ(back.Prefixes[1], "9,");
}

TEST_F(ModemMenu, QuitAndEscGiveThePrefixesBack) {
  Settings s;
  s.Prefixes[0] = "old";
  WriteSettings(s);
  // The whole file is compared at the end, so even rewriting it with other formatting would fail
  // the test.
  const std::string before = tmp.Read("KORVA.CFG");
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann"}));
  ChooseFromMenu("EDIT PREFIXES");
  // Typing starts at the front of the field and inserts, hence "xold" rather than "x" or "oldx".
  os.Key(key::Enter).Type("x").Key(key::Enter);               // A becomes "xold"
  testing::ChooseOnBar(os, 24, "EDIT");                       // EDIT keeps it
  os.Key(key::Down).Key(key::Enter).Type("y").Key(key::Esc);  // B edited, then Esc
  std::string a, b;
  // Read while the list is still up: A keeps its confirmed edit, while B is blank again because
  // Esc dropped the "y".
  os.Then([&] {
    a = os.Text(11, 30, 4);
    b = os.Text(12, 30, 1);
  });
  os.Key(key::Esc);              // leave the list: the bar menu
  os.Type("q").Key(key::Enter);  // QUIT
  Run({"/STANDALONE", "PHONE"});
  EXPECT_EQ(a, "xold");
  EXPECT_EQ(b, " ");
  // The screen showed "xold", but QUIT restores the value from before the editor was opened,
  // including edits that EDIT had carried on.
  EXPECT_EQ(p.settings.Prefixes[0], "old");
  EXPECT_EQ(tmp.Read("KORVA.CFG"), before);
}

TEST_F(ModemMenu, LoggingWithNothingSelectedSaysSo) {
  tmp.Write("PHONE.DIR", DirectoryWith({"Ann"}));
  bool told = false;
  ChooseFromMenu("LOG THIS CALL");
  // The message is looked for from within the script, a second of the platform's time after the
  // choice, while it is still on the screen.
  os.After(1).Then([&] { told = os.Contains("No number has been selected yet"); });
  Run({"/STANDALONE", "PHONE"});
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace korva
