// Listing a call log damaged into one line of 50 MB without a line end, to
// the printer: the file read once, the line's first 4,096 bytes listed. The
// file lives in $KORVA_BENCH_DIR, or the temporary directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "main/program.h"
#include "printing/printlog.h"
#include "tests/fake_platform.h"

namespace korva {
namespace {

void BM_ListALogOfOneLongLine(benchmark::State& state) {
  const char* env = std::getenv("KORVA_BENCH_DIR");
  const std::string where = env ? env : std::filesystem::temp_directory_path().string();
  {
    std::ofstream log(where + "/KORVA.LOG", std::ios::binary | std::ios::trunc);
    log << std::string(80, '=') << "\r\n                                   KORVA LOG\r\n"
        << std::string(80, '=') << "\r\nDATE       TIME     LENGTH    CALLED\r\n"
        << std::string(80, '-') << "\r\n01-02-1991 09:15:00 00:02:30  Baker, tom   555-0102";
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 50; ++i) log << block;
  }
  for (auto _ : state) {
    testing::FakePlatform os;
    os.workDir = where;
    Program p{os};
    p.settings.SoundOn = 0;
    PrintContext c{p.ui, p.printing, p.dir, p.deleted, p.selection};
    PrintMenuState m;
    os.Keys({'O', korva::key::Enter, 'G', korva::key::Enter});  // the printer, GO
    PrintCallLog(c, m, "");
    if (os.printJobs.size() != 1) state.SkipWithError("nothing was printed");
  }
  std::filesystem::remove(where + "/KORVA.LOG");
}

BENCHMARK(BM_ListALogOfOneLongLine)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace korva
