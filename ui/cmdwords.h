// Command-line words on Linux. A path holds '/', so a switch word is told by
// its shape: taken in upper case, it starts with '/' and every piece between
// its '/'s is B, FAST, STANDALONE, or SIZE: followed by anything. Every other
// word is a directory-argument candidate, and a /B inside a path switches
// nothing. The GNU words --help and --version are told apart from both.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korva {

bool IsSwitchWord(std::string_view word);

// True when `word` is a switch word with `piece` ("FAST") among its pieces.
bool SwitchWordHas(std::string_view word, std::string_view piece);

enum class InfoRequest { None, Help, Version };

// The first --help or --version among the words.
InfoRequest InfoRequested(const std::vector<std::string>& words);

}  // namespace korva
