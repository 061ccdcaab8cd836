#include "platform/memory.h"

#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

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

// The file views in use, for the handler of SIGBUS: the fault that a view's
// page raises once the file no longer reaches it.
struct ViewRange {
  std::atomic<uintptr_t> begin{0}, end{0};
};
ViewRange views[4];
struct sigaction beforeGuard {};
bool guardInstalled = false;

// Replaces the page of a view that holds `address` by one of blanks; false when
// no view holds it. Runs in the signal handler: system calls and memset only.
bool ReplaceLostViewPage(uintptr_t address) {
  for (const ViewRange& view : views) {
    if (address < view.begin.load() || address >= view.end.load()) continue;
    void* page = reinterpret_cast<void*>(address & ~(kSmallPage - 1));
    if (mmap(page, kSmallPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
             0) == MAP_FAILED) {
      return false;
    }
    std::memset(page, ' ', kSmallPage);
    return true;
  }
  return false;
}

// A fault in a view goes on with the page replaced; anything else goes to the
// handler that was there before (the terminal's restore, a sanitizer's
// report), or ends the program as it would have.
void OnViewFault(int sig, siginfo_t* info, void* context) {
  const bool fault = info != nullptr && info->si_code > 0;
  if (fault && ReplaceLostViewPage(reinterpret_cast<uintptr_t>(info->si_addr))) return;
  if (beforeGuard.sa_flags & SA_SIGINFO) {
    beforeGuard.sa_sigaction(sig, info, context);
  } else if (beforeGuard.sa_handler != SIG_DFL && beforeGuard.sa_handler != SIG_IGN) {
    beforeGuard.sa_handler(sig);
  } else {
    signal(sig, SIG_DFL);
    if (!fault) raise(sig);
  }
}

void GuardViews() {
  if (guardInstalled) return;
  struct sigaction guard {};
  guard.sa_sigaction = OnViewFault;
  guard.sa_flags = SA_SIGINFO;
  sigemptyset(&guard.sa_mask);
  if (sigaction(SIGBUS, &guard, &beforeGuard) == 0) guardInstalled = true;
}

void ForgetViews(uintptr_t begin, uintptr_t end) {
  for (ViewRange& view : views) {
    if (view.begin.load() >= begin && view.begin.load() < end) {
      view.end.store(0);
      view.begin.store(0);
    }
  }
}

// Asks for transparent huge pages on the 2 MB pages that lie wholly inside
// [data, data + bytes). Only a hint: where the host has no huge pages, or
// refuses, nothing changes.
void AdviseHugePages(void* data, size_t bytes) {
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (begin + bytes) & ~(kHugePage - 1);
  if (end <= first) return;
  // A refusal (no huge pages configured) is no error: the pages stay small.
  (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
}  // namespace

void* AllocateLarge(size_t bytes, bool hugePages) {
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
  if (hugePages) AdviseHugePages(reinterpret_cast<void*>(aligned), size);
  return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* data, size_t bytes) {
  if (bytes < kLargeBlock) {
    ::operator delete(data);
    return;
  }
  const auto begin = reinterpret_cast<uintptr_t>(data);
  ForgetViews(begin, begin + MappedBytes(bytes));
  munmap(data, MappedBytes(bytes));
}

bool ViewFileInBlock(void* block, size_t blockBytes, const HostFile& file, size_t bytes) {
  if (blockBytes < kLargeBlock || bytes == 0 || bytes > blockBytes || file.fd_ < 0) return false;
  GuardViews();
  const auto begin = reinterpret_cast<uintptr_t>(block);
  // The whole block is guarded, not only this view: pages of an earlier view
  // in it, past this one's end, may still be there.
  ForgetViews(begin, begin + blockBytes);
  ViewRange* slot = nullptr;
  for (ViewRange& view : views) {
    if (view.begin.load() == 0) slot = &view;
  }
  if (!guardInstalled || slot == nullptr) return false;
  const size_t length = (bytes + kSmallPage - 1) & ~(kSmallPage - 1);
  void* mapped = mmap(block, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, file.fd_, 0);
  if (mapped == MAP_FAILED) {
    // A failed MAP_FIXED may have taken the block's own pages away: fresh
    // ones are put back, so the block stays whole memory.
    if (mmap(block, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
             0) == MAP_FAILED) {
      std::abort();  // no memory where the program's own array stands
    }
    return false;
  }
  slot->end.store(begin + blockBytes);
  slot->begin.store(begin);
  return true;
}

}  // namespace korva
