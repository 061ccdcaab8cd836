#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace korva {

namespace {
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr uintptr_t kSmallPage = 4096;
// Blocks from this size on are mapped on their own; so is a last huge page
// that a block uses this much of.
constexpr uintptr_t kLargeBlock = kHugePage / 4;

// The bytes a large block maps: whole small pages, and the last huge page
// whole when at least a quarter of it is used, so that it too is backed by one
// huge page; a smaller tail stays in small pages, not to hold up to 2 MB of
// memory that nothing uses.
size_t MappedBytes(size_t bytes) {
  const size_t tail = bytes & (kHugePage - 1);
  if (tail >= kLargeBlock) return bytes - tail + kHugePage;
  return (bytes + kSmallPage - 1) & ~(kSmallPage - 1);
}
}  // namespace

void AdviseHugePages(void* data, size_t bytes) {
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (begin + bytes) & ~(kHugePage - 1);
  if (end <= first) return;
  // A refusal (no huge pages configured) is no error: the pages stay small.
  (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* AllocateLarge(size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes);
  const size_t size = MappedBytes(bytes);
  // One huge page more than needed, then the ends cut off, leaves a mapping
  // that starts on a huge page's boundary.
  void* mapped =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto begin = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > begin) munmap(mapped, aligned - begin);
  munmap(reinterpret_cast<void*>(aligned + size), begin + size + kHugePage - (aligned + size));
  AdviseHugePages(reinterpret_cast<void*>(aligned), size);
  return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* data, size_t bytes) {
  if (bytes < kLargeBlock) {
    ::operator delete(data);
    return;
  }
  munmap(data, MappedBytes(bytes));
}

}  // namespace korva
