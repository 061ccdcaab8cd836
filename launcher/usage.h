// What `korva --help` and `korva --version` print.
#pragma once

#include <string>
#include <vector>

namespace korva {

std::vector<std::string> LauncherUsage();
std::vector<std::string> LauncherVersion();

}  // namespace korva
