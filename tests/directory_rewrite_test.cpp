// The rewrite of a directory file without one entry, against real files in a
// scratch directory: what the new file holds, the companions it leaves, the
// order of the replacement, and every failure leaving the old file in place.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "directory/dirupdate.h"
#include "directory/loaddir.h"
#include "directory/rewrite.h"
#include "platform/errors.h"
#include "tests/program_fixture.h"
#include "tests/ui_fixture.h"

namespace korva {
namespace {

using testing::DirectoryWith;
using testing::TempDir;

// Builds directory files from lists of names, loads them into a DirectoryState, runs the deletion
// rewrite and compares the bytes left on disk, the logged file operations and the in-memory state.
// The fixture's Load must come before Delete, because the rewrite works from the open file and the
// counts that loading sets. Faults, keys and permissions are arranged between the two calls, so
// that loading itself goes undisturbed. Two failures are scripted through the fake platform's
// fault list, while others come from real causes: a shortened file, a read-only handle or a small
// mounted disk.
std::vector<std::string> NamesIn(const std::string& bytes) {
  std::vector<std::string> names;
  // Starts one record in, past the header, and stops before a tail shorter than a record, so
  // leftover bytes never show up as a name.
  for (size_t at = kRecordSize; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    names.push_back(
        FieldText(DecodeEntry(*reinterpret_cast<const Record*>(bytes.data() + at)).Name));
  }
  return names;
}

// Ties the scratch directory to the fake platform: the helpers reach files through `where` and the
// program through `os.workDir`. A test that moves to another disk has to change both.
struct Rewrite : testing::UiTest {
  TempDir tmp;
  std::string where;  // the directory the files live in
  DirectoryState dir;
  DeletedStack deleted;
  std::vector<std::string> failureBox;

  Rewrite() : where(tmp.path()) { os.workDir = where; }

