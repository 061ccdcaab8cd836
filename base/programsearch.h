// Where both programs look for each other and for the title images: the
// current directory first, then the directories of PATH. Shared by kv63 and the
// launcher, so it needs nothing but the platform.
#pragma once

#include <array>
#include <string>

#include "platform/platform.h"

namespace korva {

constexpr int kMaxSearchList = 20;

// Directory prefixes in search order; entry 0 is empty (the current directory).
struct SearchList {
  std::array<std::string, kMaxSearchList> entries;
  int count = 0;
};

// Fills the list: the current directory, then the directories of PATH in
// order (split at ':', empty entries skipped), each ending in '/'; 20 entries
// at most. Returns how many it holds.
int BuildSearchList(Platform& os, SearchList& list);

// True when the file can be opened for reading; any failure counts as missing.
bool FileExists(Platform& os, const std::string& name);

}  // namespace korva
