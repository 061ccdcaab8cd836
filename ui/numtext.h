// Numbers as the program's messages write them: decimal, with one blank in
// front when not negative (" 12", "-3").
#pragma once

#include <string>

namespace korva {

inline std::string NumberText(long long n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

}  // namespace korva
