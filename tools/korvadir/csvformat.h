// Contacts as comma-separated values (RFC 4180): a header row naming the
// columns, then one row per contact. Fields are separated by commas (or by
// semicolons or tabs when the header row holds neither commas but those),
// rows by CR LF, LF or CR; a field in double quotes may hold separators, line
// ends and doubled quotes.
//
// Columns are found by their header, without regard to case: KORVA's own
// ("Name", "Address 1" to "Address 3", "Phone", "Note") and those the common
// address books write (Google, Outlook, Thunderbird, and plain "First Name",
// "Last Name", "Street", "City", ...). Other columns are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/korvadir/contact.h"

namespace korva {

struct CsvRow {
  int line = 0;  // where the row begins
  std::vector<std::string> fields;
};

// Splits text into rows. Refuses a quoted field without its closing quote and
// text after a closing quote, with the line where that is.
bool ParseCsv(std::string_view text, char delimiter, std::vector<CsvRow>& rows, InputError& error);

// The separator of a file: ',' unless the first line holds no comma outside
// quotes and holds semicolons (';') or tabs.
char CsvDelimiter(std::string_view text);

// Reads contacts from CSV text with a header row; rows that give no text for
// any field are passed over.
bool ImportCsv(std::string_view text, std::vector<Contact>& contacts, InputError& error);

// KORVA's own columns, UTF-8, CR LF line ends.
std::string ExportCsv(const std::vector<DirEntry>& entries);

}  // namespace korva
