// The rewrite after a deletion. At every moment a complete directory file
// holds the ".DIR" name: the new contents are written, flushed and locked
// under ".$$$" first; then the old file also takes the ".BAK" name (a hard
// link) and the new one is renamed over ".DIR" in one step. Only a file system
// without hard links leaves a moment between the two renames with no ".DIR".
#include "directory/rewrite.h"

#include <algorithm>
#include <vector>

#include "directory/dirupdate.h"
#include "platform/errors.h"
#include "ui/beeps.h"
#include "ui/console.h"
#include "ui/title.h"
#include "ui/wait.h"
#include "ui/windows.h"

namespace korva {

namespace {

// Records are copied in blocks of this many, not one system call each.
constexpr int64_t kRecordsPerBlock = 512;

struct RewriteNames {
  std::string dir, temp, backup;
};

// The names of the rewrite. A directory file named through a symbolic link
// (one kept in a synced folder) is rewritten beside the file the link names,
// under that file's name, so that the link stays and the file there gets the
// change.
RewriteNames NamesFor(Platform& os, const std::string& directoryPath) {
  RewriteNames names{directoryPath + ".DIR", directoryPath + ".$$$", directoryPath + ".BAK"};
  std::string mapped, target;
  if (MapName(os, names.dir, mapped) != 0 || MapNameThroughLinks(os, names.dir, target) != 0 ||
      target == mapped) {
    return names;
  }
  const size_t slash = target.rfind('/'), dot = target.rfind('.');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = extension ? target.substr(0, dot) : target;
  return {target, stem + ".$$$", stem + ".BAK"};
}

void ShowUpdating(Ui& ui) {
  const Palette& p = ui.palette;
  ShowMainScreen(ui);
  MakeWindow(ui, {.interior = {12, 18, 12, 60},
                  .fore = p.BoxBack,
                  .back = p.WindowBack,
                  .explode = true,
                  .shadow = true});
  SetColour(ui, p.AlertBack, p.WindowBack);
  Locate(ui, 12, 20);
  Print(ui, "Updating directory file...please wait...");
}

void RemoveIfThere(Ui& ui, const std::string& name) {
  const int e = RemoveFile(ui.os, name);
  if (e != err::FileNotFound) Trap(ui, e);
}

// Copies records first..last of `from` to `to`, each `shift` records lower.
// A record that cannot be read whole ends the copy: nothing is written blank.
int CopyRecords(const HostFile& from, const HostFile& to, int64_t first, int64_t last,
                int64_t shift) {
  std::vector<uint8_t> block(static_cast<size_t>(kRecordsPerBlock) * kRecordSize);
  for (int64_t start = first; start <= last; start += kRecordsPerBlock) {
    const size_t want =
        static_cast<size_t>(std::min(kRecordsPerBlock, last - start + 1)) * kRecordSize;
    size_t got = 0;
    if (int e = from.ReadAt((start - 1) * kRecordSize, block.data(), want, got)) return e;
    if (got < want) return err::InputPastEnd;
    if (int e = to.WriteAt((start - 1 - shift) * kRecordSize, block.data(), want)) return e;
  }
  return 0;
}

// Writes every record of the file but entry d's into the new file and flushes
// it to disk. The copy runs to the file's last whole record, so records beyond
// those loaded (a file cut short by the size limit) are kept; a record the
// program holds that the file no longer has is one that cannot be read.
int BuildWithout(Ui& ui, const DirectoryState& dir, const RewriteNames& names, int d,
                 int recordCount, HostFile& temp) {
  // A directory file the user may only read is not replaced behind its back.
  if (!dir.file.IsWritable()) return err::PermissionDenied;
  if (int e = OpenFile(ui.os, names.temp, FileMode::Create, temp)) return e;
  int64_t length = 0;
  if (int e = dir.file.Length(length)) return e;
  const int64_t records = std::max<int64_t>(length / kRecordSize, recordCount);
  if (int e = CopyRecords(dir.file, temp, 1, d, 0)) return e;
  if (int e = CopyRecords(dir.file, temp, d + 2, records, 1)) return e;
  temp.CopyModeFrom(dir.file);  // a file system without modes keeps its own
  return temp.Sync();
}

// Without hard links: the old file moves to ".BAK", then the new one to ".DIR";
// when that fails the old one gets its name back.
int RenameThroughBackup(Platform& os, const RewriteNames& names) {
  if (int e = RenameFile(os, names.dir, names.backup)) return e;
  const int e = RenameFile(os, names.temp, names.dir);
  if (e != 0) RenameFile(os, names.backup, names.dir);
  return e;
}

int PutInPlace(Platform& os, const RewriteNames& names) {
  int e = RemoveFile(os, names.backup);
  if (e != 0 && e != err::FileNotFound) return e;
  e = LinkFile(os, names.dir, names.backup);
  if (e == err::IllegalFunction) return RenameThroughBackup(os, names);
  if (e != 0) return e;
  return RenameFile(os, names.temp, names.dir);
}

enum class Outcome { Done, Failed, Changed };

// Builds the new file and puts it in the old one's place. The new file is
// locked before it takes the name, and the old one's lock is let go only
// after: at no moment can another program find the directory file unlocked
// and write to it. The new file is then the open one.
Outcome Rewrite(Ui& ui, DirectoryState& dir, const RewriteNames& names, int d, int recordCount) {
  HostFile temp;
  int e = BuildWithout(ui, dir, names, d, recordCount, temp);
  if (e == 0) e = temp.TryLock();
  // A program that ignores the lock may have written meanwhile: its records
  // are not thrown away with the old file.
  if (e == 0 && !FileUnchanged(ui, dir)) return Outcome::Changed;
  if (e == 0) e = PutInPlace(ui.os, names);
  if (e != 0) {
    Trap(ui, e);
    return Outcome::Failed;
  }
  int64_t length = 0;
  temp.Length(length);
  dir.file = std::move(temp);  // the old file, now the backup, is closed
  dir.FileLength = length;
  // The new name is in place; a directory that cannot be flushed is recorded
  // under the error trap, but the rewrite has happened.
  Trap(ui, SyncDirectoryOf(ui.os, names.dir));
  return Outcome::Done;
}

}  // namespace

void WriteFailureBox(Ui& ui, bool fileRestored) {
  ErrorBeep(ui);
  const int bottom = fileRestored ? 17 : 14;
  MakeWindow(
      ui,
      {.interior = {12, 18, bottom, 63}, .fore = 140, .back = 1, .explode = true, .shadow = true});
  SetColour(ui, ui.palette.DataFore, 1);
  auto line = [&](int row, const char* text) {
    Locate(ui, row, 20);
    Print(ui, text);
  };
  line(12, "Unable to write changes to directory!!!!");
  line(13, "Disk is probably full or write protected...");
  if (fileRestored) {
    line(14, "or you entered an improper file name...");
    line(16, "Original directory file has been restored.");
  }
  line(bottom, "Press a key or button to continue...");
  ErrorBeep(ui);
  WaitKeyOrButton(ui);
}

void RewriteWithoutEntry(Ui& ui, DirectoryState& dir, DeletedStack& deleted,
                         const std::string& directoryPath, int16_t& recordCount) {
  const int16_t d = dir.SelectedEntry;
  const RewriteNames names = NamesFor(ui.os, directoryPath);
  // A file another program has changed is read again before anything is taken out of it.
  if (!FileUnchanged(ui, dir)) return;
  ShowUpdating(ui);
  RemoveIfThere(ui, names.temp);
  ui.trap.ErrCode = 0;
  switch (Rewrite(ui, dir, names, d, recordCount)) {
    case Outcome::Done:
      dir.SelectedEntry = kSelectedTypedNumber;
      --recordCount;
      dir.RecordCount = recordCount;
      break;
    case Outcome::Changed:
      RemoveIfThere(ui, names.temp);
      return;  // nothing was deleted
    case Outcome::Failed:
      RemoveIfThere(ui, names.temp);
      WriteFailureBox(ui, true);
      break;
  }
  PushDeleted(dir, deleted, d);
}

}  // namespace korva
