// A search that finds nothing in 32,000 entries, and deleting one entry of
// 32,000 through the rewrite, the flushes to disk included. The files live in
// $KORVA_BENCH_DIR, or the temporary directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "directory/dirfile.h"
#include "directory/loaddir.h"
#include "directory/rewrite.h"
#include "directory/search.h"
#include "tests/fake_platform.h"
#include "ui/ui.h"

namespace korva {
namespace {

constexpr int kEntries = 32000;

std::string BenchDirectory() {
  const char* dir = std::getenv("KORVA_BENCH_DIR");
  return dir ? dir : std::filesystem::temp_directory_path().string();
}

// Builds the whole file image in memory, so that each Load can write the same bytes again without
// encoding the entries anew.
std::string DirectoryBytes() {
  Record header;
  header.fill(' ');
  std::copy_n(kIdText, 17, header.begin());
  std::string bytes(header.begin(), header.end());
  for (int i = 0; i < kEntries; ++i) {
    DirEntry e = BlankEntry();
    SetField(e.Name, "Person " + std::to_string(i));
    SetField(e.Addr1, std::to_string(i) + " High Street");
    SetField(e.Phone, "555-" + std::to_string(1000 + i % 9000));
    SetField(e.Note, "note " + std::to_string(i));
    const Record r = EncodeEntry(e);
    bytes.append(r.begin(), r.end());
  }
  return bytes;
}

// Members are initialised in the order declared: os must come before standAlone, which is built on
// it, and standAlone before the ui reference into it.
struct Bench {
  testing::FakePlatform os;
  StandAloneUi standAlone{os};
  Ui& ui = standAlone.ui;
  DirectoryState dir;
  std::string bytes = DirectoryBytes();
  std::string where = BenchDirectory();

  Bench() {
    standAlone.settings.SoundOn = 0;
    os.workDir = where;
    dir.SizeLimit = kEntries + 1;
  }
  bool Load() {
    // The unnamed stream is closed at the end of this statement, so the file is fully written
    // before it is opened below.
    std::ofstream(where + "/KVBENCH.DIR", std::ios::binary | std::ios::trunc) << bytes;
    if (OpenDirectoryFile(ui, dir, "KVBENCH.DIR") != 0) return false;
    ReserveDirectory(dir);
    LoadDirectory(ui, dir);
    return true;
  }
  ~Bench() {
    // Removing a file that does not exist is no error, so this also works when no rewrite has run.
    for (const char* ext : {".DIR", ".BAK", ".$$$"})
      std::filesystem::remove(where + "/KVBENCH" + ext);
  }
};

void BM_SearchFindsNothing(benchmark::State& state) {
  Bench b;
  if (!b.Load()) state.SkipWithError("cannot load");
  SearchState search{"nobody here", 0};
  for (auto _ : state) {
    // Each pass must start from the same place, whatever the previous search left here.
    search.SearchStart = 0;
    SearchDirectory(b.ui, b.dir, search, true);
    benchmark::DoNotOptimize(search.SearchStart);
  }
}

void BM_DeleteOneEntry(benchmark::State& state) {
  Bench b;
  DeletedStack deleted;
  for (auto _ : state) {
    // Each rewrite changes the file and the loaded state, so both are put back with the clock
    // stopped and only the rewrite is timed.
    state.PauseTiming();
    if (!b.Load()) state.SkipWithError("cannot load");
    b.dir.SelectedEntry = kEntries / 2;
    int16_t recordCount = b.dir.RecordCount;
    state.ResumeTiming();
    RewriteWithoutEntry(b.ui, b.dir, deleted, "KVBENCH", recordCount);
    // A selection of -1 is taken as the sign that the rewrite went through; it was set to 16,000
    // above.
    if (b.dir.SelectedEntry != -1) state.SkipWithError("the rewrite failed");
  }
}

BENCHMARK(BM_SearchFindsNothing)->Unit(benchmark::kMillisecond);
// The fixed count bounds the untimed reloads, which the library would not count when choosing a
// number of iterations itself.
BENCHMARK(BM_DeleteOneEntry)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace korva
