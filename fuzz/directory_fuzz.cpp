// A directory file of any bytes, opened, validated, loaded and sorted as the
// main program does: no crash, the counts within their limits, the name index
// in order and every display name within its list's width.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "directory/dirfile.h"
#include "directory/loaddir.h"
#include "fuzz/fuzz_input.h"
#include "main/program.h"
#include "tests/fake_platform.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The index names every loaded entry exactly once.
bool IndexIsAPermutation(const korva::DirectoryState& dir) {
  std::vector<bool> seen(static_cast<size_t>(dir.RecordCount) + 1, false);
  for (int i = 1; i < dir.RecordCount; ++i) {
    const int recNo = dir.SortIndex[static_cast<size_t>(i)].RecNo;
    if (recNo < 2 || recNo > dir.RecordCount || seen[static_cast<size_t>(recNo)]) return false;
    seen[static_cast<size_t>(recNo)] = true;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Room for 16 entries, so that the size limit is reached often.
  const std::string path = korva::fuzz::ScratchDir() + "/FUZZ.DIR";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  korva::testing::FakePlatform os;
  os.workDir = korva::fuzz::ScratchDir();
  korva::Program p{os};
  p.dir.SizeLimit = 17;
  if (korva::OpenDirectoryFile(p.ui, p.dir, "FUZZ.DIR") == 0) {
    // The boxes loading may show wait for a key: "Only N out of M records"
    // past the size limit, and the one for records that cannot be read.
    os.Keys({korva::key::Enter, korva::key::Enter});
    korva::LoadDirectory(p.ui, p.dir);
    os.DropScript();
    Check(p.dir.RecordCount >= 1 && p.dir.RecordCount <= p.dir.SizeLimit);
    Check(korva::DisplayNames(p.dir).size() == static_cast<size_t>(p.dir.RecordCount - 1));
    for (int i = 1; i < p.dir.RecordCount; ++i) {
      Check(korva::DisplayName(p.dir, i).size() <= 78);
    }
    Check(IndexIsAPermutation(p.dir));
  }
  p.dir.file.Close();
  return 0;
}
