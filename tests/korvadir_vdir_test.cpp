// A directory file and a vdir: UIDs that stay with their entries, exports
// that rewrite only what changed and remove only their own cards, imports
// that add only what the file lacks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "tests/test_dir.h"
#include "tools/korvadir/entries.h"
#include "tools/korvadir/vdir.h"

namespace korva {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

DirEntry Entry(const std::string& name, const std::string& phone, const std::string& addr = "") {
  DirEntry e = BlankEntry();
  SetField(e.Name, name);
  SetField(e.Phone, phone);
  SetField(e.Addr1, addr);
  return e;
}

void WriteDirectory(const TempDir& dir, const std::string& name,
                    const std::vector<DirEntry>& entries) {
  dir.Write(name, NewDirectoryBytes(entries));
}

// The files of a folder with their inode numbers: a file rewritten by
// rename gets a new one.
std::map<std::string, ino_t> Files(const std::string& folder) {
  std::map<std::string, ino_t> files;
  for (const auto& f : fs::directory_iterator(folder)) {
    struct stat st;
    lstat(f.path().c_str(), &st);
    files[f.path().filename().string()] = st.st_ino;
  }
  return files;
}

// The names of a folder's card files, in order.
std::vector<std::string> CardFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& [name, inode] : Files(folder)) {
    if (name.ends_with(".vcf")) names.push_back(name);
  }
  return names;
}

std::string Card(const std::string& uid, const std::string& name, const std::string& tel) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nTEL:" + tel +
         "\r\nEND:VCARD\r\n";
}

TEST(KorvadirVdir, AnEntryKeepsItsUidWhateverElseChanges) {
  const std::vector<DirEntry> before = {Entry("Smith, Ann", "555-0101", "1 Elm St"),
                                        Entry("Lee, Bo", "555-0103"),
                                        Entry("Smith, Ann", "555-0102", "9 Oak Rd")};
  const std::vector<DirEntry> after = {Entry("Smith, Ann", "555-0111", "2 Elm St"),
                                       Entry("Lee, Bo", "555-0133"),
                                       Entry("Smith, Ann", "555-0122", "8 Oak Rd")};
  const std::vector<std::string> uids = EntryUids("/a/FRIENDS.DIR", before);
  EXPECT_EQ(EntryUids("/a/FRIENDS.DIR", after), uids);
  EXPECT_NE(uids[0], uids[2]);  // the two Ann Smiths
  for (const std::string& uid : uids) {
    EXPECT_EQ(uid.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos)
        << uid << ": vdirsyncer names a file by a UID of such characters only";
  }
  EXPECT_EQ(EntryUids("/elsewhere/friends.dir", before), uids);  // the file's name, any folder
  EXPECT_NE(EntryUids("/a/WORK.DIR", before)[0], uids[0]);
}

