// korvadir with 32,000 contacts: importing them from CSV and from vCards into
// a new directory file (parsing, conversion, the file written and flushed to
// disk), and exporting them from one (the file read, the text written).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tools/korvadir/csvformat.h"
#include "tools/korvadir/dirtool.h"
#include "tools/korvadir/entries.h"
#include "tools/korvadir/vcard.h"

namespace korva {
namespace {

// The case names at the bottom carry this count as plain text, so they have to be changed with it.
constexpr int kContacts = 32000;

std::vector<DirEntry> Directory() {
  std::vector<DirEntry> entries;
  for (int i = 0; i < kContacts; ++i) {
    DirEntry e = BlankEntry();
    SetField(e.Name, "M\x81ller-" + std::to_string(i) + ", J\x94rg");
    // The literal is split because a hex escape takes in each hex digit that follows: in one
    // piece, the final e would become part of the escape. The name above needs no split, since l
    // and r are not hex digits.
    SetField(e.Addr1, std::to_string(i % 300) +
                          " Hauptstra\xE1"
                          "e");
    SetField(e.Addr2, "Apt " + std::to_string(i % 40));
    SetField(e.Addr3, "10115 Berlin, Germany");
    SetField(e.Phone, "+49 30 555 " + std::to_string(10000 + i));
    SetField(e.Note, "Met at the fair; call after 6");
    entries.push_back(e);
  }
  return entries;
}

std::string ScratchPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void Import(benchmark::State& state, bool vcard) {
  const std::vector<DirEntry> entries = Directory();
  // Built once, before the loop, so that producing the text is not part of the measured import.
  const std::string input = vcard ? ExportVcards(entries, VcardVersion::V3) : ExportCsv(entries);
  const std::string path = ScratchPath("korvadir-bench-import.DIR");
  for (auto _ : state) {
    // Each round starts without the file, so no import meets the contacts of the round before. The
    // removal itself is timed.
    std::filesystem::remove(path);
    ImportReport report;
    std::string failure;
    if (!ImportContacts(path, input, InputFormat::Detect, report, failure))
      state.SkipWithError(failure.c_str());
  }
  std::filesystem::remove(path);
}

void Export(benchmark::State& state, bool vcard) {
  const std::string path = ScratchPath("korvadir-bench-export.DIR");
  std::filesystem::remove(path);
  ImportReport report;
  std::string failure;
  // The file to be read is made here through the CSV import, outside the timing, for both output
  // formats.
  ImportContacts(path, ExportCsv(Directory()), InputFormat::Csv, report, failure);
  for (auto _ : state) {
    std::vector<DirEntry> entries;
    if (!ReadDirectory(path, entries, failure)) state.SkipWithError(failure.c_str());
    std::string text = vcard ? ExportVcards(entries, VcardVersion::V3) : ExportCsv(entries);
    // Marks the text as used, so that the compiler cannot drop the work of building it.
    benchmark::DoNotOptimize(text);
  }
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(Import, csv_32000, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import, vcard_32000, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export, csv_32000, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export, vcard_32000, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korva
