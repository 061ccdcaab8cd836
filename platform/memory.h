// Hints to the host about the program's large arrays.
#pragma once

#include <cstddef>

namespace korva {

// Asks for transparent huge pages on the 2 MB pages that lie wholly inside
// [data, data + bytes): the first touch of each then costs one page fault
// instead of 512 (the directory's arrays are megabytes, filled at load). Only a
// hint: where the host has no huge pages, or refuses, nothing changes.
void AdviseHugePages(void* data, size_t bytes);

}  // namespace korva
