// korvadir's formats: the text conversion, CSV and vCard in and out, and
// round trips of whole directories through both.
#include <gtest/gtest.h>

#include <fstream>

#include "tools/korvadir/contact.h"
#include "tools/korvadir/csvformat.h"
#include "tools/korvadir/vcard.h"

namespace korva {
namespace {

// Opened in binary so that CR LF pairs, byte-order marks and windows-1252 bytes reach the
// importers unchanged. A file that cannot be opened gives an empty string rather than a failure
// here, so a wrong path shows up later, in the checks on what was imported.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KORVADIR_FIXTURES) + "/" + name, std::ios::binary);
  // The empty braces stand for the end-of-stream iterator, so the whole file is read.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes text already in code page 437, one byte per character, and bypasses Utf8ToCp437. That lets
// a test put codes in a field directly, such as \xDB or \x82.
DirEntry Entry(const std::string& name, const std::string& a1, const std::string& a2,
               const std::string& a3, const std::string& phone, const std::string& note) {
  // Starting from a blank entry leaves nothing uninitialised, Reserved included, which no argument
  // sets.
  DirEntry e = BlankEntry();
  SetField(e.Name, name);
  SetField(e.Addr1, a1);
  SetField(e.Addr2, a2);
  SetField(e.Addr3, a3);
  SetField(e.Phone, phone);
  SetField(e.Note, note);
  return e;
}

// Gives the text of an entry in the order the expected lists use: name, three address lines,
// phone, note. Reserved is left out, so comparing two of these lists says nothing about it.
std::vector<std::string> Fields(const DirEntry& e) {
  return {FieldText(e.Name),  FieldText(e.Addr1), FieldText(e.Addr2),
          FieldText(e.Addr3), FieldText(e.Phone), FieldText(e.Note)};
}

// One TextCounts goes through all the conversions, so the totals cover the whole list. A field cut
// in the second of three contacts still shows after the third is converted.
std::vector<DirEntry> Entries(const std::vector<Contact>& contacts, TextCounts& counts) {
  std::vector<DirEntry> out;
  for (const Contact& c : contacts) out.push_back(EntryFromContact(c, counts));
  return out;
}

// The count is of characters, not of bytes put out: two double quotes, an apostrophe and an
// ellipsis count 4, although the ellipsis alone becomes three dots. Bytes that are not UTF-8 count
// one by one, so FF C0 AF gives three question marks.
TEST(KorvadirText, Utf8ToCp437ReplacesAndCountsWhatCodePage437Lacks) {
  struct Case {
    std::string in, out;
    int replaced;
  } cases[] = {
      {"M\xC3\xBCller", "M\x81ller", 0},  // ü has a code
      {"\xC3\x85kesson",
       "\x8F"
       "kesson",
       0},                              // Å
      {"\xC5\x81ukasz", "Lukasz", 1},   // Ł: its base letter
      {"\xF0\x9F\x98\x80", "?", 1},     // an emoji
      {"a\tb\r\nc", "a b  c", 0},       // line breaks and tabs become blanks
      {"bell\x07", "bell?", 1},         // a control never stored as one
      {"\xFF\xC0\xAF", "???", 3},       // not UTF-8, an overlong form
      {"\xEF\xBB\xBFName", "Name", 0},  // byte-order mark
      {"it\xE2\x80\x99s \xE2\x80\x9Cok\xE2\x80\x9D\xE2\x80\xA6", "it's \"ok\"...", 4},
      {"e\xCC\x81", "\x82", 0},     // composed first: e and a combining acute are é
      {"q\xCC\x81", "q", 1},        // a combining accent that composes with nothing goes
      {"\xE1\xBB\x85", "e", 1},     // ễ: its plain letter
      {"\xE2\x98\xBA", "\x01", 0},  // the smiling face is code 1
      {"\xC2\xA0", "\xFF", 0},      // no-break space
  };
  for (const Case& c : cases) {
    // Passed by reference, so it starts at 0 again for each case and the counts stay independent.
    int replaced = 0;
    EXPECT_EQ(Utf8ToCp437(c.in, replaced), c.out) << c.in;
    EXPECT_EQ(replaced, c.replaced) << c.in;
  }
}

// Four fields sit at the edge of the limit and one passes it. A change in how length is measured
// shows as a cut count other than 1.
TEST(KorvadirText, FieldsOver32CharactersAreCutAndCounted) {
  Contact c;
  c.name = std::string(32, 'n');                // fits
  c.addr[0] = std::string(33, 'a');             // one too many
  c.note = std::string(32, 'x') + "   ";        // only blanks past 32
  // Length has to be taken after conversion: the ü is two bytes in UTF-8 but one in code page 437,
  // so the field comes to exactly 32.
  c.phone = std::string(31, '5') + "\xC3\xBC";  // 32 characters, 33 bytes of UTF-8
  TextCounts counts;
  const DirEntry e = EntryFromContact(c, counts);
  // The 33 letters of the first address line are the one cut. Losing the three blanks after the
  // note's 32 letters does not count, as no text goes with them.
  EXPECT_EQ(counts.cut, 1);
  EXPECT_EQ(FieldText(e.Addr1), std::string(32, 'a'));
  EXPECT_EQ(FieldText(e.Phone), std::string(31, '5') + "\x81");
  EXPECT_EQ(e.Reserved, 0);
}

// Street and extended part take the first two lines, which leaves one line for town, postal code
// and country together. With a line to spare the country gets its own, as the Google case further
// down shows.
TEST(KorvadirText, AddressPartsFillThreeLinesAndTheRestJoinsTheThird) {
  Contact c;
  PostalAddress a;
  a.street = "77 Birch Court";
  a.extended = "Apt 12";
  a.locality = "Eastwood";
  // The leading blank is deliberate: the joined line must have one blank between town and code,
  // not two.
  a.postalCode = " 123 45";
  a.country = "Sweden";
  SetAddressLines(c, a);
  EXPECT_EQ(c.addr[0], "77 Birch Court");
  EXPECT_EQ(c.addr[1], "Apt 12");
  EXPECT_EQ(c.addr[2], "Eastwood 123 45, Sweden");
}

// Every byte a field can hold except code 0 (shown as a blank), in fields that
// hold the separators and escapes of both formats, fields of exactly 32
// characters, leading blanks and blank lines between address lines.
std::vector<DirEntry> AwkwardDirectory() {
  // The fifth entry, at index 4, is blank in all its fields. The round-trip test erases that index
  // from what it expects of CSV, so new entries belong after it.
  std::vector<DirEntry> entries = {
      Entry("Smith, Harriet", "14 Alder Lane", "Brookfield", "OR 97001", "555-0100", "Book club"),
      Entry("Adams Plumbing", "", "Suite 4", "", "A555-0104", "Say \"hi\"; then, wait"),
      Entry(", only given", " leading blank", "back\\slash", "semi;colon", "5,,123", "a\\nb"),
      Entry("Family,  Two  Blanks", "", "", "x", "tel:5", ""),
      Entry("", "", "", "", "", ""),
      Entry(std::string(32, '\xDB'), std::string(32, '\x82'), "", "", "", std::string(32, ',')),
  };
  // Codes 1 to 255 in order, among them tab, line feed, carriage return and quote, which the
  // formats must carry as data and not as structure. The counter is an int because a char could
  // not reach 256.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // Slices of 30 stay below the 32-character limit, so none is cut. 255 bytes make nine slices,
  // the last of 15 bytes, which brings the directory to 15 entries.
  for (size_t i = 0; i < all.size(); i += 30) {
    entries.push_back(
        Entry("Bytes " + std::to_string(i), all.substr(i, 30), "", "", all.substr(i, 5), ""));
  }
  return entries;
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves this function but not
// the test that called it.
void ExpectSameFields(const std::vector<DirEntry>& want, const std::vector<DirEntry>& got) {
  // Checked first, since the loop indexes both lists by the length of the first.
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(Fields(want[i]), Fields(got[i])) << "entry " << i + 1;
}

// The entries go out as text, come back as contacts and are converted to entries again, so
// exporter, importer and the code page conversion have to agree in both directions.
TEST(KorvadirRoundTrip, ExportThenImportGivesTheSameRecords) {
  const std::vector<DirEntry> entries = AwkwardDirectory();
  struct Format {
    const char* name;
    std::string text;
    bool vcard;
  } formats[] = {
      {"CSV", ExportCsv(entries), false},
      {"vCard 3.0", ExportVcards(entries, VcardVersion::V3), true},
      {"vCard 4.0", ExportVcards(entries, VcardVersion::V4), true},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    std::vector<Contact> contacts;
    InputError error;
    const bool ok =
        f.vcard ? ImportVcards(f.text, contacts, error) : ImportCsv(f.text, contacts, error);
    ASSERT_TRUE(ok) << error.line << ": " << error.message;
    TextCounts counts;
    std::vector<DirEntry> back = Entries(contacts, counts);
    // Exported characters all came from code page 437, so each must find its way back to its own
    // code. Equal fields with a count above 0 would still mean the conversion took a detour.
    EXPECT_EQ(counts.replaced, 0);
    EXPECT_EQ(counts.cut, 0);
    // CSV passes over a row without any text; a vCard keeps the empty card.
    std::vector<DirEntry> want = entries;
    // Index 4 is the blank entry of AwkwardDirectory, so CSV is expected to return 14 of the 15.
    if (!f.vcard) want.erase(want.begin() + 4);
    ExpectSameFields(want, back);
  }
}

// Inputs the fuzzer found whose entries did not come back the same after an
// export and an import.
TEST(KorvadirRoundTrip, ImportedEntriesSurviveAnExportAndAnImport) {
  // The first input has a tel: URI whose number itself begins with tel:. A phone that looks like a
  // URI has to be written so that the next import does not strip the prefix a second time.
  const std::string inputs[] = {
      "BEGIN:VCARD\nVERSION:3.0\nTEL;VALUE=uri:tel:tel:5\nEND:VCARD\n",
      Fixture("../../corpus/fuzz_vcard_import/tel-uri-holding-tel-scheme.vcf"),
  };
  for (const std::string& input : inputs) {
    // The second list is used for both versions without being cleared. The size check then holds
    // only if an import replaces what the list held instead of adding to it.
    std::vector<Contact> contacts, again;
    InputError error;
    ASSERT_TRUE(ImportVcards(input, contacts, error)) << error.message;
    TextCounts counts;
    const std::vector<DirEntry> entries = Entries(contacts, counts);
    // Both versions start from the same entries, so a failure in one does not depend on the other.
    for (VcardVersion version : {VcardVersion::V3, VcardVersion::V4}) {
      ASSERT_TRUE(ImportVcards(ExportVcards(entries, version), again, error)) << error.message;
      // Compared with the entries of the first import, not with the raw input: what the first
      // import made of the text is the reference here. The counts are not checked.
      ExpectSameFields(entries, Entries(again, counts));
    }
  }
}

// Code \xDB is the full block, three bytes in UTF-8, so 32 of them make 96 bytes and the name
// cannot fit on one line.
TEST(KorvadirVcard, ExportedLinesAreFoldedAt75BytesWithoutSplittingACharacter) {
  const std::string text =
      ExportVcards({Entry(std::string(32, '\xDB'), "", "", "", "", "")}, VcardVersion::V3);
  size_t start = 0;
  // Walks the text from one CR LF to the next. The line taken excludes its line end, which is how
  // the limit of 75 counts.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 75u) << line;
    ASSERT_FALSE(line.empty());
    // Skips the blank that marks a continuation, then looks at the first byte of content. Bytes of
    // the form 10xxxxxx sit inside a UTF-8 character, so one here would mean the fold fell in its
    // middle.
    EXPECT_NE(static_cast<unsigned char>(line[line[0] == ' ' ? 1 : 0]) & 0xC0, 0x80) << line;
  }
  // Without at least one fold the checks in the loop would pass and prove nothing.
  EXPECT_NE(text.find("\r\n "), std::string::npos);
}

// Covers the whole path from a file to stored fields, so the expected strings are in code page
// 437: \x8F is Å and \x94 is ö.
TEST(KorvadirVcard, APhoneExportComesInAsExpected) {
  std::vector<Contact> contacts;
  InputError error;
  ASSERT_TRUE(ImportVcards(Fixture("phone.vcf"), contacts, error)) << error.message;
  TextCounts counts;
  const std::vector<DirEntry> entries = Entries(contacts, counts);
  ASSERT_EQ(entries.size(), 3u);
  // Grouped properties, the preferred phone, folded address and escapes.
  EXPECT_EQ(Fields(entries[0]),
            (std::vector<std::string>{"Lindqvist, Maja", "77 Birch Court", "Apt 12",
                                      "Eastwood 123 45, Sweden", "+46 70 555 01 77",
                                      "Tennis, Tuesdays Thursdays"}));
  // vCard 4.0: PREF=1 wins, a tel: URI with its extension, a street of two lines.
  EXPECT_EQ(Fields(entries[1]),
            (std::vector<std::string>{"\x8Fkesson, Bj\x94rn", "Storgatan 1", "Plan 3",
                                      "G\x94teborg 411 38", "+46-70-555-0143,12",
                                      "A note that goes on well past th"}));
  // No N: the name is FN; the photo is passed over.
  EXPECT_EQ(Fields(entries[2]),
            (std::vector<std::string>{"Brookfield Library", "", "", "", "555-0145", ""}));
  // The one cut is the second entry's note, which stops after 32 characters at "past th".
  EXPECT_EQ(counts.cut, 1);
  EXPECT_EQ(counts.replaced, 0);
}

using Importer = bool (*)(std::string_view, std::vector<Contact>&, InputError&);

// Input an importer takes as one contact, and the fields of the entry made of it.
struct OneContact {
  // Put into each failure message, since the cases share the same checks and a line number would
  // not tell them apart.
  const char* what;
  std::string text;
  // Six strings in the order Fields returns them, in code page 437.
  std::vector<std::string> fields;
};

// The ASSERTs end the run at the first case that is refused or gives another number of contacts,
// and later cases are then not tried. A difference in the fields alone lets the loop go on.
void ExpectOneContact(Importer import, const std::vector<OneContact>& cases) {
  for (const OneContact& c : cases) {
    std::vector<Contact> contacts;
    InputError error;
    ASSERT_TRUE(import(c.text, contacts, error)) << c.what << ": " << error.message;
    ASSERT_EQ(contacts.size(), 1u) << c.what;
    TextCounts counts;
    EXPECT_EQ(Fields(EntryFromContact(contacts[0], counts)), c.fields) << c.what;
  }
}

// A card's lines between its BEGIN and END.
bool ImportCardBody(std::string_view body, std::vector<Contact>& contacts, InputError& error) {
  // The body must end in a line break, or the END marker would run on from its last property. The
  // mixed-case markers make each case also a check that case is ignored, and the BEGIN line shifts
  // error line numbers by one.
  return ImportVcards("BEGIN:vCard\n" + std::string(body) + "END:vCard\n", contacts, error);
}

// Shows what is kept when properties compete: the voice number wins although the fax comes first,
// and an e-mail address becomes the note when the card has none.
TEST(KorvadirVcard, QuirksOfOtherProgramsAreRead) {
  // Unfolding takes away the line break and one blank. Of the two blanks before CA the second
  // stays in the value, and joining the address parts absorbs it: "Mountain View CA 94043". After
  // a quoted-printable soft break no blank is taken, so " six" keeps its own, and the tab before
  // "or later" turns into a blank later on.
  const std::vector<OneContact> cases = {
      {"folded with two blanks, mixed-case markers, LF only",
       "FN:Tim Howes\nADR;TYPE=WORK:;;501 E. Middlefield Rd.;Mountain View;\n  CA; 94043;U.S.A.\n",
       {"Tim Howes", "501 E. Middlefield Rd.", "Mountain View CA 94043", "U.S.A.", "", ""}},
      {"fax numbers come last, an undefined escape keeps its character",
       "N:Dawson;Frank;;;\nTEL;TYPE=FAX:111\nTEL;TYPE=VOICE:222\nNOTE:B\\'C\n",
       {"Dawson, Frank", "", "", "", "222", "B'C"}},
      {"vCard 2.1 quoted-printable with a soft line break",
       "VERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=\nan;;;\nTEL;CELL;"
       "PREF:333\n",
       {"M\x81ller, Jan", "", "", "", "333", ""}},
      {"a soft line break before a blank: the next line goes on the value as it is",
       "VERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE:Ring after=\n six=\n\tor later\nFN:Bo\n",
       {"Bo", "", "", "", "", "Ring after six or later"}},
      {"ORG names a firm without N or FN; EMAIL is the note",
       "ORG:ABC\\, Inc.;Marketing\nEMAIL:info@abc.example\n",
       {"ABC, Inc.", "", "", "", "", "info@abc.example"}},
      {"a quoted parameter holding ':' and ';'",
       "FN;X-ID=\"a:b;c\":Quoted\n",
       {"Quoted", "", "", "", "", ""}},
      {"base64 values, 3.0 and 2.1 (the latter ISO-8859-1)",
       "FN;ENCODING=b:Wm/DqyBNw7xsbGVy\nNOTE;ENCODING=BASE64;CHARSET=ISO-8859-1:R3L832U=\n",
       {"Zo\x89 M\x81ller", "", "", "", "",
        "Gr\x81\xE1"
        "e"}},
      {"base64 lines not indented, a blank line after them, as vCard 2.1 has them",
       "VERSION:2.1\nFN;ENCODING=BASE64:Wm/Dqy\nBNw7xsbGVy\n\nPHOTO;ENCODING=BASE64;JPEG:\n/9j/"
       "4AAQ\n"
       "SkZJRg==\n\nTEL:555-0107\n",
       {"Zo\x89 M\x81ller", "", "", "", "555-0107", ""}},
      {"the whole address in the extended part, as Gmail writes it",
       "FN:Anna\nADR;TYPE=HOME:;Hauptstr. 5\\n10115 Berlin\\nDeutschland;;;;;\n",
       {"Anna", "Hauptstr. 5", "10115 Berlin", "Deutschland", "", ""}},
      {"raw windows-1252 bytes without CHARSET, and a set iconv does not know",
       "FN;CHARSET=X-NOSUCH:Ann\nNOTE:Caf\xE9 \x80 5\n",
       {"Ann", "", "", "", "", "Caf\x82 EUR 5"}},
      {"a combining accent is composed with its letter",
       "N:Le\xCC\x81vesque;Rene\xCC\x81\n",
       {"L\x82vesque, Ren\x82", "", "", "", "", ""}},
  };
  // The cases hold card bodies, so they go through ImportCardBody, which has the signature of an
  // importer.
  ExpectOneContact(ImportCardBody, cases);
}

// Whole files as phones and mail programs write them (tests/fixtures/korvadir).
TEST(KorvadirImportedFiles, ComeInAsExpected) {
  using FieldLists = std::vector<std::vector<std::string>>;
  // Literals such as "\xE1" "e" are split because a hex escape takes in all the hex digits that
  // follow it, and the e would be read as one.
  struct Case {
    const char* file;
    // One list per contact in file order. The second contact of linkedin.csv has six empty fields:
    // the importer still returns such a row, and leaving it out is up to ImportContacts.
    FieldLists entries;
    // One flag per contact, since a single file can mix sets: the first card of the Outlook file
    // is flagged and the second is not.
    std::vector<bool> windows1252;  // text that was not UTF-8 and named no set
  } cases[] = {
      {"outlook-2.1.vcf",  // vCard 2.1: windows-1252, ISO-8859-1, quoted-printable
       {{"Do\x89, Jane",
         "Hauptstra\xE1"
         "e 5",
         "Hinterhaus", "M\x81nchen 80331, Deutschland", "+49 89 555 0101",
         "Gr\x81\xE1"
         "e an M\x81ller; kommt dienstags"},
        {"M\x81ller, J\x94rg", "", "", "", "+49 151 555 0102", "joerg@example.test"}},
       {true, false}},
      {"ios.vcf",  // CR CR LF line ends, a folded note, a name written decomposed
       {{"L\x82vesque, Ren\x82", "", "", "", "+1 514 555 0103", "Met at the marina, asks for the"}},
       {false}},
      {"linkedin.csv",  // three lines of notes before the header row
       {{"Okafor, Ada", "", "", "", "", "Harbour Tools"}, {"", "", "", "", "", ""}},
       {false, false}},
      {"google.csv",  // typed phones: never a fax or a pager; the starred one first
       {{"Reyes, Sam", "", "", "", "555-0132", "sam@example.test"},
        {"Berg, Tova", "", "", "", "555-0141", ""},
        {"Only, Fax", "", "", "", "", ""}},
       {false, false, false}},
      {"outlook-unicode.csv",  // UTF-16 with its mark, tabs between the fields
       {{"Luczak, Zo\x89", "ul. Zlota 7", "Warszawa", "", "+48 22 555 0160", ""}},
       {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Fixture(c.file);
    std::vector<Contact> contacts;
    InputError error;
    // The extension picks the importer, so detecting the format from the content plays no part
    // here.
    const bool csv = std::string(c.file).ends_with(".csv");
    ASSERT_TRUE(csv ? ImportCsv(text, contacts, error) : ImportVcards(text, contacts, error))
        << error.line << ": " << error.message;
    TextCounts counts;
    FieldLists got;
    std::vector<bool> windows1252;
    for (const DirEntry& e : Entries(contacts, counts)) got.push_back(Fields(e));
    // The flag belongs to the contact and has no place in an entry, so it is read before that
    // information is lost.
    for (const Contact& contact : contacts) windows1252.push_back(contact.windows1252);
    EXPECT_EQ(got, c.entries);
    EXPECT_EQ(windows1252, c.windows1252);
  }
}

// Input an importer refuses: the line its message names, and words of it.
struct Refusal {
  std::string text;
  // Counted from 1 in lines of the input as it stands, before any unfolding.
  int line;
  const char* says;
};

// Uses EXPECT throughout, so one input wrongly accepted does not hide the others. What the contact
// list holds after a refusal is not checked.
void ExpectRefused(Importer import, const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    std::vector<Contact> contacts;
    InputError error;
    EXPECT_FALSE(import(c.text, contacts, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
  }
}

TEST(KorvadirVcard, MalformedInputIsRefusedWithItsLine) {
  const std::vector<Refusal> cases = {
      {"BEGIN:VCARD\r\nFN:A\r\n", 1, "no END:VCARD"},
      {"BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\n NOTE\n", 4, "no END:VCARD"},
      {"\nhello\n", 2, "outside a card"},
      {"BEGIN:VCARD\nEND:VCARD\nEND:VCARD\n", 3, "outside a card"},
      {"BEGIN:VCARD\nFN:A\nBEGIN:VCARD\n", 3, "inside the card begun on line 1"},
      {"BEGIN:VCARD\r\r\nNOTE:a\r\r\n folded\r\r\njust words\r\r\nEND:VCARD\r\r\n", 4,
       "not a vCard property"},  // iOS line ends count as one each
      {"BEGIN:VCARD\nNOTE:a\n folded\njust words\nEND:VCARD\n", 4, "not a vCard property"},
      {"BEGIN:VCARD\n:no name\nEND:VCARD\n", 2, "not a vCard property"},
  };
  ExpectRefused(ImportVcards, cases);
}

TEST(KorvadirCsv, ASpreadsheetComesInAsExpected) {
  std::vector<Contact> contacts;
  InputError error;
  ASSERT_TRUE(ImportCsv(Fixture("spreadsheet.csv"), contacts, error)) << error.message;
  TextCounts counts;
  const std::vector<DirEntry> entries = Entries(contacts, counts);
  // A fatal check, because the lines below index up to entry 3.
  ASSERT_EQ(entries.size(), 4u);  // the row of empty fields is passed over
  EXPECT_EQ(Fields(entries[0]),
            (std::vector<std::string>{"Okafor, Ngozi", "31 Harbour View", "Port Ellis", "",
                                      "555-0112", "Dentist"}));
  EXPECT_EQ(Fields(entries[1]),
            (std::vector<std::string>{"Fernandes, Garage \"Top\"", "4 Industrial Way", "Unit 2",
                                      "Port Ellis 97010", "555-0186", "Car service, tyres"}));
  EXPECT_EQ(FieldText(entries[3].Name), "Moreau, Claire");
}

// The name columns combine as last, first, middle; with first and last empty the display name
// takes over. Town and postal code share a line, and a firm or an e-mail address fills the note
// when the row has no note of its own.
TEST(KorvadirCsv, HeadersOfCommonAddressBooksAreRecognised) {
  const std::vector<OneContact> cases = {
      {"Google",
       "First Name,Last Name,Organization Name,Phone 1 - Label,Phone 1 - Value,"
       "Address 1 - Street,Address 1 - City,Address 1 - Postal Code,Address 1 - Country\n"
       "Anna,Schmidt,ACME GmbH,Mobile,+49 151 1234567,Hauptstr. 5,Berlin,10115,DE\n",
       {"Schmidt, Anna", "Hauptstr. 5", "Berlin 10115", "DE", "+49 151 1234567", "ACME GmbH"}},
      {"Outlook",
       "First Name,Middle Name,Last Name,Home Phone,Business Street,Business City,Notes\r\n"
       "Ingrid,M,Larsen,+47 22 555 0108,Kai 1,Oslo,Pilot\r\n",
       {"Larsen, Ingrid M", "Kai 1", "Oslo", "", "+47 22 555 0108", "Pilot"}},
      {"Thunderbird",
       "First Name,Last Name,Display Name,Primary Email,Work Phone,Home Address,Home Address 2,"
       "Home City\n"
       ",,Kofi M.,kofi@example.test,555-0111,1 Palm Rd,Flat 2,Accra\n",
       {"Kofi M.", "1 Palm Rd", "Flat 2", "Accra", "555-0111", "kofi@example.test"}},
      {"semicolons, a byte-order mark, blanks around headers, a lone CR",
       "\xEF\xBB\xBF Name ;PHONE\r\"Ann; Lee\";555\r",
       {"Ann; Lee", "", "", "", "555", ""}},
      {"a spreadsheet's windows-1252 text",
       "Name,Street\nM\xFCller,Stra\xDF"
       "e 1\n",
       {"M\x81ller",
        "Stra\xE1"
        "e 1",
        "", "", "", ""}},
  };
  ExpectOneContact(ImportCsv, cases);
}

TEST(KorvadirCsv, MalformedInputIsRefusedWithItsLine) {
  const std::vector<Refusal> cases = {
      {"Name,Note\nA,\"one\ntwo\nthree\n", 2, "no closing quote"},
      {"Name,Note\n\"A\nB\",x\n\"C\"D,y\n", 4, "follows the closing quote"},
      {"Name,Note\nA,b\nC,d,e\n", 3, "more fields than the header"},
      {"Colour,Size\nred,3\n", 1, "no header row"},
      {"", 1, "no header row"},
  };
  ExpectRefused(ImportCsv, cases);
  // Empty fields past the header's columns are a trailing separator, not a fault.
  std::vector<Contact> contacts;
  InputError error;
  // Two empty fields past the second column pass here, while the "e" of C,d,e above is refused,
  // because dropping it would lose text.
  EXPECT_TRUE(ImportCsv("Name,Phone\nA,1,,\n", contacts, error)) << error.message;
}

// Compares exact bytes, so column titles, their order and the line ends are part of what must stay
// stable.
TEST(KorvadirCsv, ExportQuotesWhatNeedsItWithCrLfLines) {
  // A comma, a leading blank and a quote each call for quoting, and quotes inside are doubled. The
  // plain 555 and the empty fields stay bare.
  const std::string csv = ExportCsv({Entry("Lee, Ann", " x", "", "", "555", "say \"hi\"")});
  EXPECT_EQ(csv,
            "Name,Address 1,Address 2,Address 3,Phone,Note\r\n"
            "\"Lee, Ann\",\" x\",,,555,\"say \"\"hi\"\"\"\r\n");
}

}  // namespace
}  // namespace korva
