// The program's large arrays: where their memory comes from and how the host
// is asked to back it.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace korva {

// Memory for a large array. A block of 512 KB or more is mapped on its own,
// starting on a 2 MB boundary, its last 2 MB page taken whole when the block
// uses at least 512 KB of it, and (with `hugePages`) backed by transparent
// huge pages where the host has them: the first touch of each 2 MB then costs
// one page fault instead of 512. A smaller block comes from the heap. Throws
// std::bad_alloc when there is no memory, as the heap does.
void* AllocateLarge(size_t bytes, bool hugePages = true);
void FreeLarge(void* data, size_t bytes);

class HostFile;

// Puts the first `bytes` of `file` over the start of a block of `blockBytes`
// from AllocateLarge, copy-on-write: the file's pages are used where they lie
// in the page cache, no copy is made until the program writes into one, and
// nothing written ever reaches the file. Changes another program makes to the
// file afterwards may show in the pages not written here. Should the file be
// cut short under the view, its pages past the new end read as blanks instead
// of ending the program. False where that cannot be done (a small block from
// the heap, a file that cannot be mapped): what the block held is then lost.
bool ViewFileInBlock(void* block, size_t blockBytes, const HostFile& file, size_t bytes);

// The allocator of the directory's index: memory from AllocateLarge, and
// elements made without a value default-initialised instead of zeroed, so that
// an array resized and then filled element by element is not cleared first.
template <class T>
struct LargeArrayAllocator {
  using value_type = T;

  LargeArrayAllocator() = default;
  template <class U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) {}

  T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { FreeLarge(p, n * sizeof(T)); }

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) { return true; }
};

}  // namespace korva
