// What the far end of a simulated call answers: for a dialed number, a list of
// replies, each some time after the one before. The built-in rules go by the
// last digit of the number; a script replaces them with a table of number
// patterns. Pure: no I/O, times in milliseconds.
//
// Script format, one rule per line; blank lines and lines starting with '#' are
// ignored; the first rule whose pattern matches the number wins:
//
//   PATTERN  [DELAY REPLY [; DELAY REPLY ...]]
//
//   PATTERN  the dialed number, as it follows ATD without the T or P that picks
//            tone or pulse and without blanks; '*' stands for any run of
//            characters, '?' for any one; letters match either case.
//   DELAY    seconds (a decimal fraction allowed) after the previous reply, the
//            first one after the dial command.
//   REPLY    the text the modem reports, up to the next ';' or the end of the
//            line. CONNECT... starts a data call; OK, BUSY, NO CARRIER,
//            NO ANSWER, NO DIALTONE and ERROR end the call; anything else (such
//            as RINGING) leaves the call going. During a data call NO CARRIER
//            ends it and any other text arrives as a line from the far computer.
//
//   A pattern without replies rings silently until the call is stopped. A number
//   that no rule matches gets NO CARRIER after one second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvmodem {

using Millis = int64_t;

struct Reply {
  Millis delay;  // after the previous reply (or the dial command)
  std::string text;
};

struct DialRule {
  std::string pattern;
  std::vector<Reply> replies;
};

class DialRules {
 public:
  // The answer by the last digit: 0-3 RINGING (then the far end keeps ringing),
  // 4-6 BUSY, 7 NO ANSWER, 8 NO DIALTONE, 9 CONNECT 1200.
  static DialRules BuiltIn() { return DialRules(); }
  // Reads a script; on a fault returns false with "line N: what" in `error`.
  static bool FromScript(const std::string& text, DialRules& rules, std::string& error);

  std::vector<Reply> RepliesFor(const std::string& number) const;

 private:
  bool scripted_ = false;
  std::vector<DialRule> rules_;
};

// Matches `text` against a pattern with '*' and '?', ignoring case.
bool GlobMatch(const std::string& pattern, const std::string& text);

}  // namespace kvmodem
