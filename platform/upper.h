// Upper case as the program has it: the letters a-z become A-Z and every other
// byte (the accented letters of code page 437 too) stays as it is, so that
// names compare and sort the same everywhere.
#pragma once

#include <string>

namespace korva {

constexpr char UpperChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperCase(std::string s) {
  for (char& c : s) c = UpperChar(c);
  return s;
}

}  // namespace korva
