// The entries an import makes of the contacts it reads. Each contact becomes
// a directory record as soon as it is read, so memory holds records, not
// contacts; what had to change, or was passed over, is noted with the first
// few entries concerned and where they are in the input.
#pragma once

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "tools/korvadir/contact.h"

namespace korva {

enum class Concern {
  Replaced,        // characters without a code page 437 form
  Cut,             // fields longer than 32 characters
  Windows1252,     // text that was not UTF-8, read as windows-1252
  UnknownCharset,  // a character set iconv does not know
  Skipped,         // no name, number or address
  AlreadyThere,    // an entry the directory file holds already
  Count
};

// An entry named in a warning: where it is, and its name (or what it has).
struct Mention {
  std::string place;
  std::string text;  // as a terminal may show it
};

struct ConcernNote {
  int count = 0;    // characters, fields or entries, as the concern counts them
  int entries = 0;  // entries it concerns
  std::vector<Mention> first;
  std::string detail;  // the unknown character set's name
};

struct ImportNotes {
  std::array<ConcernNote, static_cast<size_t>(Concern::Count)> concerns;
  int linesBeforeHeader = 0;  // CSV lines passed over before the header row
  int ownCards = 0;           // cards of a vdir the file's own export wrote
};

struct ImportedEntries {
  // Room for a header record (so a new file is written from here without a
  // copy), then the new records one after the other.
  std::string records;
  int count = 0;    // entries in `records`
  int offered = 0;  // entries the input held, those past what a file can hold included
  ImportNotes notes;
  std::string place;  // put before line numbers: a file's name
  bool cards = true;  // the input holds cards (else CSV rows)
  // With onlyNew, an entry the same as one in `known` (the file's, or one
  // added before) is passed over.
  bool onlyNew = false;
  std::unordered_set<std::string> known;
};

// An entry's six fields, which tell whether two entries are the same.
std::string EntryKey(const DirEntry& entry);

// Entries an import with onlyNew does not add again.
void AddKnownEntries(ImportedEntries& imported, const std::vector<DirEntry>& entries);

// Converts a contact and keeps its record, or notes why it is passed over.
void AddImported(ImportedEntries& imported, const Contact& contact);

// The warnings for what an import noted, one a line, without a prefix.
std::vector<std::string> WarningLines(const ImportedEntries& imported);

}  // namespace korva
