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
#include "tools/korvadir/imported.h"
#include "tools/korvadir/linereader.h"

namespace korva {

enum class InputFormat { Detect, Csv, Vcard };

struct ImportReport {
  int added = 0;    // entries appended
  int entries = 0;  // entries the file holds now
  bool created = false;
  std::vector<std::string> warnings;  // what had to change or was passed over
};

// The file a command-line name stands for: the name itself when it exists,
// otherwise, for a name without an extension, the name with ".DIR".
std::string DirectoryPath(const std::string& name);

// Reads every entry of a directory file. False with a message when it cannot
// be read or is not a directory file.
bool ReadDirectory(const std::string& path, std::vector<DirEntry>& entries, std::string& failure);

// The same a part of a few thousand entries at a time, each handed to
// `take`, in file order; reading stops when `take` returns false.
bool ReadDirectoryInParts(const std::string& path,
                          const std::function<bool(const std::vector<DirEntry>&)>& take,
                          std::string& failure);

// What the tests set to try an import's writing: a stop its writes go
// through (see WriteStop), and a step run between opening the file and taking
// its lock, the moment another program may put a file of its own in its place.
struct ImportHooks {
  WriteStop* stop = nullptr;
  std::function<void()> beforeLock{};
};

// Reads contacts from CSV or vCard input (Detect: a vCard when its first
// line that is not blank is BEGIN:VCARD) and appends them to the directory
// file at `path`, making it when it does not exist. The input is read as a
// stream and checked whole before the file is touched. False with a message,
// and the file untouched, when the input is malformed or cannot be read, the
// file is held by another program or is not a directory file, a write fails,
// or the entries would pass the 32,767 records a directory file holds. The
// records go to the file the path names once it is locked, never to one
// another program has put a new file in place of.
bool ImportContacts(const std::string& path, InputSource& input, InputFormat format,
                    ImportReport& report, std::string& failure, const ImportHooks& hooks = {});
bool ImportContacts(const std::string& path, std::string_view input, InputFormat format,
                    ImportReport& report, std::string& failure, const ImportHooks& hooks = {});

// Reads the contacts of one input into `imported`. `label` names the input
// in messages ("" for the format's name: "vCard input, line 3: ...").
bool ReadContacts(InputSource& input, InputFormat format, const std::string& label,
                  ImportedEntries& imported, std::string& failure);

// Appends what was read to the directory file at `path`, or makes it, as
// ImportContacts does.
bool StoreImported(const std::string& path, ImportedEntries& imported, ImportReport& report,
                   std::string& failure, const ImportHooks& hooks = {});

// What a refused import says of the file: "nothing was imported; F is as it
// was" (or "F was not made" when there is no such file).
std::string NothingImported(const std::string& path);

}  // namespace korva
