// The setup screen on the fake platform: its table of values, every toggle and
// edit in effect at once, leaving without saving, saving to KORVA.CFG and the
// modem's re-initialisation; the information screen in both palettes.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/text.h"
#include "setup/config.h"
#include "setup/proginfo.h"
#include "setup/setupscreen.h"
#include "tests/fake_modem.h"
#include "tests/program_fixture.h"
#include "tests/test_dir.h"
#include "tests/ui_fixture.h"

namespace korva {
namespace {

using testing::TempDir;

// A test queues its whole session in `os` before Run starts the screen: Pick, Key and Type add
// input, and a Then callback runs when the script reaches it, so it sees the screen and `settings`
// between two keys. Checks placed after Run see only what the screen leaves behind, which after
// EXIT (NO SAVE) is the old values.
struct Setup : testing::UiTest {
  TempDir tmp;
  ModemState modem;
  testing::FakeModem peer;
  bool colourDisplay = true;

  Setup() { os.workDir = tmp.path(); }

  // Pick, Highlight and Value all work from an item's place in this list, so they follow by
  // themselves when items are added or reordered.
  const std::vector<std::string> items = SetupItems();

  // Only queues the choice; nothing is chosen until Run plays the script.
  void Pick(const std::string& item,
            testing::FakePlatform::Where where = testing::FakePlatform::Where::current()) {
    testing::ChooseFromList(os, items, item, where);
  }
  // `editor` stands in for the return address editor and is called when RETURN ADDRESS is chosen;
  // tests that never choose that item leave it null.
  void Run(ReturnAddressEditor editor = nullptr) {
    SetupScreen(ui, modem, colourDisplay, tmp.path() + "/KORVA.CFG", editor);
  }
  // An ASSERT in a helper ends only the helper: if the port does not open, ModemPort keeps its old
  // value and the test goes on with the failure recorded.
  void WithModem() {
    os.modem = &peer;
    ASSERT_EQ(os.SerialOpen(1, "COM1:1200 ,,,,OP6000"), 0);
    modem.ModemPort = 1;
  }
  // The item the list highlights, "" for none.
  std::string Highlight() const {
    // Item k stands on row 9 + k, so COLOR, the first, is on row 10. The highlight is the window's
    // colours swapped, and column 15, the first of the list's text, is enough to tell it.
    for (size_t k = 1; k <= items.size(); ++k) {
      const int row = 9 + static_cast<int>(k);
      if (os.Attr(row, 15) == AttributeOf(palette.WindowBack, palette.WindowFore)) {
        return items[k - 1];
      }
    }
    return "";
  }
  // The value beside `item`, which stands on its row.
  std::string Value(const std::string& item, int length) const {
    // Column 31 is the first inside the values' window: the list takes 15 to 29 between frames on
    // 14 and 30. A length that takes in the blanks expected after a value, such as 3 for "ON ",
    // also catches the last F of an "OFF" that was not wiped.
    return os.Text(9 + testing::NumberOf(items, item), 31, length);
  }
  // Counts the sounds flagged as cues since the fixture was built, so silence shows as two equal
  // counts and not as zero.
  int Blips() const {
    int n = 0;
    for (const auto& s : os.sounds) n += s.cue ? 1 : 0;
    return n;
  }
  // Background in bits 4 to 6, foreground in the low four. The mask drops a background's bright
  // bit, which would otherwise land in bit 7. White (15) on cyan (3) gives 0x30 | 0x0F = 0x3F.
  static uint8_t AttributeOf(int fore, int back) {
    return static_cast<uint8_t>((back & 7) << 4 | fore);
  }
};

struct TableCase {
  const char* what;
  Settings settings;
  std::vector<std::pair<std::string, std::string>> values;  // item, value from column 31
};

// Turns each switch away from its default, which is not the same as on: ColourOff = 1 and SoundOn
// = 0 both show OFF. UpperCaseLabels counts as on with -1, the value the screen itself stores.
Settings AllOn() {
  Settings s;
  s.ColourOff = 1;
  s.SoundOn = 0;
  s.ScreenBlanking = 1;
  s.ToneDialing = 1;
  s.ModemInit = "ATZ";
  s.UpperCaseLabels = -1;
  s.DemonDelay = 45;
  return s;
}

TEST_F(Setup, ShowsEachItemBesideItsValue) {
  const TableCase cases[] = {
      {"defaults",
       Settings{},
       {{"COLOR", "ON "},
        {"SOUND", "ON "},
        {"SCREEN BLANKING", "OFF"},
        {"DIAL TYPE", "PULSE"},
        {"MODEM INIT", "    "},
        {"LABEL FORMAT", "Print Mailing Labels as Entered"},
        {"DEMON DELAY", "0   Demon dialing turned OFF"}}},
      {"every switch the other way",
       AllOn(),
       {{"COLOR", "OFF"},
        {"SOUND", "OFF"},
        {"SCREEN BLANKING", "ON "},
        {"DIAL TYPE", "TONE "},
        {"MODEM INIT", "ATZ "},
        {"LABEL FORMAT", "USE UPPER CASE FOR MAILING LABELS"},
        {"DEMON DELAY", "45  Seconds delay before re-dialing"}}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both are set afresh because one fixture serves all the cases. The palette is the colour one
    // even where ColourOff is 1, so the attributes are looked up in the same colours each time.
    settings = c.settings;
    palette = kColourPalette;
    std::vector<std::pair<std::string, std::string>> shown;
    // Queued ahead of any key, so it looks at the screen as it first appears. It captures by
    // reference, and `shown` and `c` both outlive the Run below.
    os.Then([&] {
      for (const auto& [item, value] : c.values) {
        shown.emplace_back(item, Value(item, static_cast<int>(value.size())));
      }
      EXPECT_EQ(Value("RETURN ADDRESS", 27), "ENTER ADDRESS FOR ENVELOPES");
      // Values are bright white on the window's background, whatever the window's own foreground
      // is.
      EXPECT_EQ(os.Attr(10, 31), AttributeOf(15, palette.WindowBack));
      EXPECT_NE(os.Row(9).find("[    PROGRAM SETUP]"), std::string::npos);
      EXPECT_EQ(os.Text(8, 15, 15), "    SELECT     ");
      EXPECT_NE(os.Row(25).find(
                    "Highlight your selection & press ENTER or click on selection with mouse"),
                std::string::npos);
      EXPECT_EQ(Highlight(), "COLOR");
    });
    Pick("EXIT (NO SAVE)");
    Run();
    // Compared out here so that a callback that never ran fails the test: `shown` would then be
    // empty.
    EXPECT_EQ(shown, c.values);
  }
}

TEST_F(Setup, TheScreenAsItLooks) {
  std::string picture;
  // Thirteen rows of 55 columns from row 9, column 14: the top frame, eleven items and the bottom
  // frame. The expected text opens with a line break, as the picture does.
  os.Then([&] { picture = os.Picture(9, 14, 13, 55); });
  Pick("EXIT (NO SAVE)");
  Run();
  // The list's frame stands on the first column of the values' window.
  EXPECT_EQ(picture, R"(
│═══════════════│[    PROGRAM SETUP]──────────────────┐
│COLOR          │ON                                   │
│SOUND          │ON                                   │
│SCREEN BLANKING│OFF                                  │
│DIAL TYPE      │PULSE                                │
│MODEM INIT     │                                     │
│LABEL FORMAT   │Print Mailing Labels as Entered      │
│DEMON DELAY    │0   Demon dialing turned OFF         │
│SAVE AND EXIT  │                                     │
│EXIT (NO SAVE) │                                     │
│PROGRAM INFO   │                                     │
│RETURN ADDRESS │ENTER ADDRESS FOR ENVELOPES          │
╘═══════════════╛─────────────────────────────────────┘
)");
}

// Changes every setting the screen offers, copies `settings` and `palette` while the screen is
// still up, then leaves without saving. The copies prove that each change took effect at once, the
// checks after Run that all of them were undone.
TEST_F(Setup, EveryToggleIsInEffectAtOnceAndNoSavePutsAllBack) {
  settings.ModemInit = "ATZ";
  settings.DemonDelay = 7;
  settings.ReturnAddress = {"Ann", "1 Main St", "", ""};
  const Settings before = settings;
  int blipsWithSoundOff = -1;
  Settings during;
  Palette paletteDuring{};
  for (const char* item : {"COLOR", "SCREEN BLANKING", "DIAL TYPE", "LABEL FORMAT"}) Pick(item);
  // SOUND comes after the four other switches, so the count taken next includes whatever they
  // sounded; the edits that follow must add nothing to it.
  Pick("SOUND");
  os.Then([&] { blipsWithSoundOff = Blips(); });
  Pick("MODEM INIT");
  // The cursor starts at the front of the field in insert mode, so the x goes before ATZ, and the
  // text is stored in capitals as XATZ.
  os.Type("x").Key(key::Enter);
  Pick("DEMON DELAY");
  // Home and Del remove the old 7 first; without them its digit would stay beside the 30.
  os.Key(key::Home).Key(key::Del).Type("30").Key(key::Enter);
  Pick("RETURN ADDRESS");
  os.Then([&] {
    during = settings;
    paletteDuring = palette;
    EXPECT_EQ(Value("COLOR", 3), "OFF");
    EXPECT_EQ(Value("DEMON DELAY", 2), "30");
  });
  Pick("EXIT (NO SAVE)");
  // Changes the address straight in `settings`, as an editor would, so the script needs no keys
  // for it.
  Run([](Ui& u) { u.settings.ReturnAddress[0] = "Changed"; });
  EXPECT_EQ(during.ColourOff, 1);
  EXPECT_FALSE(paletteDuring.colour);  // the palette follows at once
  EXPECT_EQ(during.ScreenBlanking, 1);
  EXPECT_EQ(during.ToneDialing, 1);
  EXPECT_EQ(during.UpperCaseLabels, -1);
  EXPECT_EQ(during.SoundOn, 0);
  EXPECT_EQ(during.ModemInit, "XATZ");
  EXPECT_EQ(during.DemonDelay, 30);
  EXPECT_EQ(during.ReturnAddress[0], "Changed");
  EXPECT_EQ(Blips(), blipsWithSoundOff);  // no blip once sound is off

  // Comparing the formatted text covers every setting that is saved, the address and the modem
  // string included, in one check.
  EXPECT_EQ(FormatSettings(settings), FormatSettings(before));
  EXPECT_FALSE(palette.colour);  // put back by the main menu's next palette choice, not here
  EXPECT_TRUE(tmp.Read("KORVA.CFG").empty());
}

// A switch read from a file may hold any number. Non-zero counts as set, so one press takes 2, 3
// or 1 to 0; a toggle that only swapped 0 and 1, or flipped bits, would fail here.
TEST_F(Setup, SwitchesFromAFileTurnOffWhateverTheyHold) {
  settings.ColourOff = 2;
  settings.SoundOn = 3;
  settings.UpperCaseLabels = 1;
  for (const char* item : {"COLOR", "SOUND", "LABEL FORMAT"}) Pick(item);
  os.Then([&] {
    EXPECT_EQ(Value("COLOR", 3), "ON ");
    EXPECT_EQ(Value("SOUND", 3), "OFF");
    EXPECT_EQ(Value("LABEL FORMAT", 5), "Print");
  });
  Pick("LABEL FORMAT");
  Pick("EXIT (NO SAVE)");
  Run();
  // The exact 2 comes back, not a tidied 1: leaving without saving restores the values themselves.
  EXPECT_EQ(settings.ColourOff, 2);
}

// Esc does not leave the screen. It moves the highlight to EXIT (NO SAVE), a second Esc keeps it
// there, and only Enter on that item ends the run.
TEST_F(Setup, EscInTheListHighlightsExitWithoutSaving) {
  std::string first, second;
  os.Key(key::Esc).Then([&] { first = Highlight(); });
  os.Key(key::Esc).Then([&] { second = Highlight(); });
  os.Key(key::Enter);
  Run();
  EXPECT_EQ(first, "EXIT (NO SAVE)");
  EXPECT_EQ(second, "EXIT (NO SAVE)");
  EXPECT_TRUE(tmp.Read("KORVA.CFG").empty());
}

TEST_F(Setup, EscInTheModemStringOffersTheDefaultAndEnterStoresItInCapitals) {
  std::string offered, message, stored;
  Pick("MODEM INIT");
  os.Then([&] { message = os.Row(25); });
  // Esc replaces what was typed with the default and stays in the field. Twelve columns are read
  // for a default of ten characters, so the two blanks show that nothing is left behind it.
  os.Type("atz").Key(key::Esc).Then([&] { offered = Value("MODEM INIT", 12); });
  // End is needed because the new text has to follow the offered default and not go in front of
  // it.
  os.Key(key::End).Type("&c1").Key(key::Enter);
  // Copied while the screen is up, since EXIT (NO SAVE) takes the string away again.
  os.Then([&] { stored = settings.ModemInit; });
  Pick("EXIT (NO SAVE)");
  Run();
  EXPECT_NE(message.find("Edit modem init. string.  ESC for default, ENTER when done"),
            std::string::npos);
  EXPECT_EQ(offered, "ATE1Q0V1X6  ");
  EXPECT_EQ(stored, "ATE1Q0V1X6&C1");
  EXPECT_TRUE(settings.ModemInit.empty());  // put back
}

TEST_F(Setup, ATypedModemStringIsStoredInCapitals) {
  std::string shown;
  Pick("MODEM INIT");
  os.Type("atz").Key(key::Enter).Then([&] { shown = Value("MODEM INIT", 4); });
  Pick("MODEM INIT");
  // Esc followed by Enter accepts the default as it is, in place of the ATZ stored a moment
  // before.
  os.Key(key::Esc).Key(key::Enter).Then([&] { EXPECT_EQ(Value("MODEM INIT", 10), "ATE1Q0V1X6"); });
  Pick("SAVE AND EXIT");
  Run();
  EXPECT_EQ(shown, "ATZ ");
  EXPECT_EQ(settings.ModemInit, "ATE1Q0V1X6");
}

// The number at the start of the text counts and the rest is ignored, so "5x" is 5 and "abc" is 0.
// Leading blanks and a plus sign are accepted and negatives become 0. Halves go to the even
// neighbour: 2.5 gives 2 but 3.5 gives 4.
TEST(SetupDelay, TypedDelaysBecomeWholeSeconds) {
  const std::pair<const char*, int> cases[] = {{"5x", 5}, {"-5", 0},  {"2.5", 2},   {"3.5", 4},
                                               {"", 0},   {"abc", 0}, {"999", 999}, {" 12", 12},
                                               {"+8", 8}, {"0.6", 1}};
  for (const auto& [text, seconds] : cases) {
    EXPECT_EQ(DelayFromText(text), seconds) << "'" << text << "'";
  }
}

TEST_F(Setup, TheDelayEditShowsWhatTheNumberMeans) {
  settings.DemonDelay = 20;
  std::string message, afterNegative, afterEsc;
  Pick("DEMON DELAY");
  os.Then([&] { message = os.Row(25); });
  // A negative delay is stored as 0, so the line beside the item has to change to the text for
  // dialing turned off.
  os.Key(key::Home).Type("-5 ").Key(key::Enter);
  os.Then([&] { afterNegative = Value("DEMON DELAY", 28); });
  Pick("DEMON DELAY");
  // Esc drops the 9 and leaves the cursor in front of the 0, which is why the 4 makes 40 and not
  // 04.
  os.Type("9").Key(key::Esc).Type("4").Key(key::Enter);  // Esc: "0", then "40"
  os.Then([&] { afterEsc = Value("DEMON DELAY", 35); });
  Pick("SAVE AND EXIT");
  Run();
  EXPECT_NE(message.find("Enter re-dial delay in seconds for demon dialing or 0 to de-select"),
            std::string::npos);
  EXPECT_EQ(afterNegative, "0   Demon dialing turned OFF");
  EXPECT_EQ(afterEsc, "40  Seconds delay before re-dialing");
  EXPECT_EQ(settings.DemonDelay, 40);
}

// The file is rewritten in full, including settings this screen does not offer: the third prefix,
// set beforehand, must still be there. In the first line -1 is the label format and 15 the delay.
// The empty third address line is written as "" so that Brookfield stays the fourth.
TEST_F(Setup, SaveAndExitWritesTheWholeFile) {
  settings.Prefixes[2] = "9,";
  Pick("DIAL TYPE");
  Pick("LABEL FORMAT");
  Pick("DEMON DELAY");
  os.Key(key::Home).Key(key::Del).Type("15").Key(key::Enter);
  Pick("RETURN ADDRESS");
  Pick("SAVE AND EXIT");
  Run([](Ui& u) { u.settings.ReturnAddress = {"Ann Example", "1 Main St", "", "Brookfield"}; });
  EXPECT_EQ(tmp.Read("KORVA.CFG"),
            "0,0,1,1,-1,15,0,0,0,0\r\n"
            "\"\"\r\n"
            "\"Ann Example\"\r\n\"1 Main St\"\r\n\"\"\r\n\"Brookfield\"\r\n"
            "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
            "\"\"\r\n\"\"\r\n\"9,\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n");
}

// The new string goes out after an ATZ, and only if it differs from the one the screen started
// with and a modem port is set. The file is written in all four cases.
TEST_F(Setup, OnlyAChangedModemStringGoesToAModem) {
  struct Case {
    const char* what;
    bool modemPresent;
    const char* typed;  // appended to "ATE1" in the field, nullptr: not edited
    std::string sent;
  };
  const Case cases[] = {
      {"unchanged", true, nullptr, ""},
      {"edited back to the same", true, "", ""},
      {"changed", true, "V1", "ATZ\rATE1V1\r"},
      {"changed, no modem", false, "V1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings = Settings{};
    settings.ModemInit = "ATE1";
    peer.sent.clear();
    // The fake modem stays attached from the earlier cases, so in the last one ModemPort = 0 alone
    // must keep the string from being sent.
    modem.ModemPort = 0;
    if (c.modemPresent) WithModem();
    // A null `typed` never opens the field, while an empty one opens it and leaves the text as it
    // was; neither may send anything.
    if (c.typed != nullptr) {
      Pick("MODEM INIT");
      os.Key(key::End).Type(c.typed).Key(key::Enter);
    }
    Pick("SAVE AND EXIT");
    Run();
    EXPECT_EQ(peer.sent, c.sent);
    // Read back from the file, because a string that could not be sent must be saved all the same.
    Settings back;
    ParseSettings(tmp.Read("KORVA.CFG"), back);
    EXPECT_EQ(back.ModemInit, settings.ModemInit);
  }
}

TEST_F(Setup, ProgramInfoWaitsForAKeyAndComesBack) {
  bool info = false, back = false;
  Pick("PROGRAM INFO");
  os.Then([&] { info = os.Contains("KORVA revision 6.3, a telephone dialing program."); });
  // The key only ends the information screen: the x is not passed on to the list, whose highlight
  // is still where it was.
  os.Key('x').Then([&] { back = Highlight() == "PROGRAM INFO"; });
  Pick("EXIT (NO SAVE)");
  Run();
  EXPECT_TRUE(info);
  EXPECT_TRUE(back);
}

// COLOR goes off and on again, and the setting follows both times. With no colour display the
// palette must stay monochrome even when the setting says ON.
TEST_F(Setup, WithoutAColourDisplayColourCanBeSwitchedButStaysMonochrome) {
  colourDisplay = false;
  palette = kMonochromePalette;
  Pick("COLOR");
  Pick("COLOR");
  os.Then([&] { EXPECT_EQ(Value("COLOR", 3), "ON "); });
  Pick("SAVE AND EXIT");
  Run();
  EXPECT_EQ(settings.ColourOff, 0);
  EXPECT_FALSE(palette.colour);
}

// --- The information screen -------------------------------------------------

struct InfoCase {
  const char* what;
  Palette palette;
  uint8_t textAttr;
};

// The attributes are given as plain numbers, white on cyan and black on light grey, so an
// unintended change to either palette shows up here too.
TEST_F(Setup, InfoScreenHasItsRowsInBothPalettes) {
  const InfoCase cases[] = {{"colour", kColourPalette, 0x3F},
                            {"monochrome", kMonochromePalette, 0x70}};
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    palette = c.palette;
    ShowProgramInfo(ui);
    // Position 21 in the row's text is column 22 on the screen, as columns count from 1.
    EXPECT_EQ(os.Text(3, 1, 80).find("KORVA POPUP TELEPHONE DIALER"), 21u);  // the title bar stays
    EXPECT_EQ(os.Attr(4, 1), 0x70);
    const std::string first = "KORVA revision 6.3, a telephone dialing program.";
    // The line has 48 characters, so it starts in column 40 - 24 = 16. The check further down does
    // the same sum as a position from 0, hence its 39.
    EXPECT_EQ(os.Text(5, 40 - static_cast<int>(first.size()) / 2, static_cast<int>(first.size())),
              first);
    EXPECT_EQ(Trimmed(os.Row(11)), "Compiled: Jan. 2, 1991");
    const char* usage[] = {
        "  Example: \"KORVA /B /SIZE:nnn c:\\korva\"",
        "    \"/B\" forces monochrome (black and white) screen displays.",
        "    \"/SIZE:nnn\" limits the directory size to nnn records (default is 500).",
        "    \"C:\\KORVA\" causes the directory file KORVA.DIR to be used.",
        "",
        "    \"SET DIAL=C:\\PHONE.DIR\" will force C:\\PHONE.DIR to be used.",
        "    \"SET KORVACFG=C:\\\" will use C:\\ as path for configuration & log files.",
        "    \"SET COMPORT=2:300\" forces KORVA to use COM port 2 and 300 baud.",
        ""};
    for (int k = 0; k < 9; ++k) {
      // Padded to the full 80 columns so that remains of an earlier screen beside a short line, or
      // on the two blank rows, are noticed.
      std::string want = usage[k];
      want.resize(80, ' ');
      EXPECT_EQ(os.Row(13 + k), want) << "row " << 13 + k;
    }
    // The rows are joined with blanks and searched as one text, so the notices may be reworded or
    // wrapped differently as long as these words stay in them.
    std::string notices;
    for (int row : {6, 7, 8, 9, 10, 22, 23}) {
      const std::string text = Trimmed(os.Row(row));
      EXPECT_FALSE(text.empty()) << "row " << row;
      // Centred: as many blanks before as PrintCentred puts there.
      EXPECT_EQ(os.Row(row).find(text), static_cast<size_t>(39 - text.size() / 2)) << "row " << row;
      notices += text + " ";
    }
    for (const char* word :
         {"telephone dialer", "directory", "KORVACFG", "DIAL", "COMPORT", "KORVA_COM1", "Linux"}) {
      EXPECT_NE(notices.find(word), std::string::npos) << word;
    }
    // Rows 5 to 24 all in the text colours, row 5 and 6 of the title bar included.
    for (int row = 5; row <= 24; ++row) {
      for (int col = 1; col <= 80; ++col) {
        // ASSERT and not EXPECT: one wrong palette would otherwise report up to 1600 cells.
        ASSERT_EQ(os.Attr(row, col), c.textAttr) << row << "," << col;
      }
    }
    EXPECT_NE(os.Row(25).find("Press any key or mouse button to continue"), std::string::npos);
  }
}

// --- In the running program ---------------------------------------------------

struct SetupInProgram : testing::ProgramFixture {
  // The fixture's modem is attached before the program starts; its `lines` are what the tests read
  // to see what was dialed.
  SetupInProgram() { os.modem = &modem; }
  void PickSetup(const std::string& item,
                 testing::FakePlatform::Where where = testing::FakePlatform::Where::current()) {
    testing::ChooseFromList(os, SetupItems(), item, where);
  }
};

TEST_F(SetupInProgram, SetupFromTheMenuChangesTheNextDialAndIsSaved) {
  // PHONE on the command line below makes the program use this file.
  tmp.Write("PHONE.DIR", testing::DirectoryWith({"Ann"}));
  bool setupShown = false;
  ChooseFromMenu("PROGRAM SETUP AND INFO");
  os.Then([&] { setupShown = os.Contains("[    PROGRAM SETUP]"); });
  // Pulse is the default, so a single press gives tone dialing, seen below as ATDT where pulse
  // would give ATDP.
  PickSetup("DIAL TYPE");
  PickSetup("SAVE AND EXIT");
  os.Keys({key::Enter, key::Enter, key::Esc});  // select Ann
  os.Key(key::Enter);                           // dial her
  Run({"/STANDALONE", "PHONE"});
  EXPECT_TRUE(setupShown);
  // Stops here if nothing was sent, since back() on an empty vector is undefined.
  ASSERT_FALSE(modem.lines.empty());
  EXPECT_EQ(modem.lines.back(), "ATDT555-0110");
  Settings back;
  ParseSettings(tmp.Read("KORVA.CFG"), back);
  EXPECT_EQ(back.ToneDialing, 1);
}

// Texts longer than their screens show are used whole (the modem string sent,
// the prefix dialed) and written back as they were by saves that did not
// change them: the setup screen's and the prefix editor's.
TEST_F(SetupInProgram, LongTextsAreUsedWholeAndSavedAsTheyWere) {
  Settings s;
  s.ModemInit = "AT&F E1 Q0 V1 X4 &C1 &D2 S0=0 S7=60 S11=055";  // 43 characters
  s.Prefixes[0] = "1-800-555-0199,,,,,,1234567,,,,#,";          // 33
  s.ReturnAddress = {std::string(40, 'r'), "", "", ""};
  const std::string file = FormatSettings(s);
  tmp.Write("KORVA.CFG", file);
  // Built by hand because the number needs a prefix letter: the A in A5550109 stands for the first
  // prefix, and only the digits after it are dialed.
  DirEntry ann = BlankEntry();
  SetField(ann.Name, "Ann");
  SetField(ann.Phone, "A5550109");
  const Record r = EncodeEntry(ann);
  tmp.Write("PHONE.DIR", testing::DirectoryWith({}) + std::string(r.begin(), r.end()));
  std::string shownInit;
  ChooseFromMenu("PROGRAM SETUP AND INFO");
  // The field shows 37 columns, so the last six of the string's 43 characters are out of sight and
  // would be lost if the shown text were stored.
  os.Then([&] { shownInit = os.Text(9 + testing::NumberOf(SetupItems(), "MODEM INIT"), 31, 37); });
  PickSetup("MODEM INIT");
  os.Key(key::Enter);  // the field left as it shows it
  PickSetup("RETURN ADDRESS");
  os.Key(key::Enter).Key(key::Esc);
  PickSetup("SAVE AND EXIT");
  ChooseFromMenu("EDIT PREFIXES");
  os.Keys({key::Enter, key::Enter});            // prefix A, left as it shows it
  os.Key(key::Enter);                           // SAVE
  os.Keys({key::Enter, key::Enter, key::Esc});  // select Ann
  os.Key(key::Enter);                           // dial her
  Run({"/STANDALONE", "PHONE"});
  EXPECT_EQ(shownInit, s.ModemInit.substr(0, 37));
  // Two saves have been made by now, from the setup screen and from the prefix editor, and the
  // file must still match to the byte.
  EXPECT_EQ(tmp.Read("KORVA.CFG"), file);
  ASSERT_FALSE(modem.lines.empty());
  EXPECT_NE(std::find(modem.lines.begin(), modem.lines.end(), s.ModemInit), modem.lines.end());
  EXPECT_EQ(modem.lines.back(), "ATDP" + s.Prefixes[0] + "5550109");
}

// Two visits in one run: the first types a name and drops it, the second types another and saves.
// "Ann Example" is one letter longer than "Bo Example", so if it were still in the field some of
// it would remain even after overwriting, and the exact comparison would fail.
TEST_F(SetupInProgram, ReturnAddressOpensItsEditorAndIsSavedOrPutBack) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith({"Ann"}));
  bool editor = false;
  ChooseFromMenu("PROGRAM SETUP AND INFO");
  PickSetup("RETURN ADDRESS");
  os.Then([&] { editor = os.Contains("[RETURN ADDRESS]"); });
  os.Type("Ann Example").Key(key::Esc);
  PickSetup("EXIT (NO SAVE)");  // the typed line is put back
  ChooseFromMenu("PROGRAM SETUP AND INFO");
  PickSetup("RETURN ADDRESS");
  os.Type("Bo Example").Key(key::Down).Type("2 Elm St").Key(key::Esc);
  PickSetup("SAVE AND EXIT");
  Run({"/STANDALONE", "PHONE"});
  EXPECT_TRUE(editor);
  Settings back;
  ParseSettings(tmp.Read("KORVA.CFG"), back);
  EXPECT_EQ(back.ReturnAddress, (std::array<std::string, 4>{"Bo Example", "2 Elm St", "", ""}));
}

// Three presses leave colour off on the way out. The setup screen restores the setting but not the
// palette, so colour can return only when the main menu chooses its palette again.
TEST_F(SetupInProgram, NoSaveBringsTheColoursBackAtTheMenu) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith({"Ann"}));
  const std::string before = tmp.Read("KORVA.CFG");
  std::string highlight;
  ChooseFromMenu("PROGRAM SETUP AND INFO");
  PickSetup("COLOR");
  PickSetup("COLOR");
  PickSetup("COLOR");
  PickSetup("EXIT (NO SAVE)");
  os.Then([&] { highlight = MenuHighlight(); });
  Run({"/STANDALONE", "PHONE"});
  EXPECT_NE(highlight, "");  // back in the main menu, in colour
  EXPECT_TRUE(p.palette.colour);
  EXPECT_EQ(tmp.Read("KORVA.CFG"), before);
}

TEST_F(SetupInProgram, BlankingSwitchedOnBlanksTheMenuAfterFiveMinutes) {
  tmp.Write("PHONE.DIR", testing::DirectoryWith({"Ann"}));
  // Both start at the value that fails, so a callback that is never reached cannot pass the test.
  bool blankBefore = true, blankAfter = false;
  ChooseFromMenu("PROGRAM SETUP AND INFO");
  PickSetup("SCREEN BLANKING");
  PickSetup("SAVE AND EXIT");
  // The looks come at 290 and 310 seconds, either side of the 300 at which blanking is due. Row 3
  // holds the title bar, so it is blank only when the screen is.
  os.After(290).Then([&] { blankBefore = os.Row(3).find_first_not_of(' ') == std::string::npos; });
  os.After(20).Then([&] { blankAfter = os.Row(3).find_first_not_of(' ') == std::string::npos; });
  os.Key('x');
  Run({"/STANDALONE", "PHONE"});
  EXPECT_FALSE(blankBefore);
  EXPECT_TRUE(blankAfter);
}

}  // namespace
}  // namespace korva
