// A whole main program on the fake platform, in a scratch directory: start it
// with a command line and a script, and read its screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/dirfile.h"
#include "main/mainloop.h"
#include "main/program.h"
#include "tests/fake_modem.h"
#include "tests/fake_platform.h"
#include "tests/menu_choice.h"
#include "tests/test_dir.h"

namespace korva::testing {

enum class Ending { ScriptEnded, Exited, Failed, Replaced };

// Bytes of a directory file holding these names (phone numbers 555-01nn).
inline std::string DirectoryWith(const std::vector<std::string>& names) {
  Record header;
  header.fill(' ');
  std::string id = kIdText;
  std::copy(id.begin(), id.end(), header.begin());
  std::string bytes(header.begin(), header.end());
  int n = 0;
  for (const std::string& name : names) {
    DirEntry e = BlankEntry();
    SetField(e.Name, name);
    SetField(e.Addr1, "Addr of " + name);
    SetField(e.Phone, "555-01" + std::to_string(10 + n++ % 90));
    SetField(e.Note, "Note " + name);
    Record r = EncodeEntry(e);
    bytes.append(r.begin(), r.end());
  }
  return bytes;
}

struct ProgramFixture : ::testing::Test {
  TempDir tmp;
  FakePlatform os;
  FakeModem modem;
  Program p{os};
  ProgramExited exited{0, {}};
  ProgramFailed failed{0, ""};

  ProgramFixture() {
    os.workDir = tmp.path();
    os.launchFlag = -1;
    // A settings file, so that start-up does not stop to say it is missing.
    tmp.Write("KORVA.CFG", "0,0,1,0,0,0,0,0,0,0\r\n");
  }

  // Runs the program on the script; whatever of it the run did not reach fails
  // the test and is dropped, so that each run starts from a clean script.
  Ending Run(std::vector<std::string> args) {
    os.args = std::move(args);
    Ending ending = RunToEnd();
    os.ExpectScriptUsed();
    return ending;
  }

  // The main menu's highlighted item, "" when the menu is not shown.
  std::string MenuHighlight() const {
    if (os.Text(8, 3, 32).find("Select a Function") == std::string::npos) return "";
    const std::vector<std::string> items = MainMenuItems();
    for (size_t k = 1; k <= items.size(); ++k) {
      if (os.Attr(9 + static_cast<int>(k), 3) == 0x71) return items[k - 1];
    }
    return "";
  }
  // Scripts the choice of the main menu's item `text`.
  void ChooseFromMenu(const std::string& text,
                      FakePlatform::Where where = FakePlatform::Where::current()) {
    ChooseFromList(os, MainMenuItems(), text, where);
  }
  // The row of the browse list that is highlighted (screen row), 0 when none.
  int BrowseHighlightRow() const {
    for (int r = 11; r <= 20; ++r) {
      if (os.Attr(r, 3) == 0x17) return r;
    }
    return 0;
  }
  std::string MessageLine() const { return os.Row(25); }

 private:
  Ending RunToEnd() {
    try {
      RunMainProgram(p);
    } catch (const ScriptEnded&) {
      return Ending::ScriptEnded;
    } catch (const ProgramExited& e) {
      exited = e;
      return Ending::Exited;
    } catch (const ProgramFailed& e) {
      failed = e;
      return Ending::Failed;
    } catch (const ProgramReplaced&) {
      return Ending::Replaced;
    }
    return Ending::ScriptEnded;
  }
};

}  // namespace korva::testing
