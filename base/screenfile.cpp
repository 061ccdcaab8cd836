/*
 * Finds a screen image along the search list and decodes its bytes into cells.
 */
#include "base/screenfile.h"

#include <array>
#include <cstdint>

#include "platform/files.h"

namespace korva {

int FindScreenFile(Platform& os, const SearchList& list, const std::string& fileName) {
  for (int i = 0; i < list.count; ++i) {
    if (FileExists(os, list.entries[i] + fileName)) return i;
  }
  return -1;
}

bool ReadScreenImage(Platform& os, const std::string& name, ScreenImage& image) {
  HostFile file;
  if (OpenFile(os, name, FileMode::Read, file) != 0) return false;
  int64_t length = 0;
  if (file.Length(length) != 0 || length != kScreenFileBytes) return false;
  // The bytes go to a local buffer first, so a failed or short read leaves the caller's image
  // untouched.
  std::array<uint8_t, kScreenFileBytes> bytes{};
  size_t got = 0;
  if (file.ReadAt(0, bytes.data(), bytes.size(), got) != 0 || got != bytes.size()) return false;
  // Cell 80, the first of the second row, takes its character from byte 160 and its attribute from
  // byte 161.
  for (int i = 0; i < kScreenCells; ++i) image.cells[i] = Cell{bytes[2 * i], bytes[2 * i + 1]};
  return true;
}

bool LoadScreenImage(Platform& os, const SearchList& list, ScreenImage& image,
                     const std::string& fileName) {
  const int found = FindScreenFile(os, list, fileName);
  return found >= 0 && ReadScreenImage(os, list.entries[found] + fileName, image);
}

}  // namespace korva
