// A title image file of any bytes: read as the launcher reads it, only a file
// of exactly 4000 bytes is taken, and it is taken cell for cell.
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/screenfile.h"
#include "fuzz/fuzz_input.h"
#include "tests/fake_platform.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = korva::fuzz::ScratchDir();
  std::ofstream(dir + "/KORVA1.BIN", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  korva::testing::FakePlatform os;
  os.workDir = dir;
  korva::ScreenImage image{};
  const korva::ScreenImage before = image;
  const bool read = korva::ReadScreenImage(os, "KORVA1.BIN", image);
  Check(read == (size == korva::kScreenFileBytes));
  if (!read) {
    Check(image == before);
    return 0;
  }
  for (int i = 0; i < korva::kScreenCells; ++i) {
    const korva::Cell& cell = image.at(i / korva::kScreenCols + 1, i % korva::kScreenCols + 1);
    Check(cell.ch == data[2 * i] && cell.attr == data[2 * i + 1]);
  }
  return 0;
}
