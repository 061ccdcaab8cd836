// Choosing or creating a directory file, and how a typed or passed file name is
// split into its path and name.
#pragma once

#include <cstdint>
#include <string>

#include "directory/dirfile.h"
#include "ui/ui.h"

namespace korva {

// How the directory choice ended. Only Quit ends the choosing: after any
// other end DirName is the file chosen, or empty to choose again.
enum class ChoiceEnd {
  Done,            // a file named, a new file created, the path changed, or nothing
  BackToPrevious,  // "Return to previous menu"
  DriveNotReady,   // the files could not be listed: the drive was not ready
  Quit,            // "Quit ... return to DOS"
};

// The list of directory files in DirPath, falling back to the other options:
// a new name (the file is created when the user wants it), another drive and
// path, back, or quit.
ChoiceEnd ChooseDirectory(Ui& ui, DirectoryState& dir, std::string& DirPath, std::string& DirName);

// What came of asking for a directory file name.
enum class NameEntered {
  Exists,     // the file is there
  Nothing,    // no name was typed
  Create,     // the file is not there and the user wants it created
  DontCreate  // the user does not, or the name cannot be a directory file's
};

// Asks for a directory file name (a path may come with it); a name that cannot
// be a directory file's is refused with a message.
NameEntered EnterDirectoryName(Ui& ui, std::string& DirName, std::string& DirPath);
// Lets the user edit the drive and path the files are listed from.
void EditDirectoryPath(Ui& ui, std::string& DirPath);
// The menu behind the file list.
ChoiceEnd OtherOptionsMenu(Ui& ui, DirectoryState& dir, std::string& DirPath, std::string& DirName);
// Tells the user, then creates `pathAndName` + ".DIR"; 0 or an error number.
int CreateDirectoryScreen(Ui& ui, DirectoryState& dir, const std::string& pathAndName);

// Position (from 1) of the last path separator, backslash or slash; 0 when none.
int LastBackslash(const std::string& text);

// Splits `text` into a path (written to `path`, upper case, ending in a
// separator or a colon; left alone when the text has none) and a name (left in
// `text`, trimmed, upper case, without anything from the first "." on). True
// when a path or an extension was cut off.
bool SplitFileName(std::string& text, std::string& path);

}  // namespace korva
