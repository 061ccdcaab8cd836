// The whole program on the fake platform, driven from the main menu into the
// print menu, with a directory and settings of the test's own and the bytes the
// printer received.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "setup/config.h"
#include "tests/program_fixture.h"

namespace korva::testing {

struct EntryText {
  std::string name, addr1, addr2, addr3, phone, note;
};

// A directory file of these entries, in this order.
inline std::string DirectoryOf(const std::vector<EntryText>& entries) {
  std::string bytes = DirectoryWith({});
  for (const EntryText& t : entries) {
    DirEntry e = BlankEntry();
    SetField(e.Name, t.name);
    SetField(e.Addr1, t.addr1);
    SetField(e.Addr2, t.addr2);
    SetField(e.Addr3, t.addr3);
    SetField(e.Phone, t.phone);
    SetField(e.Note, t.note);
    Record r = EncodeEntry(e);
    bytes.append(r.begin(), r.end());
  }
  return bytes;
}

// Three entries, stored out of name order; Adams's number uses prefix A.
inline const std::vector<EntryText> kThree = {
    {"Clark, eve", "7 Pine Rd", "Unit 3", "Shelbyville", "  555-0103", "dentist"},
    {"Adams, jo", "12 Elm St", "Springfield", "IL 62701", "A555-0101", "friend"},
    {"Baker, tom", "4 Oak Ave", "", "", "555-0102", ""},
};

// An expected printer output, stored beside the tests.
inline std::string Expected(const std::string& name) {
  std::ifstream in(std::string(KORVA_TEST_DATA) + "/print/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "no stored output " << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PrintFixture : ProgramFixture {
  Settings settings;

  PrintFixture() { settings.Prefixes[0] = "9,"; }

  // Starts the program on `dir` with the fixture's settings.
  Ending RunWith(const std::string& dir) {
    tmp.Write("PHONE.DIR", dir);
    tmp.Write("KORVA.CFG", FormatSettings(settings));
    return Run({"/STANDALONE", "PHONE"});
  }

  // From the main menu: UTILITIES, then PRINT.
  void OpenPrintMenu(FakePlatform::Where where = FakePlatform::Where::current()) {
    ChooseFromMenu("UTILITIES", where);
    ChooseOnBar(os, 7, "PRINT", where);
  }
  // From the print menu back to the main menu; checks that it is there.
  void LeavePrintMenu(FakePlatform::Where where = FakePlatform::Where::current()) {
    ChooseOnBar(os, 7, "CANCEL", where);
    os.Then([this] { EXPECT_NE(MenuHighlight(), "") << "not at the main menu"; }, where);
  }
  // The word the bar menu on row 7 highlights.
  std::string BarHighlight() const { return testing::BarHighlight(os, 7); }
};

}  // namespace korva::testing
