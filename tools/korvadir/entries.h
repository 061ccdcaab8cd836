// The entries of a directory file: read from its bytes, written as records,
// and listed as text for people.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "directory/dirfile.h"

namespace korva {

// The entries of a whole directory file's bytes, in file order; false when
// the bytes are not a directory file (no header record that identifies one).
// A trailing partial record is no entry.
bool EntriesFromBytes(std::string_view bytes, std::vector<DirEntry>& entries);

// The records of `entries`, one after the other.
std::string RecordBytes(const std::vector<DirEntry>& entries);

// A new directory file: its header record, then the entries.
std::string NewDirectoryBytes(const std::vector<DirEntry>& entries);

// Every entry as the program shows one ("Name:  ", "Addr:  ", "Phone: ",
// "Note:  "), numbered in file order from `first`, in UTF-8: no byte of a
// field reaches a terminal as a control character.
std::string ListingText(const std::vector<DirEntry>& entries, size_t first = 1);

}  // namespace korva
