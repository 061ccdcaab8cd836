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
constexpr uintptr_t kSmallPage = 4096;
// Blocks from this size on are mapped on their own.
constexpr uintptr_t kLargeBlock = 512 * 1024;

// The bytes a large block maps: whole pages.
size_t MappedBytes(size_t bytes) {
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

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes);
  void* mapped =
      mmap(nullptr, MappedBytes(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  return mapped;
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
