// What korvadir does to directory files: reads one whole, and imports
// contacts into one. A directory file is never left half-written: an import
// appends whole records to an existing file under the lock the program takes
// on the file it has open, or makes a new file complete with its header
// record; input that cannot be read, or would not fit, leaves the file as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/dirfile.h"
#include "tools/korvadir/contact.h"

namespace korva {

enum class InputFormat { Detect, Csv, Vcard };

struct ImportReport {
  int added = 0;    // entries appended
  int entries = 0;  // entries the file holds now
  bool created = false;
  TextCounts counts;
};

// The file a command-line name stands for: the name itself when it exists,
// otherwise, for a name without an extension, the name with ".DIR".
std::string DirectoryPath(const std::string& name);

// Reads every entry of a directory file. False with a message when it cannot
// be read or is not a directory file.
bool ReadDirectory(const std::string& path, std::vector<DirEntry>& entries, std::string& failure);

// What the tests set to try an import's writing: a stop its writes go
// through (see WriteStop), and a step run between opening the file and taking
// its lock, the moment another program may put a file of its own in its place.
struct ImportHooks {
  WriteStop* stop = nullptr;
  std::function<void()> beforeLock{};
};

// Reads contacts from CSV or vCard text (Detect: a vCard when the text begins
// with BEGIN:VCARD) and appends them to the directory file at `path`, making
// it when it does not exist. False with a message, and the file untouched,
// when the input is malformed, the file is held by another program or is not
// a directory file, a write fails, or the entries would pass the 32,767
// records a directory file holds. The records go to the file the path names
// once it is locked, never to one another program has put a new file in place of.
bool ImportContacts(const std::string& path, std::string_view input, InputFormat format,
                    ImportReport& report, std::string& failure, const ImportHooks& hooks = {});

}  // namespace korva
