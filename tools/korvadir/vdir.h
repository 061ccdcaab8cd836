// A directory file and a vdir: a folder with one vCard file a contact, which
// vdirsyncer keeps in step with a CardDAV address book (and khard and others
// read).
//
// The export writes one card an entry, named by its UID: "korva-", a hash of
// the directory file's name, a hash of the entry's name and which entry of
// that name it is in the file (1 for the first). The same entry gets the same
// UID on every export, whatever else in it changed, so a sync updates its card
// on the server instead of adding one, and two entries that share a name keep
// a card each. A card is rewritten only when its text changes; the cards of
// entries the file no longer has are removed. Files the export did not write
// (other names, or without the UID their name says) are never touched. An
// entry that is the same as a card the folder has that the export did not
// write (one it was imported from) gets no card of its own, so a contact
// does not come back to the server twice. Nor does an entry that came from
// such a card that has changed or gone since: the folder keeps, in a file of
// this directory file's (".korva-...-seen", which vdirsyncer passes over),
// the entries every import and export saw in other programs' cards.
#pragma once

#include <string>
#include <vector>

#include "directory/dirfile.h"
#include "tools/korvadir/dirtool.h"
#include "tools/korvadir/vcard.h"

namespace korva {

// The UIDs of the cards of the entries of the directory file `dirFile`.
std::vector<std::string> EntryUids(const std::string& dirFile,
                                   const std::vector<DirEntry>& entries);

struct VdirExport {
  int added = 0, changed = 0, unchanged = 0, removed = 0;
  int others = 0;  // entries left to a card of the folder the export did not write
  // Entries that came from such a card which has changed or gone since (the
  // contact edited or removed on the phone): they get no card either.
  int changedOrGone = 0;
  std::vector<std::string> warnings;
};

// Writes the cards of the directory file at `path` into the folder `dir`,
// making it when there is none. Every card file is written beside its name
// and renamed into place, so each is whole at every moment. False with a
// message when the file or the folder cannot be read or written.
bool ExportVdir(const std::string& path, const std::string& dir, VdirExport& report,
                std::string& failure, VcardVersion version = VcardVersion::V3);

// Imports the cards of every ".vcf" file in `dir` into the directory file at
// `path`, as ImportContacts does, passing over the cards this file's export
// wrote and entries the file holds already, so that an import after each
// sync adds only what is new. A file that cannot be read or holds a malformed
// card is passed over whole, with a warning naming it and the line.
bool ImportVdir(const std::string& path, const std::string& dir, ImportReport& report,
                std::string& failure);

}  // namespace korva
