// The directory file: validation, record layout, loading and the name order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "directory/dirfile.h"
#include "directory/loaddir.h"
#include "platform/errors.h"
#include "tests/fake_platform.h"
#include "tests/test_dir.h"
#include "tests/ui_fixture.h"

namespace korva {
namespace {

using testing::FakePlatform;
using testing::TempDir;

// Lays the identification over a record of spaces. The replaced stretch is as long as the id, so
// the length stays kRecordSize as long as the id itself is no longer than that.
std::string HeaderRecord(const std::string& id = kIdText) {
  std::string r(kRecordSize, ' ');
  r.replace(0, id.size(), id);
  return r;
}

// Goes through EncodeEntry, so the files used by these tests have the program's own record layout.
// The tests that spell out byte offsets are what pin that layout down.
std::string EntryRecord(const std::string& name, const std::string& phone = "555-0100",
                        int16_t reserved = 0) {
  DirEntry e = BlankEntry();
  SetField(e.Name, name);
  SetField(e.Phone, phone);
  e.Reserved = reserved;
  Record r = EncodeEntry(e);
  return std::string(r.begin(), r.end());
}

// The header takes record 0, so n names give n + 1 records and the k-th name, counted from 1,
// starts at byte k * kRecordSize.
std::string DirectoryBytes(std::initializer_list<std::string> names) {
  std::string bytes = HeaderRecord();
  for (const std::string& n : names) bytes += EntryRecord(n);
  return bytes;
}

struct DirectoryFixture : testing::UiTest {
  TempDir tmp;
  DirectoryState dir;

  // File names in the tests are relative, so the fake platform must point at the scratch directory
  // before anything is opened.
  DirectoryFixture() { os.workDir = tmp.path(); }

