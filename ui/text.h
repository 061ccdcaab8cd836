// Small text helpers the screens share: numbers as messages write them, and
// texts trimmed of blanks or taken in upper case (UpperCase, from the platform).
#pragma once

#include <string>

#include "platform/upper.h"

#include "platform/upper.h"

namespace korva {

// Decimal, with one blank in front when not negative (" 12", "-3").
inline std::string NumberText(long long n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

// Without leading and trailing blanks.
inline std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace korva
