// Names and printing for the cases of parameterised tests: a case is listed
// and reported by what it holds, never by the bytes (and heap addresses) of
// its structure.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace korva::testing {

// A test name from a case's text: its letters and digits, then the case's
// number, so that two cases never share a name.
inline std::string CaseName(const std::string& text, size_t index) {
  std::string name;
  for (unsigned char c : text) {
    if (std::isalnum(c)) name += static_cast<char>(c);
  }
  return name.substr(0, 32) + "_" + std::to_string(index);
}

// The name generator of a suite whose cases hold their text in `Member`.
template <auto Member>
struct NameByText {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return CaseName(info.param.*Member, info.index);
  }
};

}  // namespace korva::testing
