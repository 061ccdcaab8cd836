// The command interpreter of the simulated Hayes modem: bytes from the host go
// in with the time they arrived, bytes for the host come out. The clock is the
// caller's (milliseconds, any origin), so the interpreter does no I/O and tests
// drive it in virtual time.
//
// Command mode: characters are echoed while E1; a line is run at CR (S3); line
// feeds are ignored; backspace (S5) takes back a character; "A/" repeats the last
// command line. A line runs from its "AT" (either case); text before it is
// ignored, blanks inside it too. Commands:
//   A           answer (there is no call to answer: NO CARRIER)
//   B C E L M N Q V X with a digit; P T (pulse / tone default)
//   D...        dial the rest of the line; a ';' at its end returns to command
//               mode (OK) instead of waiting for the far end; after an inner
//               ';' the rest of the line runs as commands
//   H, H0 / H1  hang up / take the line
//   I           identification
//   O           back to a data call left with +++
//   Sn=v, Sn?   set or show a register (S2 escape character, S3 end of line,
//               S4 line feed, S5 backspace, S12 escape guard time in 1/50 s)
//   Z           reset to the defaults (E1 Q0 V1 X4) and hang up; ends the line
//   &C &D &F &K &Q &S &W &Y with a digit; &F also restores the defaults;
//               &D0 ignores the host closing the line, &D1-&D3 hang up then
// A command it does not know, or a value out of range, gives ERROR; commands
// before it on the line have taken effect.
//
// Result codes: V1 frames the words with CR LF, V0 sends the number and CR, Q1
// sends none. X picks the set: X0 the basic codes only (BUSY, NO DIALTONE and
// NO ANSWER become NO CARRIER, CONNECT without its speed, no RINGING); X1 adds
// the speed, NO ANSWER and RINGING; X2 adds NO DIALTONE; X3 BUSY instead; X4 and
// above all of them.
//
// Dialing: the dial rules give the far end's replies. Any character from the
// host other than a line feed while the call is being set up (dialing or
// ringing) stops it, and the modem reports NO CARRIER, as a Hayes modem does when
// a call attempt is cancelled. CONNECT starts a data call: nothing is echoed or
// interpreted then except the escape: one guard time (S12, 1 s) of silence,
// "+++" with less than a guard time between the characters, one more guard
// time of silence; then OK and command mode with the call still up.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/kvmodem/rules.h"

namespace kvmodem {

enum class LineState {
  Idle,           // command mode, no call
  Dialing,        // a call being set up; any character stops it
  Online,         // a data call
  OnlineCommand,  // command mode with a data call up (after +++)
};

// The settings ATZ restores: E1 Q0 V1 X4 &D2 and the registers' factory values.
struct ModemSettings {
  int echo = 1;
  int quiet = 0;
  int verbose = 1;
  int resultSet = 4;  // X
  int dtrMode = 2;    // &D: 0 ignores the host letting go of the line, else hangs up
  std::array<int, 256> s = FactoryRegisters();

  static std::array<int, 256> FactoryRegisters();
};

// One line for the log: '<' received from the host, '>' sent to it, '-' what
// the modem did.
struct LogLine {
  char direction;
  std::string text;
};

class HayesModem {
 public:
  // `delayScale` multiplies every reply delay of the dial rules (not the guard
  // times, which are the modem's own registers).
  explicit HayesModem(DialRules rules = DialRules::BuiltIn(), double delayScale = 1.0);

  // Bytes that arrived together at `now`; events due by then happen first.
  void Receive(std::string_view bytes, Millis now);
  // Lets time pass up to `now`: replies of the far end, the end of an escape.
  void Advance(Millis now);
  // The host has closed the line (on a real modem, DTR has dropped): a call
  // is hung up, without a result code, unless &D0 is set.
  void HostClosed();
  // When the next timed event is due; none while nothing is pending.
  std::optional<Millis> NextDeadline() const;

  std::string TakeOutput();
  std::vector<LogLine> TakeLog();

  LineState state() const { return state_; }
  const ModemSettings& settings() const { return settings_; }

 private:
  struct Pending {
    Millis at;
    std::string text;
  };

  enum class Outcome { Ok, Error, Answered };

  void ReceiveCommandByte(char c, Millis now);
  void ReceiveDataByte(char c, Millis now);
  void StopDial(char c);
  void RunLine(const std::string& line, bool tooLong, Millis now);
  Outcome RunCommands(const std::string& body, Millis now);
  // ATD at `i` of the line, and the commands after a ';' in the dial string.
  Outcome RunDial(const std::string& body, size_t i, Millis now);
  // ATO: back from command mode to the data call.
  Outcome ReturnOnline(const std::string& body, size_t& i, Millis now);
  bool RunRegister(const std::string& body, size_t& i);
  bool Dial(const std::string& dialString, Millis now);
  void FireReply(const Pending& reply);
  void FireEscape();
  void HangUp();
  void FlushDataLog();

  void Send(const std::string& bytes) { output_ += bytes; }
  void Result(const std::string& words);
  // A line of information (ATI), framed by the line ends as result words are.
  void SendInformation(const std::string& text);
  void Log(char direction, std::string text) { log_.push_back({direction, std::move(text)}); }
  Millis GuardTime() const { return static_cast<Millis>(settings_.s[12]) * 20; }

  DialRules rules_;
  double delayScale_;
  ModemSettings settings_;
  LineState state_ = LineState::Idle;

  std::string line_;  // command line being typed
  bool lineTooLong_ = false;
  std::string lastLine_;          // for A/
  std::string connectWords_;      // how the call connected, for ATO
  std::vector<Pending> replies_;  // far-end replies still to come, in time order

  Millis lastReceived_ = 0;  // data call: the last byte from the host
  int pluses_ = 0;           // escape characters in a row
  Millis lastPlus_ = 0;
  std::optional<Millis> escapeAt_;
  std::string dataReceived_;  // data bytes of one Receive, for the log

  std::string output_;
  std::vector<LogLine> log_;
};

// Control characters of `bytes` written out as <CR>, <LF> or <xx> (hex), for the log.
std::string Printable(std::string_view bytes);

}  // namespace kvmodem
