// A scripted serial peer for screen tests: it records every byte the program
// sends and answers command lines by rules, after delays on the virtual clock.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korva::testing {

class FakeModem {
 public:
  // An answer: bytes sent `delay` seconds after the command line that asked.
  using Answer = std::pair<double, std::string>;

  // When a command line holds `pattern`, answers in turn. The first rule that
  // matches answers; a line no rule matches gets no answer.
  FakeModem& On(const std::string& pattern, std::vector<Answer> answers);
  FakeModem& On(const std::string& pattern, const std::string& bytes, double delay = 0.5) {
    return On(pattern, std::vector<Answer>{{delay, bytes}});
  }
  // Bytes that arrive unasked, `delay` seconds after the last command line.
  FakeModem& Later(const std::string& bytes, double delay);

  bool ports[3] = {false, true, true};  // which COM ports open
  bool echo = false;                    // every byte received comes back at once
  bool gone = false;                    // the device vanished: writes fail

  std::string sent;                // every byte the program wrote
  std::vector<std::string> lines;  // the command lines, without their CR
  std::vector<double> lineTimes;   // when each line ended (virtual seconds)
  int openedPort = 0;
  std::string openedText;

  // For the fake platform.
  int Open(int port, const std::string& deviceText);
  int Write(const std::string& bytes, double now);
  // Moves the bytes due by `now` into `buffer`.
  void Deliver(double now, std::string& buffer);
  std::optional<double> NextDue() const;

 private:
  struct Rule {
    std::string pattern;
    std::vector<Answer> answers;
  };
  void Schedule(const std::vector<Answer>& answers, double now);

  std::vector<Rule> rules_;
  std::deque<Answer> due_;  // (time, bytes), in time order
  std::string line_;
  double lastLine_ = 0;
};

}  // namespace korva::testing
