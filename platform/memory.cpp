#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace korva {

namespace {
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
}

void AdviseHugePages(void* data, size_t bytes) {
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (begin + bytes) & ~(kHugePage - 1);
  if (end <= first) return;
  // A refusal (no huge pages configured) is no error: the pages stay small.
  (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace korva
