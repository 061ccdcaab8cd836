// The fake platform's own promise: a script the program does not use up fails
// the test, so that a check that never ran cannot pass for one that held.
#include <gtest/gtest-spi.h>

#include "tests/ui_fixture.h"
#include "ui/wait.h"

namespace korva::testing {
namespace {

// Waits for the user and reads one key, as a prompt does.
KeyCode ReadKey(Ui& ui) {
  for (;;) {
    if (KeyCode k = InKey(ui)) return k;
    AwaitUser(ui);
  }
}

TEST(FakePlatformScript, WhatTheProgramNeverReachedFailsTheTest) {
  struct Case {
    const char* what;
    std::function<void(FakePlatform&)> script;
    const char* report;
  };
  const Case cases[] = {
      {"a key after the last read", [](FakePlatform& os) { os.Key('a').Key('b'); },
       "key 'b' scripted at"},
      {"a check after the last read", [](FakePlatform& os) { os.Key('a').Then([] {}); },
       "check scripted at"},
      {"a click after the last read",
       [](FakePlatform& os) { os.Key('a').Click(kLeftButton, 1, 1); }, "click scripted at"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NONFATAL_FAILURE(
        {
          UiBench b;
          c.script(b.os);
          EXPECT_EQ(ReadKey(b.ui), 'a');
        },
        c.report);
  }
}

TEST(FakePlatformScript, AKeyHandedOverAndNotReadFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        FakePlatform os;
        os.keys.push_back(key::Esc);
      },
      "key 27 handed over and never read");
}

TEST(FakePlatformScript, CheckingTheScriptLeavesItCleanForTheNextRun) {
  UiBench b;
  b.os.Key('a').Key('b');
  EXPECT_EQ(ReadKey(b.ui), 'a');
  EXPECT_NONFATAL_FAILURE(b.os.ExpectScriptUsed(), "key 'b'");
  b.os.Key('c');
  EXPECT_EQ(ReadKey(b.ui), 'c');
}

}  // namespace
}  // namespace korva::testing
