/*
 * Collects written bytes in line_ until a CR, then matches the finished line against the rules and
 * queues the answers on the caller's clock. Deliver and NextDue read that queue from its front, so
 * it must stay in time order. A command line may span several writes, since line_ is emptied only
 * at a CR.
 */
#include "tests/fake_modem.h"

#include <algorithm>

#include "platform/errors.h"

namespace korva::testing {

FakeModem& FakeModem::On(const std::string& pattern, std::vector<Answer> answers) {
  rules_.push_back({pattern, std::move(answers)});
  return *this;
}

FakeModem& FakeModem::Later(const std::string& bytes, double delay) {
  Schedule({{delay, bytes}}, lastLine_);
  return *this;
}

int FakeModem::Open(int port, const std::string& deviceText) {
  if (port < 1 || port > 2 || !ports[port]) return err::DeviceUnavailable;
  openedPort = port;
  openedText = deviceText;
  return 0;
}

void FakeModem::Schedule(const std::vector<Answer>& answers, double now) {
  // Delays become absolute times here: a delay of 0.5 at time 10 falls due at 10.5. The stable
  // sort keeps answers with equal times in the order they were queued.
  for (const Answer& a : answers) due_.push_back({now + a.first, a.second});
  std::stable_sort(due_.begin(), due_.end(),
                   [](const Answer& x, const Answer& y) { return x.first < y.first; });
}

int FakeModem::Write(const std::string& bytes, double now) {
  if (gone) return err::DeviceIo;
  sent += bytes;
  if (echo) Schedule({{0, bytes}}, now);
  for (char c : bytes) {
    if (c != '\r') {
      line_ += c;
      continue;
    }
    // Like a modem that stops dialing at any character, a new line drops the
    // answers still due to the one before.
    due_.erase(std::remove_if(due_.begin(), due_.end(),
                              [&](const Answer& a) { return !echo || a.second != bytes; }),
               due_.end());
    lines.push_back(line_);
    lineTimes.push_back(now);
    lastLine_ = now;
    for (const Rule& r : rules_) {
      // A bare CR is recorded in lines but gets no answer, whatever the patterns.
      if (!line_.empty() && line_.find(r.pattern) != std::string::npos) {
        Schedule(r.answers, now);
        break;
      }
    }
    line_.clear();
  }
  return 0;
}

void FakeModem::Deliver(double now, std::string& buffer) {
  while (!due_.empty() && due_.front().first <= now) {
    buffer += due_.front().second;
    due_.pop_front();
  }
}

std::optional<double> FakeModem::NextDue() const {
  if (due_.empty()) return std::nullopt;
  return due_.front().first;
}

}  // namespace korva::testing
