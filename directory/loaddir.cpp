#include "directory/loaddir.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "platform/upper.h"
#include "ui/beeps.h"
#include "ui/makewind.h"
#include "ui/msgbox.h"
#include "ui/text.h"

namespace korva {

namespace {

// Records are read in blocks of this many, not one system call each.
constexpr int kRecordsPerBlock = 512;

using UpperKey = std::array<uint8_t, kFieldSize>;

UpperKey Upper(const Field& key) {
  UpperKey u;
  for (int i = 0; i < kFieldSize; ++i) {
    u[i] = static_cast<uint8_t>(UpperChar(key[i]));
  }
  return u;
}

// An element being sorted: its upper-cased key as four big-endian words (so
// that comparing the words compares the bytes, unsigned, in order) and the
// index element it came from.
struct SortItem {
  std::array<uint64_t, 4> words;
  int slot;
};

SortItem MakeItem(const Field& key, int slot) {
  const UpperKey u = Upper(key);
  SortItem item{{}, slot};
  for (int w = 0; w < 4; ++w) {
    uint64_t v;
    std::memcpy(&v, u.data() + w * 8, sizeof v);
    item.words[w] = __builtin_bswap64(v);  // the first byte most significant
  }
  return item;
}

bool Greater(const SortItem& a, const SortItem& b) { return a.words > b.words; }

// The decreasing-gap exchange sort on items 1..n, exchanging whole items.
void ExchangeSort(std::vector<SortItem>& items, int n) {
  for (int gap = n + 1; gap > 0; gap /= 2) {
    int bound = n - gap;
    int lastSwap;
    do {
      lastSwap = 0;
      for (int i = 1; i <= bound; ++i) {
        if (Greater(items[i], items[i + gap])) {
          std::swap(items[i], items[i + gap]);
          lastSwap = i;
        }
      }
      bound = lastSwap;
    } while (lastSwap != 0);
  }
}

// When no two keys compare equal the sorted order is the only one there is, so
// any correct sort gives exactly what the exchange passes give, much faster.
// Returns false, changing nothing, when some keys are equal.
bool SortDistinctKeys(std::vector<SortItem>& items, int n) {
  std::vector<SortItem> sorted(items.begin() + 1, items.begin() + 1 + n);
  std::sort(sorted.begin(), sorted.end(),
            [](const SortItem& a, const SortItem& b) { return a.words < b.words; });
  for (int i = 1; i < n; ++i) {
    if (sorted[i - 1].words == sorted[i].words) return false;
  }
  std::copy(sorted.begin(), sorted.end(), items.begin() + 1);
  return true;
}

void RebuildDisplayNames(DirectoryState& dir, int n) {
  dir.DisplayNames.assign(static_cast<size_t>(dir.SizeLimit) + 2, std::string());
  for (int r = 1; r <= n; ++r) dir.DisplayNames[r] = FieldText(dir.SortIndex[r].Key);
}

// Reads records first..last into Entries and the index. A block that fails is
// read again record by record, so that only the records that really fail stay
// blank and no entry ever receives another record's bytes.
void ReadEntries(Ui& ui, DirectoryState& dir, int first, int last) {
  std::vector<uint8_t> block(static_cast<size_t>(kRecordsPerBlock) * kRecordSize);
  for (int start = first; start <= last; start += kRecordsPerBlock) {
    const int count = std::min(kRecordsPerBlock, last - start + 1);
    const size_t want = static_cast<size_t>(count) * kRecordSize;
    size_t got = 0;
    int e = dir.file.ReadAt(int64_t{start - 1} * kRecordSize, block.data(), want, got);
    for (int j = start; j < start + count; ++j) {
      const size_t offset = static_cast<size_t>(j - start) * kRecordSize;
      if (e == 0 && offset + kRecordSize <= got) {
        std::memcpy(dir.RecordBuffer.data(), block.data() + offset, kRecordSize);
      } else if (!ReadRecord(ui, dir, j)) {
        ++dir.UnreadableRecords;
      }
      dir.Entries[j - 1] = DecodeEntry(dir.RecordBuffer);
      dir.SortIndex[j - 1] = {dir.Entries[j - 1].Name, static_cast<int16_t>(j)};
    }
  }
}

}  // namespace

void ReserveDirectory(DirectoryState& dir) {
  const size_t room = static_cast<size_t>(dir.SizeLimit) + 2;
  dir.Entries.assign(room, BlankEntry());
  dir.SortIndex.assign(room, IndexEntry{BlankField(), 0});
  dir.DisplayNames.assign(room, std::string());
}

void LoadDirectory(Ui& ui, DirectoryState& dir) {
  ShowMessage(ui, "Sorting " + NumberText(dir.RecordCount - 1) + " records - - please wait...");
  BlipHigh(ui);
  const int32_t inFile = std::max<int32_t>(dir.FileRecords, dir.RecordCount);
  if (dir.SizeLimit < inFile) {
    dir.RecordCount = std::min<int16_t>(dir.RecordCount, dir.SizeLimit);
    PressAnyKeyBox(ui,
                   "Only" + NumberText(dir.RecordCount - 1) + " out of" + NumberText(inFile - 1) +
                       " records in file read in because of SIZE: parameter.",
                   0);
  }
  ReserveDirectory(dir);
  dir.UnreadableRecords = 0;
  ReadEntries(ui, dir, 2, dir.RecordCount);
  SortIndexByName(dir);
  if (dir.UnreadableRecords > 0) {
    PressAnyKeyBox(ui,
                   "Unable to read" + NumberText(dir.UnreadableRecords) +
                       " records of the directory file; they are shown blank",
                   0);
  }
}

void SortIndexByName(DirectoryState& dir) {
  const int n = dir.RecordCount - 1;
  if (n > 1) {
    std::vector<SortItem> items(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) items[i] = MakeItem(dir.SortIndex[i].Key, i);
    if (!SortDistinctKeys(items, n)) ExchangeSort(items, n);
    std::vector<IndexEntry> sorted(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) sorted[i] = dir.SortIndex[items[i].slot];
    std::copy(sorted.begin() + 1, sorted.end(), dir.SortIndex.begin() + 1);
  }
  RebuildDisplayNames(dir, std::max(n, 0));
}

void RebuildIndex(DirectoryState& dir) {
  for (int j = 2; j <= dir.RecordCount; ++j) {
    dir.SortIndex[j - 1] = {dir.Entries[j - 1].Name, static_cast<int16_t>(j)};
  }
  SortIndexByName(dir);
}

}  // namespace korva