  int16_t Open(const std::string& name = "PHONE.DIR") { return OpenDirectoryFile(ui, dir, name); }
  // Call after Open, which sets the record count. ReserveDirectory has to make the room before
  // LoadDirectory fills it.
  void Load() {
    ReserveDirectory(dir);
    LoadDirectory(ui, dir);
  }
  std::vector<std::string> Names() const { return testing::Texts(DisplayNames(dir)); }
};

struct OpenCase {
  const char* what;
  std::string bytes;
  int16_t status;
  // Whole records in the file, the header counted, so a directory of two names has 3.
  int16_t records;
};

// The count comes from the file size even when the header is refused: 1000 bytes hold five whole
// records of 194, and the 30 left over are dropped. Three records plus 100 stray bytes likewise
// count as 3 and still open.
TEST_F(DirectoryFixture, OpenValidatesTheHeaderOnly) {
  const OpenCase cases[] = {
      {"empty file", "", 999, 0},
      {"shorter than one record", HeaderRecord().substr(0, 100), 999, 0},
      {"header only", HeaderRecord(), 0, 1},
      {"trailing partial record ignored", DirectoryBytes({"A", "B"}) + std::string(100, 'x'), 0, 3},
      {"text before the identification", HeaderRecord("MY KORVA60 LIST"), 0, 1},
      {"identification in lower case", HeaderRecord("korva60 directory"), 999, 1},
      {"identification beyond the first field", std::string(40, ' ') + HeaderRecord().substr(40),
       999, 1},
      {"not a directory file at all", std::string(1000, '\x1b'), 999, 5},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.Write("PHONE.DIR", c.bytes);
    // The same state is opened again for each case, so status and count must be set afresh and not
    // carried over from the case before.
    EXPECT_EQ(Open(), c.status);
    EXPECT_EQ(dir.RecordCount, c.records);
  }
}

// A folder, a missing parent directory and an unmapped drive all give the same error as a missing
// file. Creating a file in a missing directory is told apart, as PathNotFound.
TEST_F(DirectoryFixture, OpenRefusesWhatIsNotAFile) {
  EXPECT_EQ(Open("MISSING.DIR"), err::FileNotFound);
  std::filesystem::create_directory(tmp / "FOLDER.DIR");
  EXPECT_EQ(Open("FOLDER.DIR"), err::FileNotFound);
  EXPECT_EQ(Open("NOWHERE/PHONE.DIR"), err::FileNotFound);
  EXPECT_EQ(Open("Q:PHONE.DIR"), err::FileNotFound);  // a drive without a mapping
}

// Both the directory part and the file part are matched this way, and a backslash separates them
// as a slash would.
TEST_F(DirectoryFixture, NamesAreMatchedWithoutRegardToCase) {
  tmp.Write("lists/Phone.dir", DirectoryBytes({"Only"}));
  EXPECT_EQ(Open("LISTS\\PHONE.DIR"), 0);
  EXPECT_EQ(dir.RecordCount, 2);
}

// A field holds 32 characters: 40 are cut to 32, and the 5 of "  Ann" are followed by 27 spaces.
// Only trailing spaces go when the text is read back; leading ones belong to the name and count in
// the sort.
TEST_F(DirectoryFixture, FieldsArePaddedCutAndShownTrimmed) {
  Field f;
  SetField(f, std::string(40, 'x'));
  EXPECT_EQ(FieldText(f), std::string(32, 'x'));
  SetField(f, "  Ann");
  EXPECT_EQ(std::string(f.begin(), f.end()), "  Ann" + std::string(27, ' '));
  EXPECT_EQ(FieldText(f), "  Ann");
}

TEST_F(DirectoryFixture, RecordsRoundTripTheReservedField) {
  std::string bytes = EntryRecord("Ann", "555", -2);
  Record r;
  std::copy(bytes.begin(), bytes.end(), r.begin());
  DirEntry e = DecodeEntry(r);
  EXPECT_EQ(e.Reserved, -2);
  // The reserved number fills the last two of the record's 194 bytes, low byte first: -2 is
  // 0xFFFE, so 0xFE comes before 0xFF.
  EXPECT_EQ(static_cast<uint8_t>(bytes[192]), 0xFE);
  EXPECT_EQ(static_cast<uint8_t>(bytes[193]), 0xFF);
  EXPECT_EQ(EncodeEntry(e), r);
}

TEST_F(DirectoryFixture, CreateWritesTheHeaderAndKeepsTheFileOpen) {
  ASSERT_EQ(CreateDirectoryFile(ui, dir, "FRIENDS"), 0);
  EXPECT_TRUE(dir.file.IsOpen());
  // Read while the program still has the file open, so the header must have reached the file
  // before the create call returned. The name was given without an extension, and ".DIR" was
  // added.
  std::string bytes = tmp.Read("FRIENDS.DIR");
  ASSERT_EQ(bytes.size(), 194u);
  EXPECT_EQ(bytes.substr(0, 32), "KORVA60 DIRECTORY" + std::string(15, ' '));
  EXPECT_EQ(bytes.substr(32, 32), "For ID purposes only" + std::string(12, ' '));
  EXPECT_EQ(bytes.substr(64, 32), "Do not change or delete" + std::string(9, ' '));
  EXPECT_EQ(Open("FRIENDS.DIR"), 0);
}

TEST_F(DirectoryFixture, CreateInAMissingDirectoryFailsAndWritesNothing) {
  EXPECT_EQ(CreateDirectoryFile(ui, dir, "NOPE/FRIENDS"), err::PathNotFound);
  EXPECT_EQ(trap.ErrCode, err::PathNotFound);
  EXPECT_FALSE(std::filesystem::exists(tmp / "NOPE"));
}

// A disk that cannot take the header leaves no file behind: an empty one
// would be "not a valid directory file" every time the name is opened again.
TEST_F(DirectoryFixture, CreateThatCannotWriteTheHeaderLeavesNoFile) {
  // The write fails once before the first byte and once 22 bytes into the 194-byte header. Both
  // rounds use the same name, so the second also starts from a name that must be free.
  for (int64_t stopAt : {0, 22}) {
    SCOPED_TRACE(stopAt);
    os.writeStop = {.bytes = stopAt, .error = err::DiskFull};
    EXPECT_EQ(CreateDirectoryFile(ui, dir, "FRIENDS"), err::DiskFull);
    EXPECT_FALSE(std::filesystem::exists(tmp / "FRIENDS.DIR"));
    EXPECT_FALSE(dir.file.IsOpen());
  }
}

TEST_F(DirectoryFixture, LoadShowsTheCountAndSortsByUpperCasedName) {
  tmp.Write("PHONE.DIR", DirectoryBytes({"smith", "Adams", "jones", " Zed", "9 Lives"}));
  ASSERT_EQ(Open(), 0);
  Load();
  EXPECT_TRUE(os.Contains("Sorting  5 records - - please wait..."));
  // Keys compare as upper-cased bytes: a space (0x20) comes before "9" (0x39), which comes before
  // the letters, and "jones" falls between "Adams" and "smith" whatever its case.
  EXPECT_EQ(Names(), (std::vector<std::string>{" Zed", "9 Lives", "Adams", "jones", "smith"}));
  ASSERT_EQ(os.sounds.size(), 1u);
  EXPECT_TRUE(os.sounds[0].cue);
}

// With only the header, the record count is 1 and there are no entries, so both the load and the
// sort must cope with an empty range.
TEST_F(DirectoryFixture, LoadOfAnEmptyDirectory) {
  tmp.Write("PHONE.DIR", HeaderRecord());
  ASSERT_EQ(Open(), 0);
  Load();
  EXPECT_TRUE(os.Contains("Sorting  0 records - - please wait..."));
  EXPECT_TRUE(Names().empty());
}

TEST_F(DirectoryFixture, LoadBeyondTheSizeLimitTellsAndLeavesTheFileAlone) {
  std::string bytes = HeaderRecord();
  for (int i = 0; i < 600; ++i) bytes += EntryRecord("Name " + std::to_string(1000 + i));
  tmp.Write("PHONE.DIR", bytes);
  // The limit counts the header's place too, so 501 leaves room for 500 entries.
  dir.SizeLimit = 501;
  ASSERT_EQ(Open(), 0);
  // Queued before Load because the message box waits for a key inside it; the check runs while the
  // box is on the screen, and Enter then lets Load go on.
  os.Then([&] {
      EXPECT_TRUE(
          os.Contains("Only 500 out of 600 records in file read in because of SIZE: parameter."));
    }).Key(key::Enter);
  Load();
  EXPECT_EQ(dir.RecordCount, 501);
  // The names are numbered in file order, so the last one kept is 1000 + 499. A load that took any
  // other 500 records would end on a different name.
  EXPECT_EQ(Names().back(), "Name 1499");
  EXPECT_EQ(tmp.Read("PHONE.DIR"), bytes);
}

TEST_F(DirectoryFixture, AFileBeyondTheSixteenBitCountIsReadAsItsFirstRecords) {
  std::string bytes = DirectoryBytes({"First", "Second"});
  tmp.Write("PHONE.DIR", bytes);
  // Grows the file to 40000 records without writing them. That is more than a signed 16-bit count
  // can hold, so the count must stop at 32767 instead of wrapping negative.
  std::filesystem::resize_file(tmp / "PHONE.DIR", uint64_t{40000} * kRecordSize);
  dir.SizeLimit = 32767;
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(dir.RecordCount, 32767);
  os.Then([&] {
      // Both numbers leave out the header: 32767 - 1 entries read, out of 40000 - 1 in the file.
      EXPECT_TRUE(os.Contains("Only 32766 out of 39999 records in file read in because of SIZE:"));
    }).Key(key::Enter);
  Load();
  EXPECT_EQ(dir.RecordCount, 32767);
  EXPECT_EQ(std::filesystem::file_size(tmp / "PHONE.DIR"), uint64_t{40000} * kRecordSize);
}

TEST_F(DirectoryFixture, RecordsThatCannotBeReadStayBlankAndAreReported) {
  tmp.Write("PHONE.DIR", DirectoryBytes({"Ann", "Bob", "Cy", "Dee"}));
  // Open fixes the count at 5 records, header included, and the load works from that count
  // although the file is shorter by then.
  ASSERT_EQ(Open(), 0);
  // The file loses its last records between the check and the load.
  std::filesystem::resize_file(tmp / "PHONE.DIR", 3 * kRecordSize + 50);
  std::string box;
  os.Then([&] { box = os.Row(13); }).Key(key::Enter);
  Load();
  EXPECT_NE(box.find("Unable to read 2 records of the directory file; they are shown blank"),
            std::string::npos);
  EXPECT_EQ(FieldText(dir.Entries[1].Name), "Ann");
  EXPECT_EQ(FieldText(dir.Entries[2].Name), "Bob");
  // The cut leaves 50 bytes of this record, enough for the whole name, yet a record read only in
  // part is shown blank and counts as one of the two unreadable ones.
  EXPECT_EQ(FieldText(dir.Entries[3].Name), "");  // never another record's data
  EXPECT_EQ(FieldText(dir.Entries[4].Name), "");
  EXPECT_EQ(trap.ErrCode, err::InputPastEnd);
}

// A directory this large is taken where it lies in the file rather than read
// (on a host that can): what the program sees must be the file all the same.
struct LargeDirectory : DirectoryFixture {
  static constexpr int kEntries = 4000;
  std::string bytes = HeaderRecord();

