/*
 * Turns a dialed number into the timed replies of a simulated far end. FromScript cuts the script
 * into lines, ParseRule splits each into a pattern and its replies, and ParseReply and ParseDelay
 * check every piece, passing the reason for a refusal back up. RepliesFor then tries the patterns
 * in script order with GlobMatch, or goes by the last digit when no script was loaded.
 */
#include "tools/kvmodem/rules.h"

#include <cmath>
#include <cstdlib>

#include "platform/upper.h"

namespace kvmodem {

namespace {

// The built-in far ends, by the last digit of the number.
const Reply kByLastDigit[10] = {
    {2000, "RINGING"},     {2000, "RINGING"},      {2000, "RINGING"}, {2000, "RINGING"},
    {3000, "BUSY"},        {3000, "BUSY"},         {3000, "BUSY"},    {6000, "NO ANSWER"},
    {2000, "NO DIALTONE"}, {4000, "CONNECT 1200"},
};
const Reply kNoDigits{2000, "NO CARRIER"};
const Reply kNoRule{1000, "NO CARRIER"};

// The longest delay a script may give, one hour.
constexpr double kMaxDelaySeconds = 3600;

using korva::UpperChar;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Only digits and one point get through, so signs, exponents and words like "inf" never reach
// strtod. ".5" gives 500 ms; a lone "." has no digit and fails.
bool ParseDelay(const std::string& token, Millis& ms) {
  int dots = 0, digits = 0;
  for (char c : token) {
    if (c == '.') {
      ++dots;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0 || dots > 1) return false;
  double seconds = std::strtod(token.c_str(), nullptr);
  // Checked before the conversion, since a very long run of digits can come back as infinity.
  if (seconds > kMaxDelaySeconds) return false;
  ms = static_cast<Millis>(std::llround(seconds * 1000));
  return true;
}

// One "DELAY REPLY" piece of a rule.
bool ParseReply(const std::string& piece, Reply& reply, std::string& why) {
  std::string s = Trim(piece);
  size_t gap = 0;
  while (gap < s.size() && !IsBlank(s[gap])) ++gap;
  std::string delay = s.substr(0, gap);
  reply.text = Trim(s.substr(gap));
  if (delay.empty()) {
    why = "empty reply (a ';' with nothing after it?)";
    return false;
  }
  if (!ParseDelay(delay, reply.delay)) {
    why = "'" + delay + "' is not a delay in seconds (0 to 3600)";
    return false;
  }
  if (reply.text.empty()) {
    why = "delay " + delay + " without a reply text";
    return false;
  }
  return true;
}

bool ParseRule(const std::string& line, DialRule& rule, std::string& why) {
  size_t gap = 0;
  while (gap < line.size() && !IsBlank(line[gap])) ++gap;
  rule.pattern = line.substr(0, gap);
  std::string rest = Trim(line.substr(gap));
  rule.replies.clear();
  if (rest.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t semi = rest.find(';', start);
    Reply reply;
    // For the last piece `semi` is npos, and substr clamps the huge count to the end of the line.
    // After a trailing ';' `start` equals the size, which yields an empty piece that ParseReply
    // refuses.
    if (!ParseReply(rest.substr(start, semi - start), reply, why)) return false;
    rule.replies.push_back(reply);
    if (semi == std::string::npos) return true;
    start = semi + 1;
  }
}

}  // namespace

bool DialRules::FromScript(const std::string& text, DialRules& rules, std::string& error) {
  DialRules parsed;
  parsed.scripted_ = true;
  size_t start = 0;
  for (int lineNo = 1; start <= text.size(); ++lineNo) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    // Advanced before the `continue` below; skipped lines still count in `lineNo`, so errors name
    // the line as an editor shows it.
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    DialRule rule;
    std::string why;
    if (!ParseRule(line, rule, why)) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
    parsed.rules_.push_back(rule);
  }
  // Assigned only once every line has parsed, so a faulty script leaves the caller's rules as they
  // were.
  rules = parsed;
  return true;
}

std::vector<Reply> DialRules::RepliesFor(const std::string& number) const {
  if (scripted_) {
    for (const DialRule& rule : rules_) {
      if (GlobMatch(rule.pattern, number)) return rule.replies;
    }
    return {kNoRule};
  }
  // Scans back past anything that is not a digit: "555-0104#" is answered by its 4, BUSY after
  // 3000 ms.
  for (size_t i = number.size(); i > 0; --i) {
    char c = number[i - 1];
    if (c >= '0' && c <= '9') return {kByLastDigit[c - '0']};
  }
  return {kNoDigits};
}

// The whole text must match. On a mismatch only the latest '*' is retried, taking one more
// character: "*01" on "0101" first matches "01", then moves `starT` to 2 and matches the end.
bool GlobMatch(const std::string& pattern, const std::string& text) {
  size_t p = 0, t = 0;
  size_t starP = std::string::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || UpperChar(pattern[p]) == UpperChar(text[t]))) {
      ++p;
      ++t;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace kvmodem
