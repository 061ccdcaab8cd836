#include "directory/loaddir.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "platform/memory.h"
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

bool Greater(const SortItem& a, const SortItem& b) {
  return a.words > b.words;
}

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
// Sorts items 1..n; returns false when some keys are equal, the items then in
// some other order.
bool SortDistinctKeys(std::vector<SortItem>& items, int n) {
  std::sort(items.begin() + 1, items.begin() + 1 + n,
            [](const SortItem& a, const SortItem& b) { return a.words < b.words; });
  for (int i = 2; i <= n; ++i) {
    if (items[i - 1].words == items[i].words) return false;
  }
  return true;
}

void MakeItems(const std::vector<IndexEntry>& index, int n, std::vector<SortItem>& items) {
  for (int i = 1; i <= n; ++i) items[i] = MakeItem(index[i].Key, i);
}

// Puts index[items[i].slot] at place i for i = 1..n, in place: each cycle of
// the permutation is followed once, holding one element aside, so no copy of
// the index is made. Leaves items[i].slot == i.
void Permute(std::vector<IndexEntry>& index, int n, std::vector<SortItem>& items) {
  for (int start = 1; start <= n; ++start) {
    if (items[start].slot == start) continue;
    const IndexEntry held = index[start];
    int place = start;
    while (items[place].slot != start) {
      const int from = items[place].slot;
      index[place] = index[from];
      items[place].slot = place;
      place = from;
    }
    index[place] = held;
    items[place].slot = place;
  }
}

// The names the list shows: views of the sorted keys without their trailing
// blanks, so no name is copied. Rebuilt whenever the index is sorted, as the
// views follow SortIndex's elements; the elements beyond n are empty.
void RebuildDisplayNames(DirectoryState& dir, int n) {
  const size_t room = static_cast<size_t>(dir.SizeLimit) + 2;
  dir.DisplayNames.clear();
  dir.DisplayNames.reserve(room);
  dir.DisplayNames.emplace_back();
  for (int r = 1; r <= n; ++r) dir.DisplayNames.push_back(FieldView(dir.SortIndex[r].Key));
  dir.DisplayNames.resize(std::max(room, dir.DisplayNames.size()));
}

// Reads records first..last into Entries and the index, appending to them:
// on entry they hold elements 0 to first - 2. A block that fails is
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
      // A record read whole is decoded where it lies in the block; only the
      // last one passes through RecordBuffer, which holds the last record
      // read, as after any read.
      const uint8_t* bytes = block.data() + offset;
      if (e != 0 || offset + kRecordSize > got) {
        if (!ReadRecord(ui, dir, j)) ++dir.UnreadableRecords;
        bytes = dir.RecordBuffer.data();
      } else if (j == last) {
        std::memcpy(dir.RecordBuffer.data(), bytes, kRecordSize);
      }
      DecodeEntryInto(bytes, dir.Entries.emplace_back());
      dir.SortIndex.push_back({dir.Entries.back().Name, static_cast<int16_t>(j)});
    }
  }
}

// Empties the arrays, keeping their memory, with room for SizeLimit entries.
void EmptyArrays(DirectoryState& dir) {
  const size_t room = static_cast<size_t>(dir.SizeLimit) + 2;
  dir.Entries.clear();
  dir.SortIndex.clear();
  dir.DisplayNames.clear();
  dir.Entries.reserve(room);
  dir.SortIndex.reserve(room);
  dir.DisplayNames.reserve(room);
  AdviseHugePages(dir.Entries.data(), dir.Entries.capacity() * sizeof(DirEntry));
}

// Fills the arrays up to their full size with blank elements.
void FillArrays(DirectoryState& dir) {
  const size_t room = static_cast<size_t>(dir.SizeLimit) + 2;
  dir.Entries.resize(room, BlankEntry());
  dir.SortIndex.resize(room, IndexEntry{BlankField(), 0});
  dir.DisplayNames.resize(room);
}

}  // namespace

void ReserveDirectory(DirectoryState& dir) {
  EmptyArrays(dir);
  FillArrays(dir);
}

void ReserveDirectoryRoom(DirectoryState& dir) {
  EmptyArrays(dir);
  dir.Entries.resize(2, BlankEntry());
  dir.SortIndex.resize(2, IndexEntry{BlankField(), 0});
  dir.DisplayNames.resize(2);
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
  // Each element is written once: the entries read, then blanks for the
  // room left (writing blanks first and the entries over them would touch
  // every page of these megabytes twice).
  EmptyArrays(dir);
  dir.Entries.push_back(BlankEntry());
  dir.SortIndex.push_back(IndexEntry{BlankField(), 0});
  dir.UnreadableRecords = 0;
  ReadEntries(ui, dir, 2, dir.RecordCount);
  FillArrays(dir);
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
    MakeItems(dir.SortIndex, n, items);
    if (!SortDistinctKeys(items, n)) {
      // Equal keys: the exchange passes, from the index's own order, decide
      // where each of them stays.
      MakeItems(dir.SortIndex, n, items);
      ExchangeSort(items, n);
    }
    Permute(dir.SortIndex, n, items);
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
