/*
 * Turns CSV exports of address books into contacts, and directory entries back into CSV rows. On
 * the way in, RowReader cuts the input into rows, ReadCsv looks for a header row and gives each
 * column a slot number, and every later row is spread over an array of those slots.
 * ContactFromSlots then picks name, address, phone and note from the array, so the numeric order
 * of phone slots and address sets is also their order of preference. Contacts go to the caller's
 * sink one at a time, as their rows are read. The way out needs no slots: each entry becomes six
 * fields, quoted where the format demands it.
 */
#include "tools/korvadir/csvformat.h"

#include <array>
#include <cstddef>

namespace korva {

namespace {

// Where one column's text goes. The address slots repeat for each set of
// address columns (home, work, ...), phones come in order of preference.
enum Slot {
  kName,
  kFirst,
  kMiddle,
  kLast,
  kCompany,
  kNote,
  kEmail,
  kOwnAddr1,
  kOwnAddr2,
  kOwnAddr3,
  kPhone0,
  // Sixteen phone slots, 10 to 25 when counted from kName as 0. Offsets that no column uses just
  // stay empty and are passed over.
  kPhoneLast = kPhone0 + 15,
  // Google's numbered phones, "Phone 1 - Value" and "Phone 1 - Type" (or
  // "- Label", as newer exports name it): they come after kPhone0 + 3.
  kNumberedPhone0,
  // Numbers take slots 26 to 34 and types 35 to 43, so a phone and its type sit at the same offset
  // in their ranges.
  kNumberedType0 = kNumberedPhone0 + 9,
  kAddressSets = kNumberedType0 + 9,
  // Lies outside the slot array, so it must be tested for before a slot is used as an index.
  kNone = -1,
};

// The offsets within one address set; kAddressParts, being last, is their count and must stay
// last.
enum AddressPart {
  kStreet,
  kStreet2,
  kStreet3,
  kExtended,
  kPoBox,
  kCity,
  kRegion,
  kCode,
  kCountry,
  kFormatted,
  kAddressParts
};
// Must exceed the highest set number used in kColumns, which is 5; otherwise those slots would lie
// past the end of the array.
constexpr int kSetCount = 6;
constexpr int kSlotCount = kAddressSets + kSetCount * kAddressParts;

// Sets lie one after another, ten slots each: the city of set 3 is 44 + 3 * 10 + 5 = 79, and the
// whole array has 44 + 6 * 10 = 104 slots.
constexpr int AddressSlot(int set, AddressPart part) {
  return kAddressSets + set * kAddressParts + part;
}

struct Column {
  const char* header;  // lower case
  int slot;
};

// Headers are compared whole with Normalised text, so an entry containing a capital or outer
// blanks would never match. Several headers may share a slot; when a file has more than one of
// them, ContactFromRow keeps the leftmost column that holds text in that row.
constexpr Column kColumns[] = {
    {"name", kName},
    {"display name", kName},
    {"full name", kName},
    {"first name", kFirst},
    {"given name", kFirst},
    {"middle name", kMiddle},
    {"additional name", kMiddle},
    {"last name", kLast},
    {"family name", kLast},
    {"surname", kLast},
    {"company", kCompany},
    {"organization", kCompany},
    {"organization name", kCompany},
    {"organization 1 - name", kCompany},
    {"note", kNote},
    {"notes", kNote},
    {"email", kEmail},
    {"e-mail", kEmail},
    {"email address", kEmail},
    {"e-mail address", kEmail},
    {"e-mail 1 - value", kEmail},
    {"primary email", kEmail},
    {"address 1", kOwnAddr1},
    {"address 2", kOwnAddr2},
    {"address 3", kOwnAddr3},
    {"addr1", kOwnAddr1},
    {"addr2", kOwnAddr2},
    {"addr3", kOwnAddr3},
    {"address line 1", kOwnAddr1},
    {"address line 2", kOwnAddr2},
    {"address line 3", kOwnAddr3},
    {"phone", kPhone0},
    {"telephone", kPhone0 + 1},
    {"phone number", kPhone0 + 2},
    {"primary phone", kPhone0 + 3},
    {"mobile phone", kPhone0 + 5},
    {"mobile number", kPhone0 + 5},
    {"mobile", kPhone0 + 5},
    {"cell phone", kPhone0 + 5},
    {"home phone", kPhone0 + 6},
    {"home phone 2", kPhone0 + 7},
    {"business phone", kPhone0 + 8},
    {"work phone", kPhone0 + 8},
    {"business phone 2", kPhone0 + 9},
    {"company main phone", kPhone0 + 10},
    {"other phone", kPhone0 + 11},
    {"car phone", kPhone0 + 14},
    // Plain address columns.
    {"street", AddressSlot(0, kStreet)},
    {"address", AddressSlot(0, kStreet)},
    {"city", AddressSlot(0, kCity)},
    {"town", AddressSlot(0, kCity)},
    {"state", AddressSlot(0, kRegion)},
    {"region", AddressSlot(0, kRegion)},
    {"province", AddressSlot(0, kRegion)},
    {"zip", AddressSlot(0, kCode)},
    {"zip code", AddressSlot(0, kCode)},
    {"postal code", AddressSlot(0, kCode)},
    {"postcode", AddressSlot(0, kCode)},
    {"country", AddressSlot(0, kCountry)},
    // Google.
    {"address 1 - street", AddressSlot(1, kStreet)},
    {"address 1 - extended address", AddressSlot(1, kExtended)},
    {"address 1 - po box", AddressSlot(1, kPoBox)},
    {"address 1 - city", AddressSlot(1, kCity)},
    {"address 1 - region", AddressSlot(1, kRegion)},
    {"address 1 - postal code", AddressSlot(1, kCode)},
    {"address 1 - country", AddressSlot(1, kCountry)},
    {"address 1 - formatted", AddressSlot(1, kFormatted)},
    {"address 2 - street", AddressSlot(2, kStreet)},
    {"address 2 - extended address", AddressSlot(2, kExtended)},
    {"address 2 - po box", AddressSlot(2, kPoBox)},
    {"address 2 - city", AddressSlot(2, kCity)},
    {"address 2 - region", AddressSlot(2, kRegion)},
    {"address 2 - postal code", AddressSlot(2, kCode)},
    {"address 2 - country", AddressSlot(2, kCountry)},
    {"address 2 - formatted", AddressSlot(2, kFormatted)},
    // Outlook and Thunderbird, home then work.
    {"home street", AddressSlot(3, kStreet)},
    {"home address", AddressSlot(3, kStreet)},
    {"home street 2", AddressSlot(3, kStreet2)},
    {"home address 2", AddressSlot(3, kStreet2)},
    {"home street 3", AddressSlot(3, kStreet3)},
    {"home address po box", AddressSlot(3, kPoBox)},
    {"home city", AddressSlot(3, kCity)},
    {"home state", AddressSlot(3, kRegion)},
    {"home postal code", AddressSlot(3, kCode)},
    {"home zipcode", AddressSlot(3, kCode)},
    {"home zip", AddressSlot(3, kCode)},
    {"home country/region", AddressSlot(3, kCountry)},
    {"home country", AddressSlot(3, kCountry)},
    {"business street", AddressSlot(4, kStreet)},
    {"work address", AddressSlot(4, kStreet)},
    {"business street 2", AddressSlot(4, kStreet2)},
    {"work address 2", AddressSlot(4, kStreet2)},
    {"business street 3", AddressSlot(4, kStreet3)},
    {"business address po box", AddressSlot(4, kPoBox)},
    {"business city", AddressSlot(4, kCity)},
    {"work city", AddressSlot(4, kCity)},
    {"business state", AddressSlot(4, kRegion)},
    {"work state", AddressSlot(4, kRegion)},
    {"business postal code", AddressSlot(4, kCode)},
    {"work zipcode", AddressSlot(4, kCode)},
    {"work zip", AddressSlot(4, kCode)},
    {"business country/region", AddressSlot(4, kCountry)},
    {"work country", AddressSlot(4, kCountry)},
    {"other street", AddressSlot(5, kStreet)},
    {"other street 2", AddressSlot(5, kStreet2)},
    {"other street 3", AddressSlot(5, kStreet3)},
    {"other city", AddressSlot(5, kCity)},
    {"other state", AddressSlot(5, kRegion)},
    {"other postal code", AddressSlot(5, kCode)},
    {"other country/region", AddressSlot(5, kCountry)},
};

// Nine, matching the single digit 1 to 9 that NumberedPhoneSlot accepts.
constexpr int kNumberedPhones = kNumberedType0 - kNumberedPhone0;

// Strips outer blanks and tabs and lowers A to Z only; bytes of accented letters pass unchanged,
// whatever the character set of the file.
std::string Normalised(const std::string& header) {
  size_t begin = 0, end = header.size();
  while (begin < end && (header[begin] == ' ' || header[begin] == '\t')) ++begin;
  while (end > begin && (header[end - 1] == ' ' || header[end - 1] == '\t')) --end;
  std::string out = header.substr(begin, end - begin);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// Google's "phone N - value", "phone N - type" and "phone N - label".
int NumberedPhoneSlot(const std::string& key) {
  // The shortest key, "phone 1 - type", has 14 characters; testing the size first keeps key[6] and
  // the substr calls in range. Two-digit numbers fail here: in "phone 10 - value" the three
  // characters from position 7 are "0 -".
  if (key.size() < 14 || key.rfind("phone ", 0) != 0 || key[6] < '1' || key[6] > '9' ||
      key.substr(7, 3) != " - ") {
    return kNone;
  }
  // Counts from 0: "phone 2 - value" gives n = 1 and slot 27, and its type goes to slot 36.
  const int n = key[6] - '1';
  const std::string what = key.substr(10);
  if (what == "value") return kNumberedPhone0 + n;
  if (what == "type" || what == "label") return kNumberedType0 + n;
  return kNone;
}

int SlotOf(const std::string& header) {
  const std::string key = Normalised(header);
  for (const Column& c : kColumns) {
    if (key == c.header) return c.slot;
  }
  return NumberedPhoneSlot(key);
}

using Slots = std::array<std::string, kSlotCount>;

// When all are empty the last one is returned, which is then empty too, so callers need no
// separate case. The result refers into `s` and lives no longer than it.
const std::string& FirstOf(const Slots& s, int from, int to) {
  for (int i = from; i <= to; ++i) {
    if (!s[i].empty()) return s[i];
  }
  return s[to];
}

// The LF between the lines is what SetAddressLines splits the street at again, so each column gets
// an address line of its own while there is room.
std::string StreetLines(const Slots& s, int set) {
  std::string street;
  for (AddressPart part : {kStreet, kStreet2, kStreet3}) {
    const std::string& line = s[AddressSlot(set, part)];
    if (line.empty()) continue;
    if (!street.empty()) street += '\n';
    street += line;
  }
  return street;
}

void SetAddress(Contact& c, const Slots& s) {
  // Columns that already are the three address lines win over every address set and are copied as
  // they stand, a blank line between them included.
  if (!s[kOwnAddr1].empty() || !s[kOwnAddr2].empty() || !s[kOwnAddr3].empty()) {
    c.addr[0] = s[kOwnAddr1];
    c.addr[1] = s[kOwnAddr2];
    c.addr[2] = s[kOwnAddr3];
    return;
  }
  // The first set with any text is used alone; parts of different sets are never mixed. If no set
  // has text, the address lines stay empty.
  for (int set = 0; set < kSetCount; ++set) {
    PostalAddress a;
    a.street = StreetLines(s, set);
    a.extended = s[AddressSlot(set, kExtended)];
    a.poBox = s[AddressSlot(set, kPoBox)];
    a.locality = s[AddressSlot(set, kCity)];
    a.region = s[AddressSlot(set, kRegion)];
    a.postalCode = s[AddressSlot(set, kCode)];
    a.country = s[AddressSlot(set, kCountry)];
    const bool structured =
        !(a.street + a.extended + a.poBox + a.locality + a.region + a.postalCode + a.country)
             .empty();
    // The formatted text repeats the whole address, so it serves only when no separate part is
    // given; used alongside them it would print the address twice.
    if (!structured) a.street = s[AddressSlot(set, kFormatted)];
    if (a.street.empty() && !structured) continue;
    SetAddressLines(c, a);
    return;
  }
}

// Google puts several values of one kind in one field, " ::: " between them.
std::string FirstValue(const std::string& field) {
  // Without a separator find gives npos, and substr then returns the whole field.
  return field.substr(0, field.find(" ::: "));
}

// Looks for the word anywhere in the type and ignores case, so "Home Fax" and "* work fax" are
// both caught.
bool FaxOrPager(const std::string& type) {
  const std::string lower = Normalised(type);
  return lower.find("fax") != std::string::npos || lower.find("pager") != std::string::npos;
}

// The number to dial: the first of the plain phone columns; Google's numbered
// phones, the one starred as the main one first, never a fax or a pager; then
// the mobile, home, work and other phones.
std::string ChosenPhone(const Slots& s) {
  for (int i = kPhone0; i <= kPhone0 + 3; ++i) {
    if (!s[i].empty()) return s[i];
  }
  const std::string* numbered = nullptr;
  for (int n = 0; n < kNumberedPhones; ++n) {
    const std::string& value = s[kNumberedPhone0 + n];
    const std::string& type = s[kNumberedType0 + n];
    if (value.empty() || FaxOrPager(type)) continue;
    // A star ends the search at once, even if an unstarred number was met earlier. Fax and pager
    // are ruled out before this, so a starred fax is not chosen.
    if (type.starts_with("*")) return FirstValue(value);
    // Only the first unstarred number is remembered; it counts once the loop has found no starred
    // one.
    if (numbered == nullptr) numbered = &value;
  }
  if (numbered != nullptr) return FirstValue(*numbered);
  return FirstOf(s, kPhone0 + 4, kPhoneLast);
}

Contact ContactFromSlots(const Slots& s) {
  Contact c;
  // PersonName is empty without a family name. The order is then the full-name column, the given
  // and middle names, and last the company.
  c.name = PersonName(s[kLast], s[kFirst], s[kMiddle]);
  bool companyUsed = false;
  if (c.name.empty()) c.name = s[kName];
  if (c.name.empty()) c.name = JoinWords({s[kFirst], s[kMiddle]});
  if (c.name.empty()) {
    c.name = s[kCompany];
    // Keeps a company that already serves as the name from being repeated in the note.
    companyUsed = true;
  }
  SetAddress(c, s);
  c.phone = ChosenPhone(s);
  c.note = s[kNote];
  // The comparison also covers a company equal to a name taken from another column. The email
  // address is used only if the note is still empty after this.
  if (c.note.empty() && !companyUsed && s[kCompany] != c.name) c.note = s[kCompany];
  if (c.note.empty()) c.note = FirstValue(s[kEmail]);
  return c;
}

// The rows a header row may follow, past notes at the top of the file.
constexpr int kHeaderRows = 10;
// Fields of a row kept before the header row says how many there are.
constexpr size_t kHeaderFields = 1024;

struct CsvRow {
  int line = 0;  // where the row begins
  std::vector<std::string> fields;
  bool textPast = false;  // a field past those kept holds text
};

// End is a normal finish of the input; with Fault the InputError has been filled in.
enum class RowRead { Row, End, Fault };

// Splits the lines of the input into rows. A quoted field may hold
// separators, doubled quotes and line ends (as LF, whatever the file's).
class RowReader {
 public:
  explicit RowReader(LineReader& lines) : lines_(lines) {}

  // The next row that is not a blank line, its fields separated by
  // `delimiter` (0: as the row's first line suggests); fields past `keep`
  // are only looked at for text. Refuses a quoted field without its closing
  // quote and text after a closing quote, with the line where that is.
  RowRead Next(char delimiter, size_t keep, CsvRow& row, InputError& error) {
    do {
      if (!lines_.Next(line_)) return RowRead::End;
    } while (line_.empty());
    // Taken before the fields are read, since a quoted field may move the reader on to later
    // lines.
    row.line = lines_.LineNumber();
    row.fields.clear();
    row.textPast = false;
    delimiter_ = delimiter != 0 ? delimiter : CsvDelimiter(line_);
    pos_ = 0;
    for (;;) {
      std::string field;
      // A quote is special only as the first character of a field; in an unquoted field it is
      // ordinary text.
      if (pos_ < line_.size() && line_[pos_] == '"') {
        if (!ReadQuoted(field, error)) return RowRead::Fault;
      } else {
        const size_t end = std::min(line_.find(delimiter_, pos_), line_.size());
        field.assign(line_.substr(pos_, end - pos_));
        pos_ = end;
      }
      if (row.fields.size() < keep) {
        row.fields.push_back(std::move(field));
      } else if (!field.empty()) {
        row.textPast = true;
      }
      // The test comes before the step over the delimiter, so a delimiter at the line's end yields
      // one more empty field: "a," gives "a" and "".
      if (pos_ >= line_.size()) return RowRead::Row;
      ++pos_;  // the delimiter; a field follows it, empty at the line's end
    }
  }

  char Delimiter() const { return delimiter_; }

 private:
  bool ReadQuoted(std::string& field, InputError& error) {
    // Remembered for the error message: by the time the input runs out, LineNumber has moved on
    // from the line where the quote opened.
    const int begun = lines_.LineNumber();
    ++pos_;  // the opening quote
    for (;;) {
      if (pos_ >= line_.size()) {
        if (!lines_.Next(line_)) {
          error = {begun, "a quoted field begun on this line has no closing quote"};
          return false;
        }
        // The line break belongs to the field, and reading goes on at the start of the new line.
        Add(field, "\n");
        pos_ = 0;
        continue;
      }
      if (line_[pos_] == '"') {
        // A doubled quote stands for one: "5"" pipe" in quotes reads as 5" pipe. It must be tested
        // before a lone quote is taken as the closing one.
        if (pos_ + 1 < line_.size() && line_[pos_ + 1] == '"') {
          Add(field, "\"");
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      const size_t quote = std::min(line_.find('"', pos_), line_.size());
      Add(field, line_.substr(pos_, quote - pos_));
      pos_ = quote;
    }
    if (pos_ < line_.size() && line_[pos_] != delimiter_) {
      error = {lines_.LineNumber(), "text follows the closing quote of a field"};
      return false;
    }
    return true;
  }

  // No field needs more than a line may hold; the rest goes.
  static void Add(std::string& field, std::string_view text) {
    // Text past the limit is dropped but still scanned by the caller, so the closing quote is
    // found and the next field starts in the right place.
    if (field.size() < LineReader::kMaxLine) {
      field.append(text.substr(0, LineReader::kMaxLine - field.size()));
    }
  }

  LineReader& lines_;
  std::string_view line_;
  size_t pos_ = 0;
  char delimiter_ = ',';
};

// True for rows of bare delimiters such as ",,,", which spreadsheets leave below their data.
bool AllEmpty(const CsvRow& row) {
  for (const std::string& f : row.fields) {
    if (!f.empty()) return false;
  }
  return true;
}

// The slot of each column; false when the row names none of them.
bool HeaderSlots(const CsvRow& row, std::vector<int>& slots) {
  slots.clear();
  bool known = false;
  for (const std::string& header : row.fields) {
    // Unknown headers get kNone instead of being left out, so that slots[i] stays the slot of
    // field i.
    slots.push_back(SlotOf(header));
    known = known || slots.back() != kNone;
  }
  return known;
}

// The row must have no more fields than `slots`; ReadCsv ensures it by passing slots.size() as the
// number to keep. A shorter row leaves its remaining slots empty.
Contact ContactFromRow(const CsvRow& row, const std::vector<int>& slots, Charsets& charsets) {
  Slots values;
  bool windows1252 = false;
  for (size_t i = 0; i < row.fields.size(); ++i) {
    if (slots[i] == kNone || !values[slots[i]].empty()) continue;
    const std::string& field = row.fields[i];
    // Decided field by field, so one file may mix both encodings. A single converted field is
    // enough to flag the contact.
    if (IsUtf8(field)) {
      values[slots[i]] = field;
    } else {
      // Spreadsheets write the character set of the system they run on.
      charsets.ToUtf8("WINDOWS-1252", field, values[slots[i]]);
      windows1252 = true;
    }
  }
  Contact c = ContactFromSlots(values);
  c.line = row.line;
  c.windows1252 = windows1252;
  return c;
}

}  // namespace

// Counts only outside quotes and up to the first unquoted line end. Any comma beats any number of
// semicolons, which beat tabs: "Name;Phone" gives ';', and a quoted "a;b" followed by ,c gives
// ','.
char CsvDelimiter(std::string_view text) {
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
    // A doubled quote flips the state twice and so leaves it as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (commas > 0) return ',';
  if (semicolons > 0) return ';';
  if (tabs > 0) return '\t';
  return ',';
}

// Contacts are handed to `take` before the rest of the input has been read, so a false result may
// come after some were delivered.
bool ReadCsv(LineReader& lines, Charsets& charsets, const ContactSink& take, int& linesBefore,
             InputError& error) {
  linesBefore = 0;
  RowReader rows(lines);
  CsvRow row;
  std::vector<int> slots;
  for (int tried = 0;; ++tried) {
    // The delimiter is guessed anew for each row tried, because notes above the header may hold
    // other punctuation.
    const RowRead read = rows.Next(0, kHeaderFields, row, error);
    if (read == RowRead::Fault) return false;
    if (read == RowRead::End && tried == 0) {
      error = {1, "the input is empty: no header row naming the columns"};
      return false;
    }
    // Blank lines are not counted as tries. The first ten rows are examined; an eleventh is read
    // but refused without a look at its headers.
    if (read == RowRead::End || tried == kHeaderRows) {
      error = {1,
               "no header row: none of the first rows names a column of a name, address, "
               "phone or note (such as Name, Phone)"};
      return false;
    }
    if (HeaderSlots(row, slots)) break;
  }
  linesBefore = row.line - 1;
  // The header's delimiter holds for all rows below, so a comma inside a data row of a semicolon
  // file does not split it.
  const char delimiter = rows.Delimiter();
  for (;;) {
    const RowRead read = rows.Next(delimiter, slots.size(), row, error);
    if (read != RowRead::Row) return read == RowRead::End;
    // Empty extra fields are let through; only text with no column to belong to is refused. This
    // comes before the AllEmpty test, which sees just the kept fields and would skip such a row
    // silently.
    if (row.textPast) {
      error = {row.line, "the row has more fields than the header row (" +
                             std::to_string(slots.size()) + ")"};
      return false;
    }
    if (AllEmpty(row)) continue;
    Contact c = ContactFromRow(row, slots, charsets);
    take(c);
  }
}

// After a failure `contacts` still holds those read before the fault, so the caller has to look at
// the result first. The sink may move each contact away, as ReadCsv does not use it after the
// call.
bool ImportCsv(std::string_view text, std::vector<Contact>& contacts, InputError& error) {
  contacts.clear();
  TextSource source(text);
  LineReader lines(source);
  Charsets charsets;
  int linesBefore = 0;
  return ReadCsv(
      lines, charsets, [&](Contact& c) { contacts.push_back(std::move(c)); }, linesBefore, error);
}

namespace {

void AppendCsvField(std::string& out, const std::string& text) {
  // Outer blanks are quoted too, for readers that trim bare fields. A semicolon needs no quotes,
  // since the rows always use commas.
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

// The six fields keep a fixed order, and empty ones are written as well, so every row has five
// separators between its fields.
std::string CsvRows(const std::vector<DirEntry>& entries) {
  std::string out;
  for (const DirEntry& e : entries) {
    const Contact c = ContactFromEntry(e);
    const std::string* fields[] = {&c.name, &c.addr[0], &c.addr[1], &c.addr[2], &c.phone, &c.note};
    for (int i = 0; i < 6; ++i) {
      if (i > 0) out += ',';
      AppendCsvField(out, *fields[i]);
    }
    out += "\r\n";
  }
  return out;
}

std::string ExportCsv(const std::vector<DirEntry>& entries) {
  // Nothing is put between the two, so the header constant has to bring its own line end.
  return std::string(kCsvHeaderLine) + CsvRows(entries);
}

}  // namespace korva
