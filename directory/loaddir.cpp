#include "directory/loaddir.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>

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

// A name as it sorts: upper-cased, as four big-endian words, so that comparing
// the words compares the bytes, unsigned, in order.
using SortKey = std::array<uint64_t, 4>;
// Filled key by key, so not zeroed first.
using KeyArray = std::vector<SortKey, LargeArrayAllocator<SortKey>>;

// Upper-cases the letters a-z of eight bytes at once, as UpperChar does one:
// the high bit of each byte of `lower` says that byte is one of them.
uint64_t UpperWord(uint64_t x) {
  constexpr uint64_t kHigh = 0x8080808080808080u, kEach = 0x0101010101010101u;
  const uint64_t fromA = (x | kHigh) - kEach * 'a';        // high bit: low 7 bits >= 'a'
  const uint64_t pastZ = (x | kHigh) - kEach * ('z' + 1);  // high bit: low 7 bits > 'z'
  const uint64_t lower = fromA & ~pastZ & ~x & kHigh;      // and the byte below 0x80
  return x - (lower >> 2);                                 // 0x80 >> 2 is 'a' - 'A'
}

SortKey MakeKey(const Field& name) {
  SortKey key;
  for (int w = 0; w < 4; ++w) {
    uint64_t v;
    std::memcpy(&v, name.data() + w * 8, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    key[w] = UpperWord(v);  // the first byte most significant
  }
  return key;
}

int KeyByte(const SortKey& key, int depth) {
  return static_cast<int>(key[depth >> 3] >> (56 - 8 * (depth & 7)) & 0xFF);
}

// How many leading bytes all the keys of order[0..count) share, when they are
// known to share the first `depth`.
int SharedBytes(const KeyArray& keys, const int32_t* order, int count, int depth) {
  const SortKey& first = keys[order[0]];
  int shared = kFieldSize;
  for (int i = 1; i < count && shared > depth; ++i) {
    const SortKey& key = keys[order[i]];
    for (int w = depth >> 3; w * 8 < shared; ++w) {
      const uint64_t diff = key[w] ^ first[w];
      if (diff != 0) {
        shared = std::min(shared, w * 8 + __builtin_clzll(diff) / 8);
        break;
      }
    }
  }
  return shared;
}

bool KeyLess(const SortKey& a, const SortKey& b) {
  for (int w = 0; w < 4; ++w) {
    if (a[w] != b[w]) return a[w] < b[w];
  }
  return false;
}

// Bytes depth to depth + 7 of a key as one number (zeros past its end).
uint64_t KeyWindow(const SortKey& key, int depth) {
  if (depth >= kFieldSize) return 0;
  const int w = depth >> 3, shift = 8 * (depth & 7);
  if (shift == 0) return key[w];
  const uint64_t next = w + 1 < 4 ? key[w + 1] : 0;
  return key[w] << shift | next >> (64 - shift);
}

constexpr int kFewKeys = 24;

// Sorts a few slots whose keys share their first `depth` bytes: on the next
// eight bytes, held beside each slot, and on the whole keys only where those
// are equal too. Sets `ties` when two keys are equal.
void InsertionSort(const KeyArray& keys, int32_t* order, int count, int depth, bool& ties) {
  struct Item {
    uint64_t window;
    int32_t slot;
  };
  std::array<Item, kFewKeys> items;
  for (int i = 0; i < count; ++i) items[i] = {KeyWindow(keys[order[i]], depth), order[i]};
  const auto less = [&keys](const Item& a, const Item& b) {
    if (a.window != b.window) return a.window < b.window;
    return KeyLess(keys[a.slot], keys[b.slot]);
  };
  for (int i = 1; i < count; ++i) {
    const Item item = items[i];
    int j = i;
    for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
    items[j] = item;
  }
  for (int i = 0; i < count; ++i) {
    order[i] = items[i].slot;
    if (i > 0 && !less(items[i - 1], items[i])) ties = true;
  }
}

// Sorts order[0..count) by key, a byte at a time from `depth` (the bytes
// before it shared by all): a most-significant-byte radix sort that steps over
// the bytes a run of keys shares at once, so the common beginnings of names
// (a surname, "Person ") cost one pass, not one per byte. Equal keys end next
// to each other in no particular order, and set `ties`. `spare` is room for
// count slots.
void RadixSort(const KeyArray& keys, int32_t* order, int32_t* spare, int count, int depth,
               bool& ties) {
  if (count <= kFewKeys) {
    InsertionSort(keys, order, count, depth, ties);
    return;
  }
  depth = SharedBytes(keys, order, count, depth);
  if (depth == kFieldSize) {  // all equal
    ties = true;
    return;
  }
  std::array<int, 256> size{};
  for (int i = 0; i < count; ++i) ++size[KeyByte(keys[order[i]], depth)];
  // Only the bytes that occur are visited below: names hold few of the 256.
  int lowest = 0, highest = 255;
  while (size[lowest] == 0) ++lowest;
  while (size[highest] == 0) --highest;
  std::array<int, 256> next;
  for (int b = lowest, at = 0; b <= highest; ++b) {
    next[b] = at;
    at += size[b];
  }
  for (int i = 0; i < count; ++i) spare[next[KeyByte(keys[order[i]], depth)]++] = order[i];
  std::copy_n(spare, count, order);
  for (int b = lowest, at = 0; b <= highest; at += size[b], ++b) {
    if (size[b] > 1) RadixSort(keys, order + at, spare + at, size[b], depth + 1, ties);
  }
}

// The decreasing-gap exchange sort on slots order[1..n], by their keys. The
// keys are moved with the slots, not looked up: the passes compare the same
// elements many times over.
void ExchangeSort(const KeyArray& keys, std::vector<int32_t>& order, int n) {
  struct Item {
    SortKey key;
    int32_t slot;
  };
  std::vector<Item> items(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) items[i] = {keys[order[i]], order[i]};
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
  for (int i = 1; i <= n; ++i) order[i] = items[i].slot;
}

// The slots 1..n (order[0] is 0) in the order the exchange passes put them in
// by their keys. When no two keys compare equal the sorted order is the only
// one there is, so any correct sort gives exactly what the passes give, much
// faster; only equal keys need the passes themselves, from the slots' own
// order, to decide where each of them stays.
std::vector<int32_t> SortedSlots(const KeyArray& keys, int n) {
  std::vector<int32_t> order(static_cast<size_t>(n) + 1);
  std::iota(order.begin(), order.end(), 0);
  if (n < 2) return order;
  std::vector<int32_t> spare(static_cast<size_t>(n));
  bool ties = false;
  RadixSort(keys, order.data() + 1, spare.data(), n, 0, ties);
  if (ties) {
    std::iota(order.begin(), order.end(), 0);
    ExchangeSort(keys, order, n);
  }
  return order;
}

// Puts index[order[i]] at place i for i = 1..n, in place: each cycle of the
// permutation is followed once, holding one element aside, so no copy of the
// index is made. Leaves order[i] == i.
void Permute(IndexArray& index, int n, std::vector<int32_t>& order) {
  for (int start = 1; start <= n; ++start) {
    if (order[start] == start) continue;
    const IndexEntry held = index[start];
    int place = start;
    while (order[place] != start) {
      const int from = order[place];
      index[place] = index[from];
      order[place] = place;
      place = from;
    }
    index[place] = held;
    order[place] = place;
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
  dir.DisplayNames.clear();
  dir.Entries.reserve(room);
  dir.SortIndex.reserve(room);
  dir.DisplayNames.reserve(room);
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
  dir.SortIndex.push_back(IndexEntry{BlankField(), 0});
  dir.UnreadableRecords = 0;
  if (!ViewEntries(dir, dir.RecordCount)) {
    dir.Entries.push_back(BlankEntry());
    ReadEntries(ui, dir, 2, dir.RecordCount);
  }
  RebuildIndex(dir);
  FillArrays(dir);
  if (dir.UnreadableRecords > 0) {
    PressAnyKeyBox(ui,
                   "Unable to read" + NumberText(dir.UnreadableRecords) +
                       " records of the directory file; they are shown blank",
                   0);
  }
}

void SortIndexByName(DirectoryState& dir) {
  const int n = std::max(dir.RecordCount - 1, 0);
  KeyArray keys(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) keys[i] = MakeKey(dir.SortIndex[i].Key);
  std::vector<int32_t> order = SortedSlots(keys, n);
  Permute(dir.SortIndex, n, order);
  RebuildDisplayNames(dir, n);
}

void RebuildIndex(DirectoryState& dir) {
  // Entry i is slot i: the keys come from the entries themselves, and each
  // entry's name is put straight where it sorts, the entries taken in their
  // own order (reading them in name order would jump about megabytes).
  const int n = std::max(dir.RecordCount - 1, 0);
  KeyArray keys(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) keys[i] = MakeKey(dir.Entries[i].Name);
  const std::vector<int32_t> order = SortedSlots(keys, n);
  std::vector<int32_t> place(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) place[order[i]] = i;
  if (dir.SortIndex.size() < static_cast<size_t>(n) + 1) dir.SortIndex.resize(n + 1);
  for (int slot = 1; slot <= n; ++slot) {
    dir.SortIndex[place[slot]] = {dir.Entries[slot].Name, static_cast<int16_t>(slot + 1)};
  }
  RebuildDisplayNames(dir, n);
}

}  // namespace korva