TEST(KorvadirVdir, AnExportRewritesOnlyWhatChangedAndRemovesOnlyItsOwnCards) {
  TempDir dir;
  WriteDirectory(dir, "F.DIR",
                 {Entry("Smith, Ann", "555-0101"), Entry("Lee, Bo", "555-0103"), Entry("", ""),
                  Entry("Cho, Di", "555-0104")});
  const std::string vdir = dir / "vdir";  // made by the export
  VdirExport report;
  std::string failure;
  ASSERT_TRUE(ExportVdir(dir / "F.DIR", vdir, report, failure)) << failure;
  EXPECT_EQ(report.added, 3);  // no card for the blank entry
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ReadDirectory(dir / "F.DIR", entries, failure));
  const std::vector<std::string> uids = EntryUids(dir / "F.DIR", entries);
  const std::string annCard = dir.Read("vdir/" + uids[0] + ".vcf");
  EXPECT_NE(annCard.find("\r\nUID:" + uids[0] + "\r\n"), std::string::npos) << annCard;
  EXPECT_NE(annCard.find("\r\nPRODID:-//KORVA//korvadir//EN\r\n"), std::string::npos);
  EXPECT_NE(annCard.find("\r\nTEL:555-0101\r\n"), std::string::npos);

  // Files that are not the export's: another program's card, notes, a link
  // and a card under one of its names that does not hold its UID.
  dir.Write("vdir/phone-1.vcf", Card("phone-1", "Nora", "555-0199"));
  dir.Write("vdir/notes.txt", "mine");
  const std::string prefix = uids[0].substr(0, uids[0].find('-', 6) + 1);
  const std::string notItsUid = prefix + "0000000000000000-1.vcf";
  const std::string link = prefix + "1111111111111111-1.vcf";
  dir.Write("vdir/" + notItsUid, Card("another", "X", "1"));
  fs::create_symlink("/dev/null", vdir + "/" + link);
  const auto before = Files(vdir);

  // Bo's number changes, Di goes.
  WriteDirectory(dir, "F.DIR",
                 {Entry("Smith, Ann", "555-0101"), Entry("Lee, Bo", "555-0133"), Entry("", "")});
  ASSERT_TRUE(ExportVdir(dir / "F.DIR", vdir, report, failure)) << failure;
  EXPECT_EQ(report.added, 0);
  EXPECT_EQ(report.changed, 1);
  EXPECT_EQ(report.unchanged, 1);
  EXPECT_EQ(report.removed, 1);
  EXPECT_EQ(report.warnings.size(), 1u);  // the one without its UID
  auto now = Files(vdir);
  EXPECT_EQ(now[uids[0] + ".vcf"], before.at(uids[0] + ".vcf"));  // not written again
  EXPECT_NE(now[uids[1] + ".vcf"], before.at(uids[1] + ".vcf"));
  EXPECT_NE(dir.Read("vdir/" + uids[1] + ".vcf").find("TEL:555-0133"), std::string::npos);
  EXPECT_EQ(now.count(uids[3] + ".vcf"), 0u);
  for (const std::string& name :
       {std::string("phone-1.vcf"), std::string("notes.txt"), notItsUid, link}) {
    EXPECT_EQ(now[name], before.at(name)) << name << " was touched";
  }
  EXPECT_EQ(dir.Read("vdir/" + notItsUid), Card("another", "X", "1"));
  EXPECT_TRUE(fs::is_symlink(vdir + "/" + link));
  for (const auto& [name, inode] : now) EXPECT_FALSE(name.ends_with(".tmp")) << name << " was left";
}

TEST(KorvadirVdir, AnEntryImportedFromACardIsNotSentBackAsANewOne) {
  TempDir dir;
  dir.Write("vdir/phone-1.vcf", Card("phone-1", "Nora Phone", "555-0199"));
  ImportReport imported;
  std::string failure;
  ASSERT_TRUE(ImportVdir(dir / "F.DIR", dir / "vdir", imported, failure)) << failure;
  EXPECT_EQ(imported.added, 1);
  VdirExport report;
  ASSERT_TRUE(ExportVdir(dir / "F.DIR", dir / "vdir", report, failure)) << failure;
  EXPECT_EQ(report.added, 0);
  EXPECT_EQ(report.others, 1);
  EXPECT_EQ(CardFiles(dir / "vdir"), (std::vector<std::string>{"phone-1.vcf"}));

  // Edited on the phone, then gone from it: the entry it gave first is not
  // sent back to the server as a contact of its own.
  dir.Write("vdir/phone-1.vcf", Card("phone-1", "Nora Phone", "555-0111"));
  ASSERT_TRUE(ImportVdir(dir / "F.DIR", dir / "vdir", imported, failure)) << failure;
  ASSERT_TRUE(ExportVdir(dir / "F.DIR", dir / "vdir", report, failure)) << failure;
  EXPECT_EQ(report.added, 0);
  EXPECT_EQ(report.others, 1);
  EXPECT_EQ(report.changedOrGone, 1);
  fs::remove(dir / "vdir/phone-1.vcf");
  ASSERT_TRUE(ExportVdir(dir / "F.DIR", dir / "vdir", report, failure)) << failure;
  EXPECT_EQ(report.added, 0);
  EXPECT_EQ(report.changedOrGone, 2);
  EXPECT_EQ(CardFiles(dir / "vdir"), std::vector<std::string>{});

  // An entry changed in the file is the file's own: it gets a card.
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ReadDirectory(dir / "F.DIR", entries, failure));
  SetField(entries[0].Phone, "555-0122");
  WriteDirectory(dir, "F.DIR", entries);
  ASSERT_TRUE(ExportVdir(dir / "F.DIR", dir / "vdir", report, failure)) << failure;
  EXPECT_EQ(report.added, 1);
  EXPECT_EQ(report.changedOrGone, 1);
}