  LargeDirectory() {
    for (int i = 0; i < kEntries; ++i) {
      // 7919 and 10007 are both prime, so the 4000 names are all different and far from name order
      // in the file. The reserved numbers run from -2000 to 1999 and so cover both signs.
      bytes += EntryRecord("Name " + std::to_string(i * 7919 % 10007), std::to_string(i),
                           static_cast<int16_t>(i - 2000));
    }
    tmp.Write("PHONE.DIR", bytes);
    dir.SizeLimit = kEntries + 100;
  }
  // Taken from the bytes kept in memory, not from the file, so it still gives the original record
  // after a test has cut the file. Entry 0 would be the header.
  std::string OnDisk(int entry) const {
    return bytes.substr(static_cast<size_t>(entry) * kRecordSize, kRecordSize);
  }
  std::string InMemory(int entry) const {
    const Record r = EncodeEntry(dir.Entries[entry]);
    return std::string(r.begin(), r.end());
  }
};

TEST_F(LargeDirectory, LoadsAsTheFileHoldsIt) {
  ASSERT_EQ(Open(), 0);
  Load();
  ASSERT_EQ(dir.RecordCount, kEntries + 1);
  for (int k = 1; k <= kEntries; ++k) ASSERT_EQ(InMemory(k), OnDisk(k)) << "entry " << k;
  const Record blank = EncodeEntry(BlankEntry());
  // Entry 0 stands where the header lies in the file, but it must read as a blank entry and not
  // show the header's text.
  EXPECT_EQ(InMemory(0), std::string(blank.begin(), blank.end()));
  EXPECT_EQ(dir.Entries.size(), static_cast<size_t>(kEntries + 1));  // room for adds left unfilled
  // The record buffer is left holding the last record, just as reading the records one after
  // another would leave it.
  EXPECT_EQ(std::string(dir.RecordBuffer.begin(), dir.RecordBuffer.end()), OnDisk(kEntries));
  EXPECT_EQ(DisplayName(dir, 1), "Name 0");
  EXPECT_EQ(dir.UnreadableRecords, 0);
}

TEST_F(LargeDirectory, AnEntryChangedInMemoryLeavesTheFileAsItWas) {
  ASSERT_EQ(Open(), 0);
  Load();
  // One entry is changed by field and another as a whole; neither may reach the file, nor the
  // neighbouring entry 11.
  SetField(dir.Entries[10].Name, "Changed");
  dir.Entries[kEntries] = BlankEntry();
  EXPECT_EQ(tmp.Read("PHONE.DIR"), bytes);
  EXPECT_EQ(InMemory(11), OnDisk(11));
}

TEST_F(LargeDirectory, AFileCutShortBeforeTheLoadIsReadAndItsLostRecordsReported) {
  ASSERT_EQ(Open(), 0);
  std::filesystem::resize_file(tmp / "PHONE.DIR", uint64_t{3000} * kRecordSize);
  // The key is queued in advance to dismiss the box about unreadable records, which would
  // otherwise wait inside Load.
  os.Key(key::Enter);
  Load();
  // 3000 records are the header and entries 1 to 2999, so 4000 - 2999 = 1001 entries are lost.
  EXPECT_EQ(dir.UnreadableRecords, kEntries - 2999);
  EXPECT_EQ(InMemory(2999), OnDisk(2999));
  EXPECT_EQ(FieldText(dir.Entries[3000].Name), "");
  EXPECT_EQ(FieldText(dir.Entries[kEntries].Name), "");
}

TEST_F(LargeDirectory, AFileCutShortAfterTheLoadLeavesBlanksNotACrash) {
  ASSERT_EQ(Open(), 0);
  Load();
  // Another program cuts the file while this one holds it: the entries on
  // the pages past the cut read blank instead of ending the program.
  std::filesystem::resize_file(tmp / "PHONE.DIR", uint64_t{100} * kRecordSize);
  // Entry 50 ends well before the cut at 100 * 194 = 19400 bytes, so it must still read as the
  // file holds it.
  EXPECT_EQ(InMemory(50), OnDisk(50));
  for (int k : {2000, kEntries}) EXPECT_EQ(FieldText(dir.Entries[k].Name), "") << "entry " << k;
  RebuildIndex(dir);  // touches every entry's name
  EXPECT_EQ(dir.RecordCount, kEntries + 1);
}

// Three possible names for 300 entries make long runs of ties, where a sort that lost or doubled
// an entry would not show in the names. Entry i, counted from 1, is record i + 1, so the numbers
// must be 2 to 301.
TEST_F(DirectoryFixture, EveryRecordNumberOccursOnceAfterTheSort) {
  std::string bytes = HeaderRecord();
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i)
    bytes += EntryRecord(std::string(1, static_cast<char>('a' + rng() % 3)));
  tmp.Write("PHONE.DIR", bytes);
  ASSERT_EQ(Open(), 0);
  Load();
  std::vector<int> recNos;
  for (int r = 1; r < dir.RecordCount; ++r) recNos.push_back(dir.SortIndex[r].RecNo);
  std::sort(recNos.begin(), recNos.end());
  for (int i = 0; i < 300; ++i) EXPECT_EQ(recNos[i], i + 2);
}

// Key a sorts after key b: a-z count as A-Z, bytes compare unsigned.
bool KeyGreater(const Field& a, const Field& b) {
  for (int i = 0; i < kFieldSize; ++i) {
    // The cast to unsigned puts bytes from 0x80 up after the letters; as signed characters they
    // would sort before everything else.
    auto upper = [](char c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c); };
    if (upper(a[i]) != upper(b[i])) return upper(a[i]) > upper(b[i]);
  }
  // Equal keys are not greater, so the sort below never exchanges them with each other. Without
  // that its passes would not end on a tie.
  return false;
}

