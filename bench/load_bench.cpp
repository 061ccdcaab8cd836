// Opening, loading and sorting a directory file of 500, 5,000 and 32,000
// entries: distinct names (the fast path of the sort) and names with many ties
// (the exchange passes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "directory/dirfile.h"
#include "directory/loaddir.h"
#include "tests/fake_platform.h"
#include "ui/ui.h"

namespace korva {
namespace {

// Writes a header record and then the entries, and returns the path. A distinctNames of 0 gives
// every entry its own name; any other value is the size of the pool names are drawn from.
std::string MakeDirectory(int entries, int distinctNames) {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("korva-bench-" + std::to_string(entries) + "-" + std::to_string(distinctNames) + ".DIR"))
          .string();
  // A file from an earlier run is reused, so after changing what is written below, delete the old
  // files or the benchmark goes on loading them.
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  Record header;
  header.fill(' ');
  std::copy_n(kIdText, 17, header.begin());
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  // The fixed seed gives the same names on every run, which keeps timings comparable.
  std::mt19937 rng(42);
  for (int i = 0; i < entries; ++i) {
    DirEntry e = BlankEntry();
    const unsigned n = distinctNames == 0 ? rng() : rng() % static_cast<unsigned>(distinctNames);
    // The entry's index keeps names distinct even when the generator repeats a number.
    SetField(e.Name,
             "Name " + std::to_string(n) + (distinctNames == 0 ? "-" + std::to_string(i) : ""));
    SetField(e.Phone, "555-" + std::to_string(1000 + i % 9000));
    Record r = EncodeEntry(e);
    out.write(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return path;
}

void LoadAndSort(benchmark::State& state, int distinctNames) {
  const int entries = static_cast<int>(state.range(0));
  const std::string path = MakeDirectory(entries, distinctNames);
  testing::FakePlatform os;
  StandAloneUi standAlone(os);
  standAlone.settings.SoundOn = 0;
  Ui& ui = standAlone.ui;
  DirectoryState dir;
  // One more than the entries, held within int16_t: 32,000 entries give 32,001.
  dir.SizeLimit = static_cast<int16_t>(std::min(entries + 1, 32767));
  for (auto _ : state) {
    if (OpenDirectoryFile(ui, dir, path) != 0) state.SkipWithError("cannot open");
    LoadDirectory(ui, dir);
    benchmark::DoNotOptimize(dir.SortIndex.data());
    // The platform outlives the iterations, so its recorded sounds are dropped to keep them from
    // piling up.
    os.sounds.clear();
  }
  state.SetItemsProcessed(state.iterations() * entries);
}

void BM_LoadDistinctNames(benchmark::State& state) {
  LoadAndSort(state, 0);
}
void BM_LoadManyTies(benchmark::State& state) {
  // With 32,000 entries, 200 names come up about 160 times each.
  LoadAndSort(state, 200);
}

BENCHMARK(BM_LoadDistinctNames)->Arg(500)->Arg(5000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadManyTies)->Arg(500)->Arg(5000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva

BENCHMARK_MAIN();
