#include "tools/kvmodem/hayes.h"

#include <cmath>
#include <cstdio>

#include "platform/upper.h"

namespace kvmodem {

namespace {

// A command line longer than this is refused with ERROR.
constexpr size_t kMaxLine = 255;

constexpr const char* kIdentification = "KVMODEM simulated Hayes modem";

struct ResultCode {
  const char* words;
  int number;
};

constexpr ResultCode kResultCodes[] = {
    {"OK", 0},
    {"CONNECT", 1},
    {"RING", 2},
    {"NO CARRIER", 3},
    {"ERROR", 4},
    {"CONNECT 1200", 5},
    {"NO DIALTONE", 6},
    {"BUSY", 7},
    {"NO ANSWER", 8},
    {"CONNECT 600", 9},
    {"CONNECT 2400", 10},
    {"RINGING", 11},
    {"CONNECT 9600", 12},
};

// Replies of the far end that end the call attempt and return to command mode.
constexpr const char* kCallEnders[] = {"OK",        "BUSY",        "NO CARRIER",
                                       "NO ANSWER", "NO DIALTONE", "ERROR"};

// Commands of one letter and a digit, the largest digit each takes, and the
// setting it sets (none for those the simulation has no use for).
struct DigitCommand {
  char letter;
  int max;
  int ModemSettings::*setting;
};

constexpr DigitCommand kDigitCommands[] = {
    {'B', 1, nullptr},
    {'C', 1, nullptr},
    {'E', 1, &ModemSettings::echo},
    {'L', 3, nullptr},
    {'M', 3, nullptr},
    {'N', 1, nullptr},
    {'Q', 1, &ModemSettings::quiet},
    {'V', 1, &ModemSettings::verbose},
    {'X', 7, &ModemSettings::resultSet},
};

// The '&' commands accepted, with the largest digit each takes.
constexpr DigitCommand kAmpersandCommands[] = {
    {'C', 1, nullptr}, {'D', 3, &ModemSettings::dtrMode},
    {'F', 0, nullptr}, {'K', 6, nullptr},
    {'Q', 6, nullptr}, {'S', 1, nullptr},
    {'W', 1, nullptr}, {'Y', 1, nullptr},
};

using korva::UpperChar;

bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

const DigitCommand* FindCommand(const DigitCommand* table, size_t count, char letter) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].letter == letter) return &table[i];
  }
  return nullptr;
}

// Reads the digits at `i` (none reads as 0); false when the number is absurdly long.
bool ReadNumber(const std::string& body, size_t& i, int& value) {
  value = 0;
  size_t digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
    if (++digits > 5) return false;
    value = value * 10 + (body[i++] - '0');
  }
  return true;
}

// A command of a table: its letter, then a number up to the command's limit,
// which goes into its setting. False for a letter not in the table or a
// number past the limit.
bool RunTableCommand(const DigitCommand* table, size_t count, char letter, const std::string& body,
                     size_t& i, ModemSettings& settings) {
  const DigitCommand* cmd = FindCommand(table, count, letter);
  int value = 0;
  if (cmd == nullptr || !ReadNumber(body, i, value) || value > cmd->max) return false;
  if (cmd->setting != nullptr) settings.*(cmd->setting) = value;
  return true;
}

// The words the result set X reports for `words`; empty when it reports nothing.
std::string ForResultSet(const std::string& words, int x) {
  if (words == "RINGING") return x >= 1 ? words : "";
  if (StartsWith(words, "CONNECT")) return x >= 1 ? words : "CONNECT";
  if (words == "NO ANSWER") return x >= 1 ? words : "NO CARRIER";
  if (words == "NO DIALTONE") return (x == 2 || x >= 4) ? words : "NO CARRIER";
  if (words == "BUSY") return x >= 3 ? words : "NO CARRIER";
  return words;
}

bool EndsCall(const std::string& words) {
  for (const char* w : kCallEnders) {
    if (words == w) return true;
  }
  return false;
}

// The dialed number as the rules see it: without the tone or pulse choice.
std::string NumberOf(const std::string& dialString) {
  size_t i = 0;
  while (i < dialString.size() &&
         (UpperChar(dialString[i]) == 'T' || UpperChar(dialString[i]) == 'P'))
    ++i;
  return dialString.substr(i);
}

}  // namespace