// The exchange sort as the program defines it, key by key, for comparison.
void ReferenceSort(std::vector<IndexEntry>& index, int n) {
  // The gap starts one past n, so the first round has a negative bound and compares nothing. For n
  // = 4 the gaps are 5, 2 and 1, and halving 1 gives 0 and ends the loop.
  for (int gap = n + 1; gap > 0; gap /= 2) {
    int bound = n - gap, lastSwap;
    do {
      lastSwap = 0;
      for (int i = 1; i <= bound; ++i) {
        if (KeyGreater(index[i].Key, index[i + gap].Key)) {
          std::swap(index[i], index[i + gap]);
          lastSwap = i;
        }
      }
      // Pairs past the last exchange were found in order, so the next pass stops there; a pass
      // without an exchange ends this gap.
      bound = lastSwap;
    } while (lastSwap != 0);
  }
}

enum class Names { Distinct, FewDistinct, CaseOnlyTies, SharedBeginnings, AnyBytes, LastByte };

struct SortCase {
  const char* what;
  int entries;
  Names names;
  int distinctNames = 0;  // FewDistinct; SharedBeginnings: 0 for every name different
};

// The i-th name of a case; `previous` is the name before it.
std::string CaseName(const SortCase& c, int i, const std::string& previous, std::mt19937& rng) {
  static const char* const kSurnames[] = {"Smith", "smith", "Smithson", "Kowalski", "Nakamura"};
  switch (c.names) {
    case Names::Distinct:
      // The index at the end keeps the names different even if the random number repeats.
      return "n" + std::to_string(rng()) + "-" + std::to_string(i);
    case Names::FewDistinct:
      return "Name " + std::to_string(rng() % c.distinctNames);
    case Names::CaseOnlyTies: {
      // Odd entries get a new name and even ones the same name in upper case, giving pairs like
      // "n12-1" and "N12-1" that tie. Counting must start at 1 so that there is a name to copy.
      if (i % 2 == 1) return "n" + std::to_string(rng()) + "-" + std::to_string(i);
      std::string upper = previous;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(ch));
      return upper;
    }
    case Names::SharedBeginnings:
      // Long runs of equal bytes, differing late and in case, some keys equal.
      return std::string(kSurnames[rng() % 5]) + ", Person " +
             std::to_string(c.distinctNames == 0 ? i : rng() % c.distinctNames);
    case Names::LastByte:
      // Whole fields alike but for the last byte: runs that split only there.
      return std::string(kFieldSize - 1, 'x') + static_cast<char>('a' + rng() % 2);
    case Names::AnyBytes: {
      std::string name(1 + rng() % kFieldSize, ' ');
      // About a quarter of the bytes are forced to lower-case letters so that case folding is met
      // often; the rest may be any value, zero and those above 127 included.
      for (char& ch : name) ch = static_cast<char>(rng() % 4 == 0 ? 'a' + rng() % 26 : rng());
      return name;
    }
  }
  return "";
}

