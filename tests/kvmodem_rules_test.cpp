// Dial scripts of the simulated modem: reading them and picking the rule.
#include <gtest/gtest.h>

#include "tools/kvmodem/rules.h"

namespace kvmodem {
namespace {

// Checks how a dial script is read and which replies a dialled number then gets. FromScript parses
// the text into the caller's DialRules and reports success; RepliesFor then returns the replies of
// the first rule whose pattern fits the number. When parsing fails, the error text starts with the
// line number and the caller's rules stay in force.
TEST(DialScript, GlobPatterns) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // A star also takes an empty string, a question mark needs exactly one character, and letters
  // match in either case, so w* fits W123.
  const Case cases[] = {
      {"*", "", true},
      {"*", "5551234", true},
      {"555*", "5551234", true},
      {"555*", "4551234", false},
      {"*34", "5551234", true},
      {"*34", "5551243", false},
      {"555?234", "5551234", true},
      {"555?234", "555234", false},
      {"*1*3*", "9,1-555-3", true},
      {"9,*", "9,5551234", true},
      {"w*", "W123", true},
      {"", "", true},
      {"", "1", false},
      {"1**", "1", true},
      {"*a*b", "xaxbxb", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GlobMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST(DialScript, FirstMatchingRuleGivesTheReplies) {
  DialRules rules;
  std::string error;
  // Between them these lines have a comment, a blank line, both kinds of line ending, outer
  // spaces, a semicolon without spaces and a last line with no newline.
  ASSERT_TRUE(
      DialRules::FromScript("# test script\n"
                            "\n"
                            "555*   2 RINGING ; 30 NO ANSWER\r\n"
                            "  *9   0.25 CONNECT 1200;10 NO CARRIER  \n"
                            "*7\n"
                            "*      3 BUSY",
                            rules, error))
      << error;
  struct Case {
    const char* number;
    std::vector<Reply> replies;
  };
  // 4447 fits both *7 and *; the earlier rule wins although it has no replies, so the list is
  // empty. Delays are seconds in the script and milliseconds in Reply: 0.25 becomes 250.
  const Case cases[] = {
      {"5551239", {{2000, "RINGING"}, {30000, "NO ANSWER"}}},  // the first rule wins
      {"4449", {{250, "CONNECT 1200"}, {10000, "NO CARRIER"}}},
      {"4447", {}},  // rings silently
      {"1234", {{3000, "BUSY"}}},
  };
  for (const Case& c : cases) {
    std::vector<Reply> got = rules.RepliesFor(c.number);
    // A length mismatch must stop the test here, because the loop below indexes both lists by the
    // length of got.
    ASSERT_EQ(got.size(), c.replies.size()) << c.number;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].delay, c.replies[i].delay) << c.number;
      EXPECT_EQ(got[i].text, c.replies[i].text) << c.number;
    }
  }
  // A number that no rule fits still gets one reply, unlike a number whose rule lists none.
  DialRules none;
  ASSERT_TRUE(DialRules::FromScript("555* 1 BUSY\n", none, error));
  std::vector<Reply> unmatched = none.RepliesFor("1234");
  ASSERT_EQ(unmatched.size(), 1u);
  EXPECT_EQ(unmatched[0].text, "NO CARRIER");
}

TEST(DialScript, FaultsNameTheirLine) {
  struct Case {
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {"555 x BUSY", "'x' is not a delay"},
      {"555 -1 BUSY", "'-1' is not a delay"},
      {"555 1.2.3 BUSY", "'1.2.3' is not a delay"},
      {"555 3601 BUSY", "'3601' is not a delay"},
      {"555 . BUSY", "'.' is not a delay"},
      {"555 2", "without a reply text"},
      {"555 2 BUSY ;", "empty reply"},
      {"555 2 RINGING ; ; 3 BUSY", "empty reply"},
  };
  for (const Case& c : cases) {
    DialRules rules = DialRules::BuiltIn();
    std::string error;
    // The faulty line comes fourth, as the comment and the blank line count too. The valid rule
    // before it would answer OK if a half-read script were kept, so the BUSY expected below shows
    // that it was not.
    std::string script = std::string("# rules\n* 1 OK\n\n") + c.line + "\n* 2 BUSY\n";
    EXPECT_FALSE(DialRules::FromScript(script, rules, error)) << c.line;
    EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // A faulty script leaves the rules as they were.
    EXPECT_EQ(rules.RepliesFor("5551234")[0].text, "BUSY");
  }
}

}  // namespace
}  // namespace kvmodem
