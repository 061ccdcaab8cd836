// The command line split into words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

// Cuts `line` into words at blanks and tabs (a run counts as one). Word k is
// appended to words[k - 1], which callers pass empty (missing slots are added);
// at most `maxWords` words are taken and `count` is how many were stored.
void SplitCommandLine(const std::string& line, int16_t& count, std::vector<std::string>& words,
                      int maxWords);

// True for a word (in upper case) made only of switches: it starts with "/"
// and every piece between its "/"s is B, FAST, STANDALONE or SIZE: followed by
// anything. Every other word, "/HOME/BOB/FRIENDS" included, may name a file,
// and a "/B" inside it switches nothing.
bool IsSwitchWord(const std::string& word);

}  // namespace korva
