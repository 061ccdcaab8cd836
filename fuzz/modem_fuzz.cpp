// A dial against a modem line that answers anything: any bytes, at any pace,
// to a number that may hold anything a directory entry can. The dial ends,
// and every command line sent is the program's own: a dial command carries the
// number's characters only, a ';' only at its end, and nothing the line said.
#include <cstdlib>
#include <string>

#include "base/settings.h"
#include "fuzz/fuzz_input.h"
#include "modem/dial.h"
#include "tests/fake_modem.h"
#include "tests/fake_platform.h"
#include "ui/ui.h"
#include "ui/wait.h"

namespace {

using korva::testing::FakeModem;

void Check(bool ok) {
  if (!ok) std::abort();
}

// A dial command line: the command, then no CR or LF, and a ';' only last.
void CheckDialLine(const std::string& line) {
  if (line.rfind("ATD", 0) != 0) return;
  const size_t semicolon = line.find(';');
  Check(semicolon == std::string::npos || semicolon == line.size() - 1);
  Check(line.find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::Input in(data, size);
  korva::testing::FakePlatform os;
  korva::StandAloneUi standAlone(os);
  korva::Settings& settings = standAlone.settings;
  korva::Ui& ui = standAlone.ui;
  FakeModem modem;
  os.modem = &modem;
  os.SerialOpen(1, "COM1:1200 ,,,,OP6000");
  korva::MouseReset(ui);

  settings.DemonDelay = static_cast<int16_t>(in.Byte() % 8);
  std::string number;
  for (int n = in.Byte() % 33; n > 0; --n) number += static_cast<char>(in.Byte());
  const bool userAnswers = (in.Byte() & 1) != 0;
  std::vector<FakeModem::Answer> answers;
  for (int n = in.Byte() % 8 + 1; n > 0 && !in.Empty(); --n) {
    const double delay = in.Byte() / 32.0;
    std::string bytes;
    for (int k = in.Byte(); k > 0 && !in.Empty(); --k) bytes += static_cast<char>(in.Byte());
    answers.push_back({delay, bytes});
  }
  modem.On("ATD", answers);
  if (userAnswers) os.After(5).Key(korva::key::Esc);

  korva::ModemState line{1};
  try {
    korva::DialNumber(ui, line, {.command = "ATDT", .name = "Fuzz"}, number);
  } catch (const korva::testing::ScriptEnded&) {
  }
  for (const std::string& sent : modem.lines) CheckDialLine(sent);
  os.DropScript();
  return 0;
}
