// Small text helpers the screens share: numbers as messages write them, and
// texts trimmed of blanks or taken in upper case (UpperCase, from the platform).
#pragma once

#include <algorithm>
#include <string>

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

// The numeric value at the start of a text: blanks, a sign and a decimal
// number; 0 when there is none.
inline double NumericValue(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  double sign = 1;
  if (text[i] == '+' || text[i] == '-') sign = text[i++] == '-' ? -1 : 1;
  double value = 0, scale = 0;
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return digits ? sign * std::min(value, 1e9) : 0;
}

}  // namespace korva