std::array<int, 256> ModemSettings::FactoryRegisters() {
  std::array<int, 256> s{};
  s[2] = 43;  // escape character '+'
  s[3] = 13;  // end of line
  s[4] = 10;  // line feed
  s[5] = 8;   // backspace
  s[6] = 2;   // wait for dial tone, s
  s[7] = 50;  // wait for carrier, s
  s[8] = 2;   // comma pause, s
  s[9] = 6;
  s[10] = 14;
  s[11] = 95;
  s[12] = 50;  // escape guard time, 1/50 s
  return s;
}

HayesModem::HayesModem(DialRules rules, double delayScale)
    : rules_(std::move(rules)), delayScale_(delayScale < 0 ? 0 : delayScale) {}

void HayesModem::Receive(std::string_view bytes, Millis now) {
  Advance(now);
  for (char c : bytes) {
    switch (state_) {
      case LineState::Idle:
      case LineState::OnlineCommand:
        ReceiveCommandByte(c, now);
        break;
      case LineState::Dialing:
        if (c != '\n') StopDial(c);
        break;
      case LineState::Online:
        ReceiveDataByte(c, now);
        break;
    }
  }
  FlushDataLog();
}

void HayesModem::Advance(Millis now) {
  for (;;) {
    bool replyDue = !replies_.empty() && replies_.front().at <= now;
    bool escapeDue = escapeAt_ && *escapeAt_ <= now;
    if (escapeDue && (!replyDue || *escapeAt_ <= replies_.front().at)) {
      FireEscape();
    } else if (replyDue) {
      Pending reply = replies_.front();
      replies_.erase(replies_.begin());
      FireReply(reply);
    } else {
      return;
    }
  }
}

void HayesModem::HostClosed() {
  line_.clear();
  lineTooLong_ = false;
  if (settings_.dtrMode == 0 || state_ == LineState::Idle) return;
  Log('-', "the host let go of the line (DTR off)");
  HangUp();
}

std::optional<Millis> HayesModem::NextDeadline() const {
  std::optional<Millis> next = escapeAt_;
  if (!replies_.empty() && (!next || replies_.front().at < *next)) next = replies_.front().at;
  return next;
}

std::string HayesModem::TakeOutput() {
  std::string out;
  out.swap(output_);
  return out;
}

std::vector<LogLine> HayesModem::TakeLog() {
  std::vector<LogLine> out;
  out.swap(log_);
  return out;
}

void HayesModem::ReceiveCommandByte(char c, Millis now) {
  if (c == static_cast<char>(settings_.s[3])) {
    if (settings_.echo) Send(std::string(1, c));
    std::string line;
    line.swap(line_);
    bool tooLong = lineTooLong_;
    lineTooLong_ = false;
    RunLine(line, tooLong, now);
    return;
  }
  if (c == '\n') return;
  if (settings_.echo) Send(std::string(1, c));
  if (c == static_cast<char>(settings_.s[5])) {
    if (!line_.empty()) line_.pop_back();
    return;
  }
  if (line_.size() >= kMaxLine) {
    lineTooLong_ = true;
    return;
  }
  line_ += c;
  if (line_.size() == 2 && UpperChar(line_[0]) == 'A' && line_[1] == '/') {
    line_.clear();
    if (!lastLine_.empty()) RunLine(lastLine_, false, now);
  }
}

void HayesModem::ReceiveDataByte(char c, Millis now) {
  dataReceived_ += c;
  Millis guard = GuardTime();
  bool escapeChar = settings_.s[2] <= 127 && c == static_cast<char>(settings_.s[2]);
  if (escapeAt_) {
    // Anything within the guard time after "+++" makes it data after all.
    escapeAt_.reset();
    pluses_ = 0;
  } else if (escapeChar && pluses_ > 0 && (guard == 0 || now - lastPlus_ < guard)) {
    lastPlus_ = now;
    if (++pluses_ == 3) escapeAt_ = now + guard;
  } else if (escapeChar && now - lastReceived_ >= guard) {
    pluses_ = 1;
    lastPlus_ = now;
  } else {
    pluses_ = 0;
  }
  lastReceived_ = now;
  if (escapeAt_ && guard == 0) FireEscape();
}

