// What korvadir does to directory files: reads one whole, and imports
// contacts into one. A directory file is never left half-written: an import
// appends whole records to an existing file under the lock the program takes
// on the file it has open, or makes a new file complete with its header
// record; input that cannot be read, or would not fit, leaves the file as it was.
#pragma once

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

// Reads contacts from CSV or vCard text (Detect: a vCard when the text begins
// with BEGIN:VCARD) and appends them to the directory file at `path`, making
// it when it does not exist. False with a message, and the file untouched,
// when the input is malformed, the file is held by another program or is not
// a directory file, or the entries would pass the 32,767 records a directory
// file holds.
bool ImportContacts(const std::string& path, std::string_view input, InputFormat format,
                    ImportReport& report, std::string& failure);

}  // namespace korva