TEST(SortIndexByName, GivesExactlyTheExchangeSortsOrder) {
  const SortCase cases[] = {
      {"one entry", 1, Names::Distinct},
      {"two equal", 2, Names::FewDistinct, 1},
      {"distinct", 2000, Names::Distinct},
      {"many ties", 2000, Names::FewDistinct, 40},
      {"case-only ties", 500, Names::CaseOnlyTies},
      {"all equal", 300, Names::FewDistinct, 1},
      {"shared beginnings", 3000, Names::SharedBeginnings, 700},
      {"shared beginnings, no ties", 3000, Names::SharedBeginnings},
      // More names of one first letter than the sort takes through its
      // table at once: the run is first split where it lies.
      {"a long run of one letter", 9000, Names::SharedBeginnings},
      {"any bytes", 3000, Names::AnyBytes},
      {"all but the last byte alike", 40, Names::LastByte},
  };
  std::mt19937 rng(1234);
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    DirectoryState dir;
    dir.SizeLimit = static_cast<int16_t>(c.entries + 1);
    dir.RecordCount = static_cast<int16_t>(c.entries + 1);
    ReserveDirectory(dir);
    std::string name;
    for (int i = 1; i <= c.entries; ++i) {
      name = CaseName(c, i, name, rng);
      SetField(dir.SortIndex[i].Key, name);
      // Numbered in file order. The number is also what tells entries with equal keys apart when
      // the results are compared.
      dir.SortIndex[i].RecNo = static_cast<int16_t>(i + 1);
      // RebuildIndex works from the entries, so they need the same names as the index.
      dir.Entries[i].Name = dir.SortIndex[i].Key;
    }
    SetField(dir.SortIndex[0].Key, "element 0");
    // Copied before any sorting. The wide gaps can carry equal keys past each other, so the order
    // of ties depends on the starting order, and the reference must start from the same one.
    std::vector<IndexEntry> expected(dir.SortIndex.begin(), dir.SortIndex.end());
    ReferenceSort(expected, c.entries);
    // The index sorted where it stands, and built anew from the entries.
    for (auto sort : {SortIndexByName, RebuildIndex}) {
      sort(dir);
      for (int i = 1; i <= c.entries; ++i) {
        // Names alone could not show ties in the wrong order; the record number does.
        ASSERT_EQ(dir.SortIndex[i].RecNo, expected[i].RecNo) << "at " << i;
        ASSERT_EQ(DisplayName(dir, i), FieldText(expected[i].Key)) << "at " << i;
      }
      // Element 0 is no entry's, and the sort leaves it as it was.
      EXPECT_EQ(FieldText(dir.SortIndex[0].Key), "element 0");
      EXPECT_EQ(dir.SortIndex[0].RecNo, expected[0].RecNo);
    }
  }
}

// Two entries give a single comparison, at gap 1. Folded to upper case the keys are equal and stay
// put, while a plain byte comparison would move "SMITH" ahead, since "S" is 0x53 and "s" is 0x73.
TEST(SortIndexByName, EqualKeysStayWhereThePassesLeaveThem) {
  DirectoryState dir;
  dir.SizeLimit = 3;
  dir.RecordCount = 3;
  ReserveDirectory(dir);
  SetField(dir.SortIndex[1].Key, "smith");
  dir.SortIndex[1].RecNo = 2;
  SetField(dir.SortIndex[2].Key, "SMITH");
  dir.SortIndex[2].RecNo = 3;
  SortIndexByName(dir);
  EXPECT_EQ(DisplayName(dir, 1), "smith");
  EXPECT_EQ(DisplayName(dir, 2), "SMITH");
}

}  // namespace
}  // namespace korva
