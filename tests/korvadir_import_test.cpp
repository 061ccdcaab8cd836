// korvadir's imports against real files: a new file made whole, whole records
// appended to an existing one, and every refusal leaving the file as it was.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/errors.h"
#include "platform/files.h"
#include "tests/test_dir.h"
#include "tools/korvadir/dirtool.h"
#include "tools/korvadir/entries.h"

namespace korva {
namespace {

using testing::TempDir;

// Two rows that each make an entry, so a successful import adds exactly two records.
constexpr const char* kTwoContacts = "Name,Phone\nAnn,555-0101\nBob,555-0102\n";

// The header record as a string, so that expected files can be put together by adding entries to
// it.
std::string Header() {
  const Record r = NewHeaderRecord();
  return std::string(r.begin(), r.end());
}

// One entry as the bytes of its record, ready to follow Header() in a directory file.
std::string EntryBytes(const std::string& name) {
  DirEntry e = BlankEntry();
  SetField(e.Name, name);
  // Not 0, the value imported entries get. An existing record that was rebuilt from its fields and
  // not left alone would lose it, and the byte comparisons would show that.
  e.Reserved = 7;
  return RecordBytes({e});
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KORVADIR_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Takes a whole directory file, header included, and returns the names of its entries. EXPECT is
// used because an ASSERT cannot stand in a function that returns a value.
std::vector<std::string> Names(const std::string& bytes) {
  std::vector<DirEntry> entries;
  EXPECT_TRUE(EntriesFromBytes(bytes, entries));
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(FieldText(e.Name));
  return names;
}

// The format is left to detection here, so this also shows that a Name,Phone header is enough for
// CSV.
TEST(KorvadirImport, ANewFileIsMadeWithItsHeaderRecord) {
  TempDir dir;
  ImportReport report;
  std::string failure;
  ASSERT_TRUE(ImportContacts(dir / "NEW.DIR", kTwoContacts, InputFormat::Detect, report, failure))
      << failure;
  EXPECT_TRUE(report.created);
  EXPECT_EQ(report.added, 2);
  const std::string bytes = dir.Read("NEW.DIR");
  // The header record and two entries, with nothing after the last one.
  ASSERT_EQ(bytes.size(), 3u * kRecordSize);
  EXPECT_EQ(bytes.substr(0, kRecordSize), Header());
  EXPECT_EQ(Names(bytes), (std::vector<std::string>{"Ann", "Bob"}));
  // The last two bytes of the second record, which is Ann's, the first after the header.
  EXPECT_EQ(bytes.substr(2 * kRecordSize - 2, 2), std::string(2, '\0'));  // Reserved 0
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(KorvadirImport, WholeRecordsAreAppendedAfterTheExistingOnes) {
  TempDir dir;
  // Kept apart from the partial record added below, since these bytes must survive and the partial
  // ones must not.
  const std::string old = Header() + EntryBytes("Zed");
  // A partial record at the end is overwritten, as adding an entry does.
  dir.Write("OLD.DIR", old + std::string(100, 'x'));
  ImportReport report;
  std::string failure;
  ASSERT_TRUE(ImportContacts(dir / "OLD.DIR", kTwoContacts, InputFormat::Csv, report, failure))
      << failure;
  EXPECT_FALSE(report.created);
  // The total in the file after the import, Zed and the two added; the header does not count.
  EXPECT_EQ(report.entries, 3);
  const std::string bytes = dir.Read("OLD.DIR");
  ASSERT_EQ(bytes.size(), 4u * kRecordSize);
  // Compares bytes and not names, so a change to the header or to Zed's Reserved would be noticed.
  EXPECT_EQ(bytes.substr(0, old.size()), old);
  EXPECT_EQ(Names(bytes), (std::vector<std::string>{"Zed", "Ann", "Bob"}));
}

// Each refusal leaves the file byte for byte as it was (or not there at all).
TEST(KorvadirImport, RefusalsLeaveTheFileAsItWas) {
  // The first two cases fail in the parser, the last two on the existing file. The messages naming
  // CSV or vCard also show which format was detected.
  struct Case {
    const char* what;
    std::string file;  // empty: no file
    std::string input;
    const char* says;
  } cases[] = {
      {"malformed CSV", Header() + EntryBytes("Zed"), "Name\n\"open\n", "CSV input, line 2"},
      {"malformed vCard, no file", "", "BEGIN:VCARD\nFN:A\n", "vCard input, line 1"},
      {"not a directory file", std::string(kRecordSize, 'q'), kTwoContacts,
       "not a KORVA directory file"},
      {"shorter than a header", "KORVA60", kTwoContacts, "not a KORVA directory file"},
  };
  for (const Case& c : cases) {
    // A directory of its own for each case, so no file from an earlier one can affect the
    // existence check.
    TempDir dir;
    if (!c.file.empty()) dir.Write("F.DIR", c.file);
    ImportReport report;
    std::string failure;
    EXPECT_FALSE(ImportContacts(dir / "F.DIR", c.input, InputFormat::Detect, report, failure))
        << c.what;
    EXPECT_NE(failure.find(c.says), std::string::npos) << c.what << ": " << failure;
    // Holds both ways: a file that was there remains, and one that was not has not been made.
    EXPECT_EQ(std::filesystem::exists(dir / "F.DIR"), !c.file.empty()) << c.what;
    if (!c.file.empty()) {
      EXPECT_EQ(dir.Read("F.DIR"), c.file) << c.what;
    }
  }
}

// The same import is tried with the lock held and again after it is released. The second succeeds,
// so the lock was the one reason for the refusal.
TEST(KorvadirImport, AFileAnotherProgramHoldsIsRefused) {
  TempDir dir;
  const std::string old = Header() + EntryBytes("Zed");
  dir.Write("HELD.DIR", old);
  HostFile held;  // the lock the program takes on the directory file it has open
  ASSERT_EQ(held.OpenHost(dir / "HELD.DIR", FileMode::Random), 0);
  // A lock not obtained here would leave nothing to test, hence the fatal check; 0 means success.
  ASSERT_EQ(held.TryLock(), 0);
  ImportReport report;
  std::string failure;
  EXPECT_FALSE(ImportContacts(dir / "HELD.DIR", kTwoContacts, InputFormat::Csv, report, failure));
  EXPECT_NE(failure.find("is in use by another program"), std::string::npos) << failure;
  EXPECT_EQ(dir.Read("HELD.DIR"), old);
  held.Close();
  EXPECT_TRUE(ImportContacts(dir / "HELD.DIR", kTwoContacts, InputFormat::Csv, report, failure))
      << failure;
}

// A write the disk stops part-way fails the import and leaves the file as it
// was: the records it appends are taken back, a new file is not left behind.
TEST(KorvadirImport, AWriteThatStopsShortLeavesTheFileAsItWas) {
  // The partial record at the end matters: appending writes over those 100 bytes, so undoing it
  // means putting them back as well as cutting the file to its old length.
  const std::string old = Header() + EntryBytes("Zed") + std::string(100, 'x');
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "appending" : "making the file");
    TempDir dir;
    if (existing) dir.Write("F.DIR", old);
    // The write fails with the disk-full error after 250 bytes, so part of the data has gone out
    // by then and there is something to take back.
    WriteStop stop{.bytes = 250, .error = err::DiskFull};
    ImportReport report;
    std::string failure;
    EXPECT_FALSE(ImportContacts(dir / "F.DIR", kTwoContacts, InputFormat::Csv, report, failure,
                                {.stop = &stop}));
    EXPECT_NE(failure.find(ErrorDescription(err::DiskFull)), std::string::npos) << failure;
    EXPECT_EQ(std::filesystem::exists(dir / "F.DIR"), existing);
    if (existing) {
      EXPECT_EQ(dir.Read("F.DIR"), old);
    }
    // Counts what lies in the directory, so a temporary file left behind would fail the test in
    // either pass.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), existing ? 1 : 0);
  }
}

// Another program puts a file of its own in place of the one the import opened
// before it takes the lock: the import opens the name again and adds to that
// one; a name replaced at every try is given up with a message.
TEST(KorvadirImport, RecordsLandInTheFileThePathNamesOnceLocked) {
  TempDir dir;
  const std::string old = Header() + EntryBytes("Old");
  dir.Write("F.DIR", old);
  // An open handle follows the file itself and not its name, so this one still reaches the
  // original after the rename and can show whether anything was added to it.
  HostFile taken;  // the file taken away, as it is
  ASSERT_EQ(taken.OpenHost(dir / "F.DIR", FileMode::Read), 0);
  // Read by the lambda through a reference, so setting it again further down arms the hook for the
  // second import.
  int replacements = 1;
  auto replace = [&] {
    // With 1 the first call replaces the file and later calls do nothing, so the retry finds a
    // stable name.
    if (replacements-- <= 0) return;
    dir.Write("NEW", Header() + EntryBytes("New"));
    // Written under another name and then renamed, so the path names a different file at once.
    // Writing to F.DIR itself would change the content of the file the import already has open.
    std::filesystem::rename(dir / "NEW", dir / "F.DIR");
  };
  ImportReport report;
  std::string failure;
  ASSERT_TRUE(ImportContacts(dir / "F.DIR", kTwoContacts, InputFormat::Csv, report, failure,
                             {.beforeLock = replace}))
      << failure;
  // "New" first shows that the records went to the replacement and not to the file opened first.
  EXPECT_EQ(Names(dir.Read("F.DIR")), (std::vector<std::string>{"New", "Ann", "Bob"}));
  int64_t length = 0;
  ASSERT_EQ(taken.Length(length), 0);
  // The same length as before: the file taken away received no records.
  EXPECT_EQ(length, static_cast<int64_t>(old.size()));

  // Enough to outlast the tries of the import, so the name changes before every lock.
  replacements = 1000;
  EXPECT_FALSE(ImportContacts(dir / "F.DIR", kTwoContacts, InputFormat::Csv, report, failure,
                              {.beforeLock = replace}));
  EXPECT_NE(failure.find("keeps being replaced by another program; nothing was imported"),
            std::string::npos)
      << failure;
  // Ann and Bob from the first import are gone because the hook put a file holding only "New" in
  // place, and the import added nothing to it.
  EXPECT_EQ(Names(dir.Read("F.DIR")), std::vector<std::string>{"New"});
}

// Gives every row a name, as rows without name, number or address would be skipped and spoil the
// count: 2 makes "Name\nP0\nP1\n".
std::string Contacts(int count) {
  std::string csv = "Name\n";
  for (int i = 0; i < count; ++i) csv += "P" + std::to_string(i) + "\n";
  return csv;
}

// The header takes one of the 32,767 records, so one less than that is the most entries a file can
// have. Both ways in are tried on each side of the limit.
TEST(KorvadirImport, NoImportPassesTheRecordLimit) {
  TempDir dir;
  // 32,765 records: room for two more entries, not three.
  std::string full = Header();
  // 32,764 entries and the header make 32,765 records; three more would be 32,768, two more
  // exactly 32,767.
  for (int i = 0; i < kMaxRecordCount - 3; ++i) full += EntryBytes("E");
  dir.Write("FULL.DIR", full);
  ImportReport report;
  std::string failure;
  EXPECT_FALSE(ImportContacts(dir / "FULL.DIR", Contacts(3), InputFormat::Csv, report, failure));
  EXPECT_NE(failure.find("more would pass the 32767 records"), std::string::npos) << failure;
  EXPECT_EQ(dir.Read("FULL.DIR"), full);
  ASSERT_TRUE(ImportContacts(dir / "FULL.DIR", Contacts(2), InputFormat::Csv, report, failure))
      << failure;
  // Entries without the header, hence one below the record limit.
  EXPECT_EQ(report.entries, kMaxRecordCount - 1);
  // A new file: the header and 32,766 entries at most.
  EXPECT_FALSE(ImportContacts(dir / "NEW.DIR", Contacts(kMaxRecordCount), InputFormat::Csv, report,
                              failure));
  EXPECT_FALSE(std::filesystem::exists(dir / "NEW.DIR"));
  EXPECT_TRUE(ImportContacts(dir / "NEW.DIR", Contacts(kMaxRecordCount - 1), InputFormat::Csv,
                             report, failure))
      << failure;
}

// What an import of `input` into a new file reports.
ImportReport ImportedIntoNewFile(const std::string& input) {
  // The directory lasts only for this call; the report is returned by value and does not depend on
  // it.
  TempDir dir;
  ImportReport report;
  std::string failure;
  EXPECT_TRUE(ImportContacts(dir / "NEW.DIR", input, InputFormat::Detect, report, failure))
      << failure;
  return report;
}

// An empty card takes two lines and a card with one property three, which gives the line numbers
// noted below. The warnings have to name where a card begins, not where its text stands.
TEST(KorvadirImport, WarningsNameTheEntriesTheyConcern) {
  const auto card = [](const std::string& property) {
    return "BEGIN:VCARD\n" + property + "END:VCARD\n";
  };
  // An e-mail address alone does not make an entry, but the warning shows it so the card can be
  // found.
  std::string input = card("") + card("EMAIL:ann@example.test\n");  // lines 1 and 3
  // Four entries with the same replacement, one more than a warning lists, so the last is summed
  // up as "and 1 more".
  for (const char* n : {"One", "Two", "Three", "Four"}) {
    input += card(std::string("FN:\xC5\x81ukasz ") + n + "\n");  // lines 6, 9, 12, 15
  }
  // The 32nd character is the blank after "past", so the name in the warning ends at "past".
  input += card("FN:A very long name that goes past the field\n");  // line 18
  // The byte EB is ë in windows-1252, which code page 437 also has. The entry is therefore told of
  // for its encoding and not among the replaced characters.
  input += card("FN:Do\xEB\n");                                     // line 21
  const ImportReport report = ImportedIntoNewFile(input);
  // Eight cards less the two skipped.
  EXPECT_EQ(report.added, 6);
  EXPECT_EQ(report.warnings,
            (std::vector<std::string>{
                "2 cards without a name, number or address skipped: line 1, line 3 "
                "(ann@example.test)",
                "text of 1 entry was not UTF-8 and was read as windows-1252: line 21 (Do\xC3\xAB)",
                "4 characters without a code page 437 form replaced, in 4 entries: line 6 (Lukasz "
                "One), line 9 (Lukasz Two), line 12 (Lukasz Three), and 1 more",
                "1 field longer than 32 characters cut to 32, in 1 entry: line 18 (A very long "
                "name that goes past)"}));
}

// Rows dropped because nothing in them fills a name, number or address are reported; a row with no
// text at all is not, as spreadsheets often leave those.
TEST(KorvadirImport, CsvNotesBeforeTheHeaderAndEmptyRowsAreTold) {
  const std::string linkedIn = Fixture("linkedin.csv");
  TempDir dir;
  ImportReport report;
  std::string failure;
  ASSERT_TRUE(ImportContacts(dir / "L.DIR", linkedIn, InputFormat::Detect, report, failure))
      << failure;
  EXPECT_EQ(report.added, 1);
  EXPECT_EQ(report.warnings,
            (std::vector<std::string>{"3 lines before the header row (line 4) skipped",
                                      "1 row without a name, number or address skipped: line 6"}));
  // A row of separators alone says nothing.
  ASSERT_TRUE(
      ImportContacts(dir / "S.DIR", "Name,Phone\n,\nAnn,1\n", InputFormat::Detect, report, failure))
      << failure;
  EXPECT_EQ(report.added, 1);
  // The streamed text is evaluated only when the check fails, so the index is not used on an empty
  // list.
  EXPECT_TRUE(report.warnings.empty()) << report.warnings[0];
}

// The same refusal reads differently for a file that exists and one that does not, so the wording
// depends on the disk when NothingImported is called.
TEST(KorvadirImport, MessagesSayWhatIsTrueOfTheFile) {
  TempDir dir;
  dir.Write("OLD.DIR", Header());
  EXPECT_EQ(NothingImported(dir / "OLD.DIR"),
            "nothing was imported; " + dir / "OLD.DIR" + " is as it was");
  EXPECT_EQ(NothingImported(dir / "NEW.DIR"),
            "nothing was imported; " + dir / "NEW.DIR" + " was not made");
  ImportReport report;
  std::string failure;
  EXPECT_FALSE(
      ImportContacts(dir / "nodir/X.DIR", kTwoContacts, InputFormat::Csv, report, failure));
  // Compared in full, so the missing folder is named as the cause instead of a general error in
  // opening the file.
  EXPECT_EQ(failure, "the folder of " + dir / "nodir/X.DIR" + " does not exist");
  EXPECT_FALSE(ImportContacts(dir / "E.DIR", "", InputFormat::Detect, report, failure));
  // With nothing to detect, empty input is treated as CSV and refused for want of a header row.
  EXPECT_EQ(failure, "CSV input, line 1: the input is empty: no header row naming the columns");
}

TEST(KorvadirImport, ANameWithoutExtensionStandsForTheDirFile) {
  TempDir dir;
  // Made without an extension, so that an existing file can be told from a name still to be
  // completed.
  dir.Write("plain", "x");
  // The extension is added though FRIENDS.DIR does not exist either, as an import may be about to
  // make it.
  EXPECT_EQ(DirectoryPath(dir / "FRIENDS"), dir / "FRIENDS.DIR");
  EXPECT_EQ(DirectoryPath(dir / "plain"), dir / "plain");        // it exists
  EXPECT_EQ(DirectoryPath(dir / "list.csv"), dir / "list.csv");  // has an extension
}

}  // namespace
}  // namespace korva
