#include "directory/loaddir.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/text.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/upper.h"
#include "ui/beeps.h"
#include "ui/msgbox.h"
#include "ui/windows.h"

namespace korva {

namespace {

// Records are read in blocks of this many, not one system call each.
constexpr int kRecordsPerBlock = 512;

// A name as it sorts: upper-cased, as four big-endian words, so that comparing
// the words compares the bytes, unsigned, in order.
using SortKey = std::array<uint64_t, 4>;

// Upper-cases the letters a-z of eight bytes at once, as UpperChar does one:
// the high bit of each byte of `lower` says that byte is one of them.
uint64_t UpperWord(uint64_t x) {
  constexpr uint64_t kHigh = 0x8080808080808080u, kEach = 0x0101010101010101u;
  const uint64_t fromA = (x | kHigh) - kEach * 'a';        // high bit: low 7 bits >= 'a'
  const uint64_t pastZ = (x | kHigh) - kEach * ('z' + 1);  // high bit: low 7 bits > 'z'
  const uint64_t lower = fromA & ~pastZ & ~x & kHigh;      // and the byte below 0x80
  return x - (lower >> 2);                                 // 0x80 >> 2 is 'a' - 'A'
}

// Bytes at..at + 7 of a name, upper-cased, as one number, the first byte most
// significant.
uint64_t NameWordAt(const Field& name, int at) {
  uint64_t v;
  std::memcpy(&v, name.data() + at, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return UpperWord(v);
}

// Bytes depth..depth + 7 of a name as it sorts, as one number (zeros past its
// end).
uint64_t SortWord(const Field& name, int depth) {
  constexpr int kLastWord = kFieldSize - 8;
  if (depth <= kLastWord) return NameWordAt(name, depth);
  if (depth >= kFieldSize) return 0;
  return NameWordAt(name, kLastWord) << 8 * (depth - kLastWord);
}

int SortByte(const Field& name, int depth) {
  return static_cast<unsigned char>(UpperChar(name[static_cast<size_t>(depth)]));
}

SortKey MakeKey(const Field& name) {
  return {NameWordAt(name, 0), NameWordAt(name, 8), NameWordAt(name, 16), NameWordAt(name, 24)};
}

// The exchange passes' innermost step, spelled out word by word: the arrays'
// own comparison goes through a three-way one, and a loop over the words is
// compiled as a loop, both much slower in the passes.
bool KeyLess(const SortKey& a, const SortKey& b) {
  if (a[0] != b[0]) return a[0] < b[0];
  if (a[1] != b[1]) return a[1] < b[1];
  if (a[2] != b[2]) return a[2] < b[2];
  return a[3] < b[3];
}

// Whether name a sorts before name b, both known to agree before `depth`.
bool NameLess(const Field& a, const Field& b, int depth) {
  for (; depth < kFieldSize; depth += 8) {
    const uint64_t x = SortWord(a, depth), y = SortWord(b, depth);
    if (x != y) return x < y;
  }
  return false;
}

// How many leading bytes the names of all of run[0..count) share, when they
// are known to share the first `depth`.
int SharedBytes(const IndexEntry* run, int count, int depth) {
  std::array<uint64_t, 4> first;  // the first name's words from depth
  for (int w = 0; w < 4; ++w) first[w] = SortWord(run[0].Key, depth + 8 * w);
  int shared = kFieldSize;
  for (int i = 1; i < count && shared > depth; ++i) {
    for (int at = depth, w = 0; at < shared; at += 8, ++w) {
      const uint64_t diff = SortWord(run[i].Key, at) ^ first[w];
      if (diff != 0) {
        shared = std::min(shared, at + __builtin_clzll(diff) / 8);
        break;
      }
    }
  }
  return shared;
}

// A run of the index this long or shorter is sorted through a small table of
// its elements' next eight bytes, so that the elements themselves move only
// once; a longer run is first split where it lies. The table stays within
// the processor's nearer caches.
constexpr int kTableRun = 4096;
// A part of a table this short is put in order by insertion.
constexpr int kFewItems = 16;

// An element of a run, as the table sorts it: eight bytes of its name from the
// table's depth, as one number, and where the element stands in the run.
struct Item {
  uint64_t window;
  int32_t at;
};

// The table of one run and the room to sort it, made once for a whole sort.
// Left unset: only the part that the longest run uses is ever touched.
struct RunTable {
  std::unique_ptr<Item[]> items, spare;
  explicit RunTable(int longest)
      : items(std::make_unique_for_overwrite<Item[]>(static_cast<size_t>(longest))),
        spare(std::make_unique_for_overwrite<Item[]>(static_cast<size_t>(longest))) {}
};

// Where each byte's part of a run begins, the parts of the bytes lowest to
// highest laid out in order from place `first`, each as long as its count.
std::array<int32_t, 256> PartStarts(const std::array<int32_t, 256>& size, int lowest, int highest,
                                    int first) {
  std::array<int32_t, 256> next;
  for (int b = lowest, at = first; b <= highest; ++b) {
    next[b] = at;
    at += size[b];
  }
  return next;
}

// Sorts a few items on their windows, and on the rest of their names (from
// depth + 8) where those are equal. Sets `ties` when two names are equal.
void InsertionSort(Item* items, int count, const IndexEntry* run, int depth, bool& ties) {
  const auto less = [run, depth](const Item& a, const Item& b) {
    if (a.window != b.window) return a.window < b.window;
    return NameLess(run[a.at].Key, run[b.at].Key, depth + 8);
  };
  for (int i = 1; i < count; ++i) {
    const Item item = items[i];
    int j = i;
    for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
    items[j] = item;
  }
  for (int i = 1; i < count; ++i) {
    if (!less(items[i - 1], items[i])) ties = true;
  }
}

// Sorts items[0..count) of a run whose names share their first `depth`
// bytes, the windows holding bytes depth..depth + 7 and sharing their first
// `shared`: a most-significant-byte radix sort of the windows, which steps
// over the bytes they all share at once. Items whose windows are all equal
// are given the next eight bytes of their names. Sets `ties` when two names
// are equal, and then stops: the order is of no use any more.
void SortItems(Item* items, Item* spare, int count, const IndexEntry* run, int depth, int shared,
               bool& ties) {
  if (count <= kFewItems) {
    InsertionSort(items, count, run, depth, ties);
    return;
  }
  uint64_t differ = 0;
  for (int i = 1; i < count; ++i) differ |= items[i].window ^ items[0].window;
  if (differ == 0) {  // the windows are spent: on to the next eight bytes
    if (depth + 8 >= kFieldSize) {
      ties = true;
      return;
    }
    for (int i = 0; i < count; ++i) items[i].window = SortWord(run[items[i].at].Key, depth + 8);
    SortItems(items, spare, count, run, depth + 8, 0, ties);
    return;
  }
  shared = std::max(shared, __builtin_clzll(differ) / 8);
  const int shift = 56 - 8 * shared;
  std::array<int32_t, 256> size{};
  // Only the bytes that occur are visited below: names hold few of the 256.
  int lowest = 255, highest = 0;
  for (int i = 0; i < count; ++i) {
    const int b = static_cast<int>(items[i].window >> shift & 0xFF);
    ++size[b];
    lowest = std::min(lowest, b);
    highest = std::max(highest, b);
  }
  std::array<int32_t, 256> next = PartStarts(size, lowest, highest, 0);
  for (int i = 0; i < count; ++i) spare[next[items[i].window >> shift & 0xFF]++] = items[i];
  std::copy_n(spare, count, items);
  // A part whose windows are then alike through all eight bytes goes on to
  // the next eight above.
  for (int b = lowest, at = 0; b <= highest && !ties; at += size[b], ++b) {
    if (size[b] > 1) SortItems(items + at, spare + at, size[b], run, depth, shared + 1, ties);
  }
}

// Puts run[items[i].*from] at place i, for i in [0, count), where the run
// lies: each cycle of the permutation is followed once, one element held
// aside, so every element moves once. Leaves items[i].*from == i.
template <class T>
void Permute(IndexEntry* run, T* items, int32_t T::*from, int count) {
  for (int start = 0; start < count; ++start) {
    if (items[start].*from == start) continue;
    const IndexEntry held = run[start];
    int place = start;
    while (items[place].*from != start) {
      const int next = items[place].*from;
      run[place] = run[next];
      items[place].*from = place;
      place = next;
    }
    run[place] = held;
    items[place].*from = place;
  }
}

// Sorts a run of at most kTableRun elements whose names share their first
// `depth` bytes, through the table: the elements are moved once, when their
// order is known (not at all when two names are equal).
void SortRun(IndexEntry* run, int count, int depth, RunTable& table, bool& ties) {
  Item* items = table.items.get();
  depth = SharedBytes(run, count, depth);
  for (int i = 0; i < count; ++i) items[i] = {SortWord(run[i].Key, depth), i};
  SortItems(items, table.spare.get(), count, run, depth, 0, ties);
  if (!ties) Permute(run, items, &Item::at, count);
}

// Sorts run[0..count) by name where it lies, from `depth` (the bytes before
// it shared by all). A long run is split a byte at a time by a
// most-significant-byte radix sort that carries each element straight to its
// byte's part of the run, stepping over the bytes the whole run shares at
// once (the common beginnings of names, a surname or "Person ", cost one
// pass, not one per byte); the parts, once short, are sorted through the
// table. Two equal names set `ties`, and the sort stops there, the run in no
// useful order: with equal names only the exchange passes can say where
// each stays.
void RadixSort(IndexEntry* run, int count, int depth, RunTable& table, bool& ties) {
  if (count <= kTableRun) {
    SortRun(run, count, depth, table, ties);
    return;
  }
  depth = SharedBytes(run, count, depth);
  if (depth == kFieldSize) {  // all equal
    ties = true;
    return;
  }
  std::array<int32_t, 256> size{};
  for (int i = 0; i < count; ++i) ++size[SortByte(run[i].Key, depth)];
  int lowest = 0, highest = 255;
  while (size[lowest] == 0) ++lowest;
  while (size[highest] == 0) --highest;
  std::array<int32_t, 256> next = PartStarts(size, lowest, highest, 0);
  // Each element out of place is carried round its cycle: it takes the next
  // free place of its own byte, and the element found there is carried on.
  for (int b = lowest, end = 0; b <= highest; ++b) {
    end += size[b];
    while (next[b] < end) {
      IndexEntry carried = run[next[b]];
      for (int c = SortByte(carried.Key, depth); c != b; c = SortByte(carried.Key, depth)) {
        std::swap(carried, run[next[c]++]);
      }
      run[next[b]++] = carried;
    }
  }
  for (int b = lowest, at = 0; b <= highest && !ties; at += size[b], ++b) {
    if (size[b] > 1) RadixSort(run + at, size[b], depth + 1, table, ties);
  }
}

// The decreasing-gap exchange sort on index[1..n], by name. The keys are
// moved with where their elements stand, not looked up: the passes compare
// the same elements many times over. The elements move once, at the end.
void ExchangeSort(IndexArray& index, int n) {
  struct Keyed {
    SortKey key;
    int32_t at;  // the element's place in index[1..n], from 0
  };
  std::vector<Keyed> items(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) items[i] = {MakeKey(index[i].Key), i - 1};
  for (int gap = n + 1; gap > 0; gap /= 2) {
    int bound = n - gap;
    int lastSwap;
    do {
      lastSwap = 0;
      for (int i = 1; i <= bound; ++i) {
        if (KeyLess(items[i + gap].key, items[i].key)) {
          std::swap(items[i], items[i + gap]);
          lastSwap = i;
        }
      }
      bound = lastSwap;
    } while (lastSwap != 0);
  }
  Permute(index.data() + 1, items.data() + 1, &Keyed::at, n);
}

// Sorts index[1..n] by name as the exchange passes would, where it lies, when
// no two names are equal: the sorted order is then the only one there is, so
// any correct sort gives exactly what the passes give, much faster. False when
// two names are equal, the index then in no useful order: only the passes
// themselves, from the elements' own order, decide where equal names stay.
bool SortDistinctNames(IndexArray& index, int n) {
  if (n < 2) return true;
  bool ties = false;
  RunTable table(std::min(n, kTableRun));
  RadixSort(index.data() + 1, n, 0, table, ties);
  return !ties;
}

// How many names of the entries 1..n have each byte as their byte `depth`,
// as it sorts.
std::array<int32_t, 256> CountBytes(const DirectoryState& dir, int n, int depth) {
  std::array<int32_t, 256> size{};
  for (int i = 1; i <= n; ++i) {
    ++size[SortByte(dir.Entries[i].Name, depth)];
  }
  return size;
}

// Makes index[1..n] of the entries' names, already split by their first byte
// as they sort (or, when all the names begin alike, by the first byte where
// they part): the entries are read in their own order, once for how many
// names each byte has and once to put each where its byte's part of the index
// begins, so no element is moved to split them. Sorts the parts from there;
// false when two names are equal, as SortDistinctNames.
bool IndexDistinctNames(DirectoryState& dir, int n) {
  if (dir.SortIndex.size() < static_cast<size_t>(n) + 1) dir.SortIndex.resize(n + 1);
  int depth = 0;
  std::array<int32_t, 256> size = CountBytes(dir, n, depth);
  if (n > 1 && std::count(size.begin(), size.end(), 0) == 255) {
    // One first byte for all: the first eight bytes say where they part.
    uint64_t differ = 0;
    const uint64_t first = SortWord(dir.Entries[1].Name, 0);
    for (int i = 2; i <= n; ++i) differ |= SortWord(dir.Entries[i].Name, 0) ^ first;
    if (differ != 0) {
      depth = __builtin_clzll(differ) / 8;
      size = CountBytes(dir, n, depth);
    }
  }
  std::array<int32_t, 256> next = PartStarts(size, 0, 255, 1);
  for (int i = 1; i <= n; ++i) {
    const Field& name = dir.Entries[i].Name;
    dir.SortIndex[next[SortByte(name, depth)]++] = {name, static_cast<int16_t>(i + 1)};
  }
  bool ties = false;
  RunTable table(std::min(n, kTableRun));
  for (int b = 0, at = 1; b < 256 && !ties; at += size[b], ++b) {
    if (size[b] > 1) RadixSort(dir.SortIndex.data() + at, size[b], depth + 1, table, ties);
  }
  return !ties;
}

// Sets index[1..n] to the entries' names in their own order, entry i with
// record number i + 1.
void IndexInFileOrder(DirectoryState& dir, int n) {
  if (dir.SortIndex.size() < static_cast<size_t>(n) + 1) dir.SortIndex.resize(n + 1);
  for (int i = 1; i <= n; ++i) {
    dir.SortIndex[i] = {dir.Entries[i].Name, static_cast<int16_t>(i + 1)};
  }
}

// Reads records first..last into Entries, appending to it: on entry it holds
// elements 0 to first - 2. Each block of records is read straight into the
// entries' memory. A block that fails is read again record by record, so that
// only the records that really fail stay blank and no entry ever receives
// another record's bytes.
void ReadEntries(Ui& ui, DirectoryState& dir, int first, int last) {
  if (last < first) return;
  dir.Entries.resize(static_cast<size_t>(last));  // records 2..last are entries 1..last - 1
  std::vector<uint8_t> block;
  if (!kEntriesAreRecords) block.resize(static_cast<size_t>(kRecordsPerBlock) * kRecordSize);
  for (int start = first; start <= last; start += kRecordsPerBlock) {
    const int count = std::min(kRecordsPerBlock, last - start + 1);
    const size_t want = static_cast<size_t>(count) * kRecordSize;
    uint8_t* bytes =
        kEntriesAreRecords ? reinterpret_cast<uint8_t*>(&dir.Entries[start - 1]) : block.data();
    size_t got = 0;
    const int e = dir.file.ReadAt(int64_t{start - 1} * kRecordSize, bytes, want, got);
    for (int j = start; j < start + count; ++j) {
      DirEntry& entry = dir.Entries[j - 1];
      const size_t offset = static_cast<size_t>(j - start) * kRecordSize;
      if (e != 0 || offset + kRecordSize > got) {
        if (!ReadRecord(ui, dir, j)) ++dir.UnreadableRecords;
        DecodeEntryInto(dir.RecordBuffer.data(), entry);
        continue;
      }
      if (!kEntriesAreRecords) DecodeEntryInto(bytes + offset, entry);
      // RecordBuffer holds the last record read, as after any read.
      if (j == last) std::memcpy(dir.RecordBuffer.data(), bytes + offset, kRecordSize);
    }
  }
}

// Takes records 1..last where they lie in the file, when the host can, instead
// of reading them: no copy, and a page of the file is only touched when an
// entry on it is looked at. Element 0, the header, is then made blank. False
// when the records must be read, Entries then empty.
bool ViewEntries(DirectoryState& dir, int last) {
  if (!dir.Entries.ViewRecords(dir.file, static_cast<size_t>(last))) return false;
  // RecordBuffer holds the last record read, as after any read.
  std::memcpy(dir.RecordBuffer.data(), &dir.Entries[last - 1], kRecordSize);
  dir.Entries[0] = BlankEntry();
  return true;
}

// Empties the arrays, keeping their memory, with room for SizeLimit entries.
void EmptyArrays(DirectoryState& dir) {
  const size_t room = static_cast<size_t>(dir.SizeLimit) + 2;
  dir.Entries.clear();
  dir.SortIndex.clear();
  dir.Entries.reserve(room);
  dir.SortIndex.reserve(room);
}

// Elements 0 and 1 of both arrays exist, blank unless in use, whatever the
// file held.
void KeepFirstElements(DirectoryState& dir) {
  if (dir.Entries.size() < 2) dir.Entries.resize(2, BlankEntry());
  if (dir.SortIndex.size() < 2) dir.SortIndex.resize(2, IndexEntry{BlankField(), 0});
}

// Fills the arrays up to their full size with blank elements.
void FillArrays(DirectoryState& dir) {
  const size_t room = static_cast<size_t>(dir.SizeLimit) + 2;
  dir.Entries.resize(room, BlankEntry());
  dir.SortIndex.resize(room, IndexEntry{BlankField(), 0});
}

}  // namespace

void ReserveDirectory(DirectoryState& dir) {
  EmptyArrays(dir);
  FillArrays(dir);
}

void ReserveDirectoryRoom(DirectoryState& dir) {
  EmptyArrays(dir);
  KeepFirstElements(dir);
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
  // Only the elements in use are written: the room left is touched when
  // entries are added (blanks written over it first would cost a page fault
  // for every 4 KB of it, 6 MB for a room of 32,500 entries).
  EmptyArrays(dir);
  dir.SortIndex.push_back(IndexEntry{BlankField(), 0});
  dir.UnreadableRecords = 0;
  if (!ViewEntries(dir, dir.RecordCount)) {
    dir.Entries.push_back(BlankEntry());
    ReadEntries(ui, dir, 2, dir.RecordCount);
  }
  RebuildIndex(dir);
  KeepFirstElements(dir);
  if (dir.UnreadableRecords > 0) {
    PressAnyKeyBox(ui,
                   "Unable to read" + NumberText(dir.UnreadableRecords) +
                       " records of the directory file; they are shown blank",
                   0);
  }
}

void SortIndexByName(DirectoryState& dir) {
  const int n = std::max(dir.RecordCount - 1, 0);
  const std::vector<IndexEntry> before(dir.SortIndex.begin(), dir.SortIndex.begin() + n + 1);
  if (SortDistinctNames(dir.SortIndex, n)) return;
  std::copy(before.begin(), before.end(), dir.SortIndex.begin());
  ExchangeSort(dir.SortIndex, n);
}

void RebuildIndex(DirectoryState& dir) {
  // The entries are read in their own order (in name order it would jump
  // about megabytes); with equal names the index is made again in file order
  // for the exchange passes.
  const int n = std::max(dir.RecordCount - 1, 0);
  if (IndexDistinctNames(dir, n)) return;
  IndexInFileOrder(dir, n);
  ExchangeSort(dir.SortIndex, n);
}

std::string_view DisplayName(const DirectoryState& dir, int r) {
  return FieldView(dir.SortIndex[static_cast<size_t>(r)].Key);
}

ListItems DisplayNames(const DirectoryState& dir) {
  const size_t count = static_cast<size_t>(std::max(dir.RecordCount - 1, 0));
  if (dir.SortIndex.size() < count + 1) return {nullptr, 0, nullptr};
  return {dir.SortIndex.data() + 1, count, [](const void* source, size_t item) {
            return FieldView(static_cast<const IndexEntry*>(source)[item].Key);
          }};
}

}  // namespace korva
