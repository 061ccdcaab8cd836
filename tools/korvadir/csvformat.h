// Contacts as comma-separated values (RFC 4180): a header row naming the
// columns, then one row per contact. Fields are separated by commas (or by
// semicolons or tabs when the header row holds neither commas but those),
// rows by the line ends LineReader knows; a field in double quotes may hold
// separators, line ends and doubled quotes.
//
// Columns are found by their header, without regard to case: KORVA's own
// ("Name", "Address 1" to "Address 3", "Phone", "Note") and those the common
// address books write (Google, Outlook, Thunderbird, and plain "First Name",
// "Last Name", "Street", "City", ...). Other columns are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/korvadir/charset.h"
#include "tools/korvadir/contact.h"
#include "tools/korvadir/linereader.h"

namespace korva {

// The separator of a file: ',' unless the line holds no comma outside
// quotes and holds semicolons (';') or tabs.
char CsvDelimiter(std::string_view line);

// Reads contacts from CSV with a header row, handing each row's to `take`.
// Lines before the header row (notes some programs write first) are passed
// over and counted in `linesBefore`; rows without text are passed over. A
// field that is not UTF-8 is read as windows-1252. Google's numbered phones
// of a fax or pager type are never the phone.
bool ReadCsv(LineReader& lines, Charsets& charsets, const ContactSink& take, int& linesBefore,
             InputError& error);

// The same for a text in memory.
bool ImportCsv(std::string_view text, std::vector<Contact>& contacts, InputError& error);

// KORVA's own columns, UTF-8, CR LF line ends: the header row, then a row an entry.
constexpr const char* kCsvHeaderLine = "Name,Address 1,Address 2,Address 3,Phone,Note\r\n";
std::string ExportCsv(const std::vector<DirEntry>& entries);
// The rows alone.
std::string CsvRows(const std::vector<DirEntry>& entries);

}  // namespace korva