void HayesModem::StopDial(char c) {
  Log('<', std::string(1, c));
  Log('-', "call attempt stopped by the host");
  HangUp();
  Result("NO CARRIER");
}

void HayesModem::RunLine(const std::string& line, bool tooLong, Millis now) {
  Log('<', line);
  size_t at = std::string::npos;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (UpperChar(line[i]) == 'A' && UpperChar(line[i + 1]) == 'T') {
      at = i;
      break;
    }
  }
  if (at == std::string::npos) return;  // not a command line: ignored, as a modem does
  if (tooLong) {
    Result("ERROR");
    return;
  }
  lastLine_ = line.substr(at);
  std::string body;
  for (size_t i = at + 2; i < line.size(); ++i) {
    if (line[i] != ' ' && line[i] != '\t') body += line[i];
  }
  switch (RunCommands(body, now)) {
    case Outcome::Ok:
      Result("OK");
      break;
    case Outcome::Error:
      Result("ERROR");
      break;
    case Outcome::Answered:
      break;
  }
}

// A ';' inside the dial string ends it, as on a Hayes modem: the number is
// dialed, the modem stays in command mode and runs the rest of the line as
// commands ("ATD555;&F" dials, then resets).
HayesModem::Outcome HayesModem::RunDial(const std::string& body, size_t i, Millis now) {
  const size_t semi = body.find(';', i);
  if (semi == std::string::npos || semi + 1 == body.size()) {
    return Dial(body.substr(i), now) ? Outcome::Answered : Outcome::Error;
  }
  if (!Dial(body.substr(i, semi + 1 - i), now)) return Outcome::Error;
  const Outcome rest = RunCommands(body.substr(semi + 1), now);
  // The dial's own OK is still to come, unless the rest hung up.
  return rest == Outcome::Ok && state_ == LineState::Dialing ? Outcome::Answered : rest;
}

HayesModem::Outcome HayesModem::ReturnOnline(const std::string& body, size_t& i, Millis now) {
  int value = 0;
  if (!ReadNumber(body, i, value) || value > 1 || state_ != LineState::OnlineCommand) {
    return Outcome::Error;
  }
  state_ = LineState::Online;
  lastReceived_ = now;
  pluses_ = 0;
  Log('-', "back to the data call");
  Result(connectWords_);
  return Outcome::Answered;
}

HayesModem::Outcome HayesModem::RunCommands(const std::string& body, Millis now) {
  size_t i = 0;
  while (i < body.size()) {
    char c = UpperChar(body[i++]);
    int value = 0;
    switch (c) {
      case 'D':
        return RunDial(body, i, now);
      case 'Z':
        // Resets and ends the line; its OK already follows the restored settings.
        if (!ReadNumber(body, i, value) || value > 1) return Outcome::Error;
        HangUp();
        settings_ = ModemSettings();
        return Outcome::Ok;
      case 'S':
        if (!RunRegister(body, i)) return Outcome::Error;
        break;
      case '&': {
        const char letter = i < body.size() ? UpperChar(body[i++]) : '\0';
        if (!RunTableCommand(kAmpersandCommands, std::size(kAmpersandCommands), letter, body, i,
                             settings_)) {
          return Outcome::Error;
        }
        if (letter == 'F') settings_ = ModemSettings();
        break;
      }
      case 'A':
        if (state_ != LineState::Idle) return Outcome::Error;
        Result("NO CARRIER");  // nobody is calling
        return Outcome::Answered;
      case 'O':
        return ReturnOnline(body, i, now);
      case 'H':
        if (!ReadNumber(body, i, value) || value > 1) return Outcome::Error;
        if (value == 0) HangUp();
        break;
      case 'I':
        if (!ReadNumber(body, i, value) || value > 9) return Outcome::Error;
        SendInformation(kIdentification);
        break;
      case 'P':
      case 'T':
        break;
      default:
        if (!RunTableCommand(kDigitCommands, std::size(kDigitCommands), c, body, i, settings_)) {
          return Outcome::Error;
        }
        break;
    }
  }
  return Outcome::Ok;
}

