/*
 * Turns CSV text into contacts, and directory entries into CSV text. Import picks the separator,
 * splits the whole text into rows, maps each header to a slot number, then drops a row's fields
 * into an array of slots from which one contact is built. The slots keep the many header spellings
 * apart from the rules that choose between names, addresses and phones. Export writes six fixed
 * columns whose headers the import recognises, so its output can be read back.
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
  // Sixteen phone slots, of which the lowest filled one supplies the contact's only number.
  kPhone0,
  kPhoneLast = kPhone0 + 15,
  // First slot of the address block; everything from here on is computed by `AddressSlot`.
  kAddressSets,
  // Negative, so it is no array index and must be tested for before a slot is used.
  kNone = -1,
};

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
  // Counts the parts and so must stay last; it is also the distance between two address sets.
  kAddressParts
};
// Must be greater than the highest set number used in `kColumns`, since it sizes the slot array
// and bounds the search in `SetAddress`.
constexpr int kSetCount = 6;
constexpr int kSlotCount = kAddressSets + kSetCount * kAddressParts;

// The sets lie one after another, `kAddressParts` (10) slots each: with `kAddressSets` at 26, the
// city of set 1 is 26 + 10 + 5 = 41.
constexpr int AddressSlot(int set, AddressPart part) {
  return kAddressSets + set * kAddressParts + part;
}

struct Column {
  const char* header;  // lower case
  int slot;
};

// Preference comes from the slot numbers, not from the order of this table: lower phone slots and
// lower address sets win. Headers that share a slot are alternatives, and the leftmost column with
// text in a row fills it. Headers must be in lower case here, or `SlotOf` cannot match them.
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
    {"phone 1 - value", kPhone0 + 4},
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
    {"phone 2 - value", kPhone0 + 12},
    {"phone 3 - value", kPhone0 + 13},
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

// Must keep the order of `fields` in `ExportCsv`. In lower case each of these names is also in
// `kColumns`, which lets an exported file be imported again.
constexpr const char* kOwnHeader = "Name,Address 1,Address 2,Address 3,Phone,Note";

// Trims blanks and tabs at both ends and lowers ASCII letters only, so the bytes of UTF-8
// characters pass unchanged. " Last Name " becomes "last name"; blanks inside stay.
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

int SlotOf(const std::string& header) {
  const std::string key = Normalised(header);
  for (const Column& c : kColumns) {
    if (key == c.header) return c.slot;
  }
  return kNone;
}

using Slots = std::array<std::string, kSlotCount>;

// When all are empty the result is the last slot, itself empty, so the reference refers to a real
// string either way.
const std::string& FirstOf(const Slots& s, int from, int to) {
  for (int i = from; i <= to; ++i) {
    if (!s[i].empty()) return s[i];
  }
  return s[to];
}

// Joins the filled street columns with '\n', which `SetAddressLines` splits again. An empty middle
// column is skipped and leaves no blank line.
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

// Ready-made address lines win over every set and are copied as they are, gaps included, so an
// exported entry keeps its lines in place. Otherwise the first set with any text is laid out and
// later sets are not used; parts of different sets are never mixed.
void SetAddress(Contact& c, const Slots& s) {
  if (!s[kOwnAddr1].empty() || !s[kOwnAddr2].empty() || !s[kOwnAddr3].empty()) {
    c.addr[0] = s[kOwnAddr1];
    c.addr[1] = s[kOwnAddr2];
    c.addr[2] = s[kOwnAddr3];
    return;
  }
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
    // The formatted text repeats what the separate parts say, so it serves only when all of them
    // are empty. Line ends inside it become separate address lines.
    if (!structured) a.street = s[AddressSlot(set, kFormatted)];
    if (a.street.empty() && !structured) continue;
    SetAddressLines(c, a);
    return;
  }
}

// The name is tried in this order: family name with given names, the full-name column, given names
// alone, then the company. Family "Berg" and given "Ann" make "Berg, Ann" even if a full-name
// column is filled too.
Contact ContactFromSlots(const Slots& s) {
  Contact c;
  c.name = PersonName(s[kLast], s[kFirst], s[kMiddle]);
  bool companyUsed = false;
  if (c.name.empty()) c.name = s[kName];
  if (c.name.empty()) c.name = JoinWords({s[kFirst], s[kMiddle]});
  if (c.name.empty()) {
    c.name = s[kCompany];
    // Remembers that the company already stands as the name, so it is not repeated in the note.
    companyUsed = true;
  }
  SetAddress(c, s);
  c.phone = FirstOf(s, kPhone0, kPhoneLast);
  c.note = s[kNote];
  // The comparison covers a file whose name column itself holds the company. The e-mail address is
  // the last resort for the note.
  if (c.note.empty() && !companyUsed && s[kCompany] != c.name) c.note = s[kCompany];
  if (c.note.empty()) c.note = s[kEmail];
  return c;
}

bool IsEmpty(const Contact& c) {
  return (c.name + c.addr[0] + c.addr[1] + c.addr[2] + c.phone + c.note).empty();
}

// The end of the text counts as a line end, so the last row needs no line break. The length is
// tested first, which keeps `text[pos]` in range.
bool AtLineEnd(std::string_view text, size_t pos) {
  return pos >= text.size() || text[pos] == '\r' || text[pos] == '\n';
}

// Steps over a line end (CR LF, LF or CR) at `pos`, counting it.
void SkipLineEnd(std::string_view text, size_t& pos, int& line) {
  if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
  ++pos;
  ++line;
}

// Expects `pos` on the opening quote and leaves it just past the closing one. Separators and line
// ends inside are kept as text.
bool ReadQuoted(std::string_view text, size_t& pos, int& line, std::string& field,
                InputError& error) {
  // `line` moves on inside a field of several lines, but the error should name where the quote was
  // opened.
  const int begun = line;
  ++pos;  // the opening quote
  for (;;) {
    if (pos >= text.size()) {
      error = {begun, "a quoted field begun on this line has no closing quote"};
      return false;
    }
    const char c = text[pos];
    if (c == '"') {
      // Two quotes stand for one and do not end the field: "a""b" in quotes reads as a"b.
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        field += '"';
        pos += 2;
        continue;
      }
      ++pos;
      return true;
    }
    // A CR LF pair is counted once, at its LF; a CR alone counts by itself.
    if (c == '\n' || (c == '\r' && (pos + 1 >= text.size() || text[pos + 1] != '\n'))) ++line;
    field += c;
    ++pos;
  }
}

}  // namespace

// Looks at the first line only, outside quotes. A doubled quote flips `quoted` twice and so
// changes nothing, and a line break within quotes does not end the scan. One comma outweighs any
// number of semicolons: "a;b;c,d" gives ','.
char CsvDelimiter(std::string_view text) {
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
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

// Rows read before a fault stay in `rows`, so a caller should use them only when the result is
// true.
bool ParseCsv(std::string_view text, char delimiter, std::vector<CsvRow>& rows, InputError& error) {
  rows.clear();
  size_t pos = 0;
  int line = 1;
  while (pos < text.size()) {
    CsvRow row;
    row.line = line;
    // Each pass starts with `pos` inside the text: the outer loop checks it for the first field,
    // the test before `continue` for the others.
    for (;;) {
      std::string field;
      if (text[pos] == '"') {
        if (!ReadQuoted(text, pos, line, field, error)) return false;
        if (pos < text.size() && text[pos] != delimiter && !AtLineEnd(text, pos)) {
          error = {line, "text follows the closing quote of a field"};
          return false;
        }
      } else {
        // A quote is special only as a field's first character; in the middle of an unquoted field
        // it is ordinary text.
        while (pos < text.size() && text[pos] != delimiter && !AtLineEnd(text, pos)) {
          field += text[pos++];
        }
      }
      row.fields.push_back(std::move(field));
      if (pos < text.size() && text[pos] == delimiter) {
        ++pos;
        if (pos < text.size()) continue;
        // A separator at the very end of the text still has an empty field after it, so "a," gives
        // two. It is added here because another pass would read past the end.
        row.fields.emplace_back();
      }
      break;
    }
    if (pos < text.size()) SkipLineEnd(text, pos, line);
    // A blank line parses as one empty field. A row of separators alone has more fields and is
    // kept at this stage.
    const bool blankLine = row.fields.size() == 1 && row.fields[0].empty();
    if (!blankLine) rows.push_back(std::move(row));
  }
  return true;
}

// A fault in a later row can leave the contacts of earlier rows in `contacts`; they count only
// when the result is true.
bool ImportCsv(std::string_view text, std::vector<Contact>& contacts, InputError& error) {
  contacts.clear();
  // Left in place, the mark would become part of the first header, which would then match no
  // column.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<CsvRow> rows;
  if (!ParseCsv(text, CsvDelimiter(text), rows, error)) return false;
  if (rows.empty()) {
    error = {1, "no header row naming the columns"};
    return false;
  }
  std::vector<int> slots;
  bool known = false;
  for (const std::string& header : rows[0].fields) {
    slots.push_back(SlotOf(header));
    known = known || slots.back() != kNone;
  }
  // Without this check, a file lacking a header row would lose its first contact unnoticed and
  // import nothing from the rest.
  if (!known) {
    error = {rows[0].line, "the header row names no column of a name, address, phone or note"};
    return false;
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    // Made anew for each row, so a short row leaves its missing columns empty instead of
    // inheriting the previous row's text.
    Slots values;
    for (size_t i = 0; i < row.fields.size(); ++i) {
      if (i >= slots.size()) {
        // Extra separators at the end of a row do no harm; extra text is refused because no header
        // says what it is.
        if (row.fields[i].empty()) continue;
        error = {row.line, "the row has more fields than the header row (" +
                               std::to_string(slots.size()) + ")"};
        return false;
      }
      // The first filled column keeps a shared slot: with "Mobile Phone" empty and "Cell Phone"
      // filled, the latter is used.
      if (slots[i] != kNone && values[slots[i]].empty()) values[slots[i]] = row.fields[i];
    }
    Contact c = ContactFromSlots(values);
    if (!IsEmpty(c)) contacts.push_back(std::move(c));
  }
  return true;
}

namespace {

// Quotes a field that holds a comma, quote or line end, or that begins or ends with a blank, and
// doubles the quotes inside it.
void AppendCsvField(std::string& out, const std::string& text) {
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

std::string ExportCsv(const std::vector<DirEntry>& entries) {
  std::string out = std::string(kOwnHeader) + "\r\n";
  for (const DirEntry& e : entries) {
    const Contact c = ContactFromEntry(e);
    // The order must match `kOwnHeader`.
    const std::string* fields[] = {&c.name, &c.addr[0], &c.addr[1], &c.addr[2], &c.phone, &c.note};
    for (int i = 0; i < 6; ++i) {
      if (i > 0) out += ',';
      AppendCsvField(out, *fields[i]);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace korva
