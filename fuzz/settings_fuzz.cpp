// "KORVA.CFG" on any bytes: reading never fails, and the settings read, once
// written out again, read back the same (so a save never changes what the
// user set up).
#include <cstdlib>
#include <string>

#include "setup/config.h"

namespace {

bool Same(const korva::Settings& a, const korva::Settings& b) {
  return a.ColourOff == b.ColourOff && a.ScreenBlanking == b.ScreenBlanking &&
         a.SoundOn == b.SoundOn && a.ToneDialing == b.ToneDialing &&
         a.UpperCaseLabels == b.UpperCaseLabels && a.DemonDelay == b.DemonDelay &&
         a.ModemInit == b.ModemInit && a.ReturnAddress == b.ReturnAddress &&
         a.Prefixes == b.Prefixes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::Settings read;
  korva::ParseSettings(std::string(reinterpret_cast<const char*>(data), size), read);
  korva::Settings again;
  korva::ParseSettings(korva::FormatSettings(read), again);
  if (!Same(read, again)) std::abort();
  return 0;
}
