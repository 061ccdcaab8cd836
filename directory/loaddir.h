// Loading the open directory file into memory and the name index that the
// "SELECT A NUMBER" list shows, in name order.
#pragma once

#include <string_view>

#include "directory/dirfile.h"
#include "ui/poplist.h"
#include "ui/ui.h"

namespace korva {

// Makes room for SizeLimit entries (the arrays are numbered from 1).
void ReserveDirectory(DirectoryState& dir);

// Allocates the same room but fills only elements 0 and 1, leaving the rest of
// the memory untouched until entries are read or added (at start-up, before
// any file is loaded).
void ReserveDirectoryRoom(DirectoryState& dir);

// Reads the entries of the open file (at most SizeLimit - 1 of them, telling the
// user when the file holds more), builds the index and sorts it.
void LoadDirectory(Ui& ui, DirectoryState& dir);

// Sorts SortIndex 1..RecordCount-1 by name, upper-cased.
void SortIndexByName(DirectoryState& dir);

// Builds SortIndex anew from Entries and sorts it.
void RebuildIndex(DirectoryState& dir);

// Row r (1..RecordCount - 1) of the list of names: the Key of SortIndex
// element r without its trailing blanks. Taken from the index when asked for,
// so it always shows the index as it is, and no name is copied for the list.
std::string_view DisplayName(const DirectoryState& dir, int r);
// All the rows, for the list selector; valid while SortIndex keeps its memory.
ListItems DisplayNames(const DirectoryState& dir);

}  // namespace korva
