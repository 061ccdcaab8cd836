// libFuzzer target: any bytes as vCard input (see import_roundtrip.h).
#include <cstdint>
#include <string_view>

#include "fuzz/import_roundtrip.h"
#include "tools/korvadir/csvformat.h"
#include "tools/korvadir/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korva;
  // The version is bound here because RoundTrip calls the exporter with the entries alone; text
  // that ImportVcards then refuses aborts the run.
  return fuzz::RoundTrip(
      std::string_view(reinterpret_cast<const char*>(data), size), ImportVcards,
      [](const std::vector<DirEntry>& e) { return ExportVcards(e, VcardVersion::V4); });
}