// Sn=v sets register n, Sn? shows it, Sn alone selects it.
bool HayesModem::RunRegister(const std::string& body, size_t& i) {
  size_t start = i;
  int reg = 0;
  if (!ReadNumber(body, i, reg) || i == start || reg > 255) return false;
  if (i < body.size() && body[i] == '=') {
    int value = 0;
    ++i;
    if (!ReadNumber(body, i, value) || value > 255) return false;
    settings_.s[reg] = value;
  } else if (i < body.size() && body[i] == '?') {
    ++i;
    char text[8];
    std::snprintf(text, sizeof text, "%03d", settings_.s[reg]);
    SendInformation(text);
  }
  return true;
}

bool HayesModem::Dial(const std::string& dialString, Millis now) {
  if (state_ != LineState::Idle) return false;
  std::string number = NumberOf(dialString);
  bool stayInCommandMode = !number.empty() && number.back() == ';';
  if (stayInCommandMode) number.pop_back();
  Log('-', "dialing " + number);
  replies_.clear();
  if (stayInCommandMode) {
    replies_.push_back({now + static_cast<Millis>(std::llround(1000 * delayScale_)), "OK"});
  } else {
    Millis at = now;
    for (const Reply& r : rules_.RepliesFor(number)) {
      at += static_cast<Millis>(std::llround(static_cast<double>(r.delay) * delayScale_));
      replies_.push_back({at, r.text});
    }
  }
  state_ = LineState::Dialing;
  return true;
}

void HayesModem::FireReply(const Pending& reply) {
  switch (state_) {
    case LineState::Dialing:
      Result(reply.text);
      if (StartsWith(reply.text, "CONNECT")) {
        state_ = LineState::Online;
        connectWords_ = reply.text;
        lastReceived_ = reply.at;
        pluses_ = 0;
        Log('-', "data call");
      } else if (EndsCall(reply.text)) {
        HangUp();
      }
      break;
    case LineState::Online:
      if (reply.text == "NO CARRIER") {
        HangUp();
        Result(reply.text);
      } else {
        // A line from the computer at the far end.
        Send(reply.text + "\r\n");
        Log('>', reply.text);
      }
      break;
    case LineState::OnlineCommand:
      if (reply.text == "NO CARRIER") {
        HangUp();
        Result(reply.text);
      } else {
        Log('-', "far end sent \"" + reply.text + "\" while in command mode; dropped");
      }
      break;
    case LineState::Idle:
      Result(reply.text);
      break;
  }
}

void HayesModem::FireEscape() {
  FlushDataLog();
  escapeAt_.reset();
  pluses_ = 0;
  if (state_ != LineState::Online) return;
  state_ = LineState::OnlineCommand;
  line_.clear();
  Log('-', "escape: command mode, the call stays up");
  Result("OK");
}

void HayesModem::HangUp() {
  replies_.clear();
  escapeAt_.reset();
  pluses_ = 0;
  if (state_ != LineState::Idle) Log('-', "hung up");
  state_ = LineState::Idle;
}

void HayesModem::FlushDataLog() {
  if (dataReceived_.empty()) return;
  Log('<', dataReceived_);
  dataReceived_.clear();
}

void HayesModem::Result(const std::string& words) {
  std::string shown = ForResultSet(words, settings_.resultSet);
  if (shown.empty() || settings_.quiet) return;
  Log('>', shown);
  std::string cr(1, static_cast<char>(settings_.s[3]));
  std::string lf(1, static_cast<char>(settings_.s[4]));
  if (settings_.verbose) {
    Send(cr + lf + shown + cr + lf);
    return;
  }
  for (const ResultCode& code : kResultCodes) {
    if (shown == code.words) {
      Send(std::to_string(code.number) + cr);
      return;
    }
  }
  Send(shown + cr);  // a reply of a script with no number of its own
}

void HayesModem::SendInformation(const std::string& text) {
  Log('>', text);
  std::string crlf = {static_cast<char>(settings_.s[3]), static_cast<char>(settings_.s[4])};
  Send(settings_.verbose ? crlf + text + crlf : text + crlf);
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace kvmodem