// vdirsyncer keeps an account's address books in a folder each: a user who
// names the folder above them is told so instead of getting nothing silently.
TEST(KorvadirVdir, AnImportOfAFolderOfAddressBooksNamesThem) {
  TempDir dir;
  dir.Write("books/personal/p-1.vcf", Card("p-1", "Nora Phone", "555-0199"));
  dir.Write("books/work/w-1.vcf", Card("w-1", "Ann Work", "555-0101"));
  dir.Write("books/.hidden/x", "");
  ImportReport report;
  std::string failure;
  ASSERT_TRUE(ImportVdir(dir / "F.DIR", dir / "books", report, failure)) << failure;
  EXPECT_EQ(report.added, 0);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("holds no cards (.vcf files) but folders: personal, work"),
            std::string::npos)
      << report.warnings[0];
  ASSERT_TRUE(ImportVdir(dir / "F.DIR", dir / "books/work", report, failure)) << failure;
  EXPECT_EQ(report.added, 1);
  EXPECT_TRUE(report.warnings.empty());
}

TEST(KorvadirVdir, AnImportAddsWhatTheFileLacksAndPassesOverItsOwnCards) {
  TempDir dir;
  WriteDirectory(dir, "F.DIR", {Entry("Smith, Ann", "555-0101")});
  VdirExport exported;
  std::string failure;
  ASSERT_TRUE(ExportVdir(dir / "F.DIR", dir / "vdir", exported, failure)) << failure;
  dir.Write("vdir/phone-1.vcf", Card("phone-1", "Nora Phone", "555-0199"));
  dir.Write("vdir/phone-2.vcf", Card("phone-2", "Lee\\, Bo", "555-0103"));
  dir.Write("vdir/readme.txt", "BEGIN:VCARD\nFN:not a card file\nEND:VCARD\n");
  ImportReport report;
  ASSERT_TRUE(ImportVdir(dir / "F.DIR", dir / "vdir", report, failure)) << failure;
  EXPECT_EQ(report.added, 2);
  EXPECT_EQ(report.warnings,
            (std::vector<std::string>{"1 card that this directory file's export wrote skipped: "
                                      "they are its entries"}));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ReadDirectory(dir / "F.DIR", entries, failure));
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(FieldText(e.Name));
  EXPECT_EQ(names, (std::vector<std::string>{"Smith, Ann", "Nora Phone", "Lee, Bo"}));

  // After the next sync: nothing new, nothing added again.
  ASSERT_TRUE(ImportVdir(dir / "F.DIR", dir / "vdir", report, failure)) << failure;
  EXPECT_EQ(report.added, 0);
  ASSERT_EQ(report.warnings.size(), 2u);
  EXPECT_EQ(report.warnings[1],
            "2 cards skipped, the directory file holding the same entry already: phone-1.vcf "
            "line 1 (Nora Phone), phone-2.vcf line 1 (Lee, Bo)");

  // A malformed card is passed over, its file and line named, and does not
  // keep the others out: the next sync may bring it mended.
  dir.Write("vdir/phone-3.vcf",
            Card("phone-5", "Eve Ng", "555-0105") + "BEGIN:VCARD\r\nFN:Cut short\r\n");
  dir.Write("vdir/phone-4.vcf", Card("phone-4", "Di Cho", "555-0104"));
  ASSERT_TRUE(ImportVdir(dir / "F.DIR", dir / "vdir", report, failure)) << failure;
  EXPECT_EQ(report.added, 1);
  ASSERT_FALSE(report.warnings.empty());
  EXPECT_EQ(report.warnings.back(),
            dir /
                "vdir/phone-3.vcf, line 7: the card begun on this line has no END:VCARD; "
                "the file was passed over");
  ASSERT_TRUE(ReadDirectory(dir / "F.DIR", entries, failure));
  EXPECT_EQ(FieldText(entries.back().Name), "Di Cho");
}

}  // namespace
}  // namespace korva
