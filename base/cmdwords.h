// Command-line words the launcher and kv63 both look at: a switch among the
// pieces of a switch word (the rule is IsSwitchWord in base/comline.h), and the
// GNU words --help and --version.
#pragma once

#include <string>
#include <vector>

namespace korva {

// True when `word`, taken in upper case, is a switch word with `piece`
// ("FAST") among its pieces; "/B/FAST" has it, "/HOME/FAST" is a path.
bool SwitchWordHas(const std::string& word, const std::string& piece);

enum class InfoRequest { None, Help, Version };

// The first --help or --version among the words.
InfoRequest InfoRequested(const std::vector<std::string>& words);

}  // namespace korva
