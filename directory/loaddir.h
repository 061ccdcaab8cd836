// Loading the open directory file into memory and the name index that the
// "SELECT A NUMBER" list shows, in name order.
#pragma once

#include "directory/dirfile.h"
#include "ui/ui.h"

namespace korva {

// Makes room for SizeLimit entries (the arrays are numbered from 1).
void ReserveDirectory(DirectoryState& dir);

// Allocates the same room but fills only elements 0 and 1, leaving the rest of
// the memory untouched until LoadDirectory fills it (at start-up, before any
// file is loaded).
void ReserveDirectoryRoom(DirectoryState& dir);

// Reads the entries of the open file (at most SizeLimit - 1 of them, telling the
// user when the file holds more), builds the index and sorts it.
void LoadDirectory(Ui& ui, DirectoryState& dir);

// Sorts SortIndex 1..RecordCount-1 by name, upper-cased, and rebuilds DisplayNames.
void SortIndexByName(DirectoryState& dir);

// Builds SortIndex anew from Entries and sorts it.
void RebuildIndex(DirectoryState& dir);

}  // namespace korva
