// What `kv63 --help` and `kv63 --version` print.
#pragma once

#include <string>
#include <vector>

namespace korva {

std::vector<std::string> MainProgramUsage();
std::vector<std::string> MainProgramVersion();

}  // namespace korva
