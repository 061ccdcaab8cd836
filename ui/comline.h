// The command line split into words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

// Cuts `line` into words at blanks and tabs (a run counts as one), appending at
// most `maxWords` to `words`; `count` is how many were stored.
void SplitCommandLine(const std::string& line, int16_t& count, std::vector<std::string>& words,
                      int maxWords);

}  // namespace korva