  // Follows the program's own order: open, reserve, then read the entries in. The size limit is
  // set before opening so that the load is already bound by it.
  void Load(const std::string& bytes, int16_t sizeLimit = 501) {
    Write("PHONE.DIR", bytes);
    dir.SizeLimit = sizeLimit;
    ASSERT_EQ(OpenDirectoryFile(ui, dir, "PHONE.DIR"), 0);
    ReserveDirectory(dir);
    LoadDirectory(ui, dir);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(where + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(where + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(where + "/" + name); }

  // Deletes entry d; a failure box, when one comes, is read and dismissed.
  void Delete(int16_t d, bool expectFailure = false) {
    dir.SelectedEntry = d;
    if (expectFailure) {
      // Queued before the rewrite starts, because the box waits for a key inside that call. The
      // rows are copied while the box is still up, and Enter then lets the rewrite return.
      os.Then([&] {
          for (int r = 12; r <= 17; ++r) failureBox.push_back(os.Text(r, 20, 43));
        }).Key(key::Enter);
    }
    // A copy goes in so that the check afterwards shows the rewrite updating the caller's count
    // together with the one in `dir`. Three names give 4 with the header, and 3 after a successful
    // deletion.
    int16_t recordCount = dir.RecordCount;
    RewriteWithoutEntry(ui, dir, deleted, "PHONE", recordCount);
    EXPECT_EQ(recordCount, dir.RecordCount);
  }
};

// `entry` counts from 1, as the directory does, while `names` counts from 0; the test subtracts
// one when it looks up the deleted name.
struct DeleteCase {
  const char* what;
  std::vector<std::string> names;
  int16_t entry;
  std::vector<std::string> left;
};

TEST_F(Rewrite, TheNewFileHoldsEveryOtherRecordAndTheOldOneBecomesTheBackup) {
  const DeleteCase cases[] = {
      {"the first", {"Ann", "Bob", "Cy"}, 1, {"Bob", "Cy"}},
      {"one in the middle", {"Ann", "Bob", "Cy"}, 2, {"Ann", "Cy"}},
      {"the last", {"Ann", "Bob", "Cy"}, 3, {"Ann", "Bob"}},
      {"the only one", {"Ann"}, 1, {}},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old = DirectoryWith(c.names);
    Load(old);
    Write("PHONE.BAK", "an older backup");
    Write("PHONE.$$$", "left by a crash");
    os.fileOps.clear();
    Delete(c.entry);
    const std::string now = Read("PHONE.DIR");
    EXPECT_EQ(NamesIn(now), c.left);
    EXPECT_EQ(now.substr(0, kRecordSize), old.substr(0, kRecordSize));  // the header as it was
    EXPECT_EQ(Read("PHONE.BAK"), old);
    EXPECT_FALSE(Exists("PHONE.$$$"));
    EXPECT_EQ(dir.SelectedEntry, kSelectedTypedNumber);
    EXPECT_TRUE(dir.file.IsNamedBy(where + "/PHONE.DIR"));  // the new file, open here
    EXPECT_EQ(dir.RecordCount, static_cast<int16_t>(c.names.size()));
    EXPECT_EQ(FieldText(deleted.slots[deleted.DeletedCount].Name), c.names[c.entry - 1]);
    // The old file keeps the ".DIR" name until the new one replaces it in one step.
    const std::string dirName = std::filesystem::path(where).filename();
    EXPECT_EQ(os.fileOps,
              (std::vector<std::string>{"link PHONE.DIR PHONE.BAK", "rename PHONE.$$$ PHONE.DIR",
                                        "syncdir " + dirName}));
  }
}

// Whether another program could take the lock of the file `name` now.
bool LockFree(const std::string& path) {
  HostFile other;
  return other.OpenHost(path, FileMode::Read) == 0 && other.TryLock() == 0;
}

TEST_F(Rewrite, TheDirectoryFileStaysLockedThroughout) {
  Load(DirectoryWith({"Ann", "Bob"}));
  std::vector<std::string> freeAtRename;
  os.onFileOp = [&](const std::string& op) {
    if (op != "rename PHONE.$$$ PHONE.DIR") return;
    for (const char* name : {"PHONE.DIR", "PHONE.$$$"}) {
      if (LockFree(where + "/" + name)) freeAtRename.push_back(name);
    }
  };
  Delete(1);
  EXPECT_EQ(freeAtRename, std::vector<std::string>{});
  EXPECT_FALSE(LockFree(where + "/PHONE.DIR"));
  EXPECT_TRUE(LockFree(where + "/PHONE.BAK"));
  // Read again after the deletion, it is the same open file, lock and all.
  ASSERT_EQ(OpenDirectoryFile(ui, dir, "PHONE.DIR"), 0);
  EXPECT_FALSE(dir.BrowseOnly);
  EXPECT_FALSE(LockFree(where + "/PHONE.DIR"));
}

// With a limit of 5 only four of the eight entries reach memory. The last four names can survive
// only if the rewrite copies from the file and not from the loaded entries.
TEST_F(Rewrite, RecordsBeyondTheSizeLimitAreKept) {
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) names.push_back("Name " + std::to_string(i));
  // Scripted ahead of Load, which stops at the warning until a key arrives.
  os.Key(key::Enter);  // "Only 4 out of 8 records ..."
  Load(DirectoryWith(names), 5);
  ASSERT_EQ(dir.RecordCount, 5);
  Delete(2);
  names.erase(names.begin() + 1);
  EXPECT_EQ(NamesIn(Read("PHONE.DIR")), names);
}

// The mode is changed after loading, so the rewrite has to carry over what the file has on disk at
// that time, not the default mode of a newly created file.
TEST_F(Rewrite, TheFileModeIsKept) {
  Load(DirectoryWith({"Ann", "Bob"}));
  std::filesystem::permissions(where + "/PHONE.DIR", std::filesystem::perms(0600));
  Delete(1);
  EXPECT_EQ(std::filesystem::status(where + "/PHONE.DIR").permissions(),
            std::filesystem::perms(0600));
}

// A directory file kept elsewhere (a synced folder) and named through a
// symbolic link: the file it names is rewritten, and the link stays a link, so
// that the file there goes on getting the changes.
TEST_F(Rewrite, ALinkedFileIsRewrittenWhereItLies) {
  std::filesystem::create_directory(where + "/sync");
  const std::string old = DirectoryWith({"Ann", "Bob", "Cy"});
  Write("sync/Lists.dir", old);
  std::filesystem::create_symlink("sync/Lists.dir", where + "/PHONE.DIR");
  dir.SizeLimit = 501;
  ASSERT_EQ(OpenDirectoryFile(ui, dir, "PHONE.DIR"), 0);
  ReserveDirectory(dir);
  LoadDirectory(ui, dir);
  Delete(2);
  EXPECT_TRUE(std::filesystem::is_symlink(where + "/PHONE.DIR"));
  EXPECT_EQ(NamesIn(Read("sync/Lists.dir")), (std::vector<std::string>{"Ann", "Cy"}));
  EXPECT_EQ(Read("sync/Lists.BAK"), old);
  EXPECT_FALSE(Exists("PHONE.BAK"));
  EXPECT_FALSE(Exists("sync/Lists.$$$"));
  EXPECT_TRUE(dir.file.IsNamedBy(where + "/PHONE.DIR"));
}

TEST_F(Rewrite, WithoutHardLinksTheOldFileIsRenamedToTheBackup) {
  const std::string old = DirectoryWith({"Ann", "Bob"});
  Load(old);
  // IllegalFunction stands for a file system without hard links, and it is the answer that makes
  // the rewrite fall back to renaming.
  os.fileFaults = {{"link PHONE.DIR PHONE.BAK", err::IllegalFunction}};
  Delete(1);
  EXPECT_EQ(NamesIn(Read("PHONE.DIR")), (std::vector<std::string>{"Bob"}));
  EXPECT_EQ(Read("PHONE.BAK"), old);
  // Index 0 is the refused link. The old file must move away before the new one takes its name, or
  // there would be nothing left to back up.
  EXPECT_EQ(os.fileOps[1], "rename PHONE.DIR PHONE.BAK");
  EXPECT_EQ(os.fileOps[2], "rename PHONE.$$$ PHONE.DIR");
}

struct FailureCase {
  const char* what;
  std::vector<testing::FakePlatform::FileFault> faults;
  WriteStop stop{};  // on the new file
};

TEST_F(Rewrite, AFailedReplacementShowsTheBoxAndLeavesTheOldFile) {
  const FailureCase cases[] = {
      {"the new file cannot take the name", {{"rename PHONE.$$$ PHONE.DIR", err::DeviceIo}}},
      {"no backup can be made", {{"link PHONE.DIR PHONE.BAK", err::PermissionDenied}}},
      {"without links, the new file cannot take the name",
       {{"link PHONE.DIR PHONE.BAK", err::IllegalFunction},
        {"rename PHONE.$$$ PHONE.DIR", err::DiskFull}}},
      {"the new file's writes stop short", {}, {.bytes = 300, .error = err::DiskFull}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old = DirectoryWith({"Ann", "Bob", "Cy"});
    Load(old);
    deleted = DeletedStack{};
    failureBox.clear();
    os.fileFaults = c.faults;
    os.writeStopFile = "PHONE.$$$";
    os.writeStop = c.stop;
    Delete(2, true);
    EXPECT_EQ(Read("PHONE.DIR"), old);
    EXPECT_FALSE(Exists("PHONE.$$$"));
    EXPECT_EQ(dir.SelectedEntry, 2);  // the main loop loads the file again
    EXPECT_EQ(dir.RecordCount, 4);
    ASSERT_EQ(deleted.DeletedCount, 1);  // on the stack as well as still in the file
    EXPECT_EQ(FieldText(deleted.slots[1].Name), "Bob");
    EXPECT_EQ(failureBox,
              (std::vector<std::string>{"Unable to write changes to directory!!!!   ",
                                        "Disk is probably full or write protected...",
                                        "or you entered an improper file name...    ",
                                        "                                           ",
                                        "Original directory file has been restored. ",
                                        "Press a key or button to continue...       "}));
  }
}

// Another program changes the file after it was loaded: it is read again
// before anything is taken out of it, and nothing is pushed, since nothing
// was deleted.
TEST_F(Rewrite, AFileChangedBehindItsBackIsNotRewritten) {
  const struct {
    const char* what;
    std::function<void(Rewrite&)> change;
  } cases[] = {
      {"cut short",
       [](Rewrite& t) {
         std::filesystem::resize_file(t.where + "/PHONE.DIR", 4 * kRecordSize + 20);
       }},
      {"added to",
       [](Rewrite& t) {
         std::ofstream(t.where + "/PHONE.DIR", std::ios::binary | std::ios::app)
             << DirectoryWith({"Eve"}).substr(kRecordSize);
       }},
      {"replaced by rename",
       [](Rewrite& t) {
         t.Write("PHONE.NEW", DirectoryWith({"Zed"}));
         std::filesystem::rename(t.where + "/PHONE.NEW", t.where + "/PHONE.DIR");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(where + "/PHONE.BAK");
    dir = DirectoryState{};
    Load(DirectoryWith({"Ann", "Bob", "Cy", "Dee"}));
    c.change(*this);
    const std::string changed = Read("PHONE.DIR");
    Delete(1);
    EXPECT_EQ(Read("PHONE.DIR"), changed);
    EXPECT_FALSE(Exists("PHONE.$$$"));
    EXPECT_FALSE(Exists("PHONE.BAK"));
    EXPECT_EQ(dir.SelectedEntry, 1);  // the main loop loads the file again
    EXPECT_TRUE(dir.ChangedBehind);
    EXPECT_EQ(deleted.DeletedCount, 0);
  }
}

TEST_F(Rewrite, AFileOpenedForReadingOnlyIsNotReplaced) {
  const std::string old = DirectoryWith({"Ann", "Bob"});
  Load(old);
  // Renaming over a file needs write permission on the directory, not on the file, so the system
  // would allow the replacement here. The refusal has to come from how the file was opened.
  ASSERT_EQ(OpenFile(os, "PHONE.DIR", FileMode::Read, dir.file), 0);
  Delete(1, true);
  EXPECT_EQ(Read("PHONE.DIR"), old);
  EXPECT_FALSE(Exists("PHONE.$$$"));
  EXPECT_EQ(trap.ErrCode, err::PermissionDenied);
}

// A small file system of its own, for the full and the read-only disk; only
// root may mount one.
struct SmallDisk {
  std::string path;
  bool mounted = false;
  explicit SmallDisk(const std::string& at, const char* options) : path(at + "/disk") {
    // The mount point must exist before mounting. Without root, mount is not even tried, and
    // `mounted` stays false so that the test skips itself.
    std::filesystem::create_directory(path);
    mounted = geteuid() == 0 && mount("korva-test", path.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallDisk() {
    // The test's `dir.file` still has a file open on this disk when the destructor runs, which
    // would make a plain unmount fail as busy; MNT_DETACH takes the mount away regardless.
    if (mounted) umount2(path.c_str(), MNT_DETACH);
  }
};

TEST_F(Rewrite, OnAFullDisk) {
  SmallDisk disk(tmp.path(), "size=64k");
  if (!disk.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root; full-disk test skipped";
  where = disk.path;
  os.workDir = where;
  const std::string old = DirectoryWith({"Ann", "Bob", "Cy"});
  Load(old);
  // Fill the disk to its last block.
  {
    std::ofstream fill(where + "/FILL", std::ios::binary);
    const std::string block(4096, 'x');
    // Flushing after each block brings the disk-full error out at once instead of leaving data in
    // the stream's buffer; the first failure ends the loop.
    while (fill.write(block.data(), block.size()) && fill.flush()) {
    }
  }
  Delete(1, true);
  EXPECT_EQ(Read("PHONE.DIR"), old);
  EXPECT_FALSE(Exists("PHONE.$$$"));
  EXPECT_EQ(failureBox[1], "Disk is probably full or write protected...");
}

TEST_F(Rewrite, OnAReadOnlyDisk) {
  SmallDisk disk(tmp.path(), "size=64k");
  if (!disk.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root; read-only test skipped";
  where = disk.path;
  os.workDir = where;
  const std::string old = DirectoryWith({"Ann", "Bob"});
  // Written while the disk still accepts it. Load below tries to write the same bytes again, and
  // on the read-only disk that attempt changes nothing.
  Write("PHONE.DIR", old);
  ASSERT_EQ(mount("korva-test", where.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  Load(old);  // opens for reading only: the disk refuses writing
  Delete(1, true);
  EXPECT_EQ(Read("PHONE.DIR"), old);
  EXPECT_EQ(dir.SelectedEntry, 1);
  EXPECT_EQ(deleted.DeletedCount, 1);
}

TEST_F(Rewrite, SavingAnEntryOnAFullDiskShowsTheBox) {
  SmallDisk disk(tmp.path(), "size=64k");
  if (!disk.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root; full-disk test skipped";
  where = disk.path;
  os.workDir = where;
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("Name " + std::to_string(i));
  // 21 records and the start of another fill one block: the next record needs a new one.
  const std::string old = DirectoryWith(names) + std::string(22, ' ');
  ASSERT_EQ(old.size(), 4096u);
  Load(old);
  {
    std::ofstream fill(where + "/FILL", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size()) && fill.flush()) {
    }
  }
  Selection selection;
  std::string box;
  testing::ChooseFromList(os, DirectoryUpdateItems(), "Add a new entry");
  os.Type("New").Key(key::Esc);
  testing::ChooseOnBar(os, 7, "SAVE");
  os.Then([&] { box = os.Text(13, 20, 43); }).Key(key::Enter).Key(key::Esc);
  testing::ChooseOnBar(os, 7, "QUIT");
  DirectoryUpdate(ui, dir, deleted, selection, "PHONE");
  EXPECT_EQ(box, "Disk is probably full or write protected...");
  EXPECT_EQ(Read("PHONE.DIR"), old);                  // no piece of the new record at its end
  EXPECT_EQ(FieldText(dir.Entries[21].Name), "New");  // in memory only
}

}  // namespace
}  // namespace korva
