// Choosing or creating a directory file, and how a typed or passed file name is
// split into its path and name.
#pragma once

#include <cstdint>
#include <string>

#include "directory/dirfile.h"
#include "ui/ui.h"

namespace korva {

// How the directory choice ended: with a file named, or the path changed, or
// nothing (DirName then empty); or with the user asking to quit.
enum class ChoiceEnd { Done, Quit };

// The list of directory files in DirPath, falling back to the other options:
// a new name (the file is created when the user wants it), another drive and
// path, back, or quit. ChooseFlag becomes 71 when the drive was not ready and 99
// for "Return to previous menu".
ChoiceEnd ChooseDirectory(Ui& ui, DirectoryState& dir, int16_t& ChooseFlag, std::string& DirPath,
                          std::string& DirName);

// Asks for a directory file name (a path may come with it). result: 0 the file
// exists, -1 nothing was typed, 88 the user wants it created, 66 not (also
// when the name cannot be a directory file's, which the user is told).
void EnterDirectoryName(Ui& ui, std::string& DirName, std::string& DirPath, int16_t& result);
// Lets the user edit the drive and path the files are listed from.
void EditDirectoryPath(Ui& ui, std::string& DirPath);
// The menu behind the file list.
ChoiceEnd OtherOptionsMenu(Ui& ui, DirectoryState& dir, int16_t& ChooseFlag, std::string& DirPath,
                           std::string& DirName);
// Tells the user, then creates `pathAndName` + ".DIR"; status 0 or an error number.
void CreateDirectoryScreen(Ui& ui, DirectoryState& dir, const std::string& pathAndName,
                           int16_t& status);

// Position (from 1) of the last path separator, backslash or slash; 0 when none.
int LastBackslash(const std::string& text);

// Splits `text` into a path (written to `path`, upper case, ending in a
// separator or a colon; left alone when the text has none) and a name (left in
// `text`, trimmed, upper case, without anything from the first "." on). `flag`
// becomes -1 when something was cut off.
void SplitFileName(std::string& text, std::string& path, int16_t& flag);

}  // namespace korva
