// The call log lister on a "KORVA.LOG" of any bytes, listed on the screen
// (every page turned) and on the printer, as the print menu's LOG runs it: no
// crash, no hang, and no control byte of the log reaches the printer: the only
// ones it receives are the program's own (line ends, form feeds, the reset and
// condensed codes).
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "main/program.h"
#include "setup/config.h"
#include "tests/fake_platform.h"
#include "tests/program_fixture.h"

namespace {

void CheckPrinted(const std::string& job) {
  for (size_t i = 0; i < job.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(job[i]);
    if (c == 27) {
      if (i + 1 >= job.size() || job[i + 1] != '@') std::abort();
      ++i;
    } else if (c < 32 && c != '\r' && c != '\n' && c != '\f' && c != 15) {
      std::abort();
    }
  }
}

void Write(const std::string& name, const std::string& bytes) {
  std::ofstream(korva::fuzz::ScratchDir() + "/" + name, std::ios::binary) << bytes;
}

// From the main menu: UTILITIES, PRINT, LOG; the output toggled to the printer
// when `toPrinter`; GO; then keys enough to turn every screen page; CANCEL.
void ScriptLog(korva::testing::FakePlatform& os, bool toPrinter) {
  using namespace korva;
  os.Keys({key::End, key::Up, key::Enter, key::Right, key::Enter});
  os.Keys({'L', key::Enter});
  if (toPrinter) os.Keys({'O', key::Enter});
  os.Keys({'G', key::Enter});
  for (int i = 0; i < 30; ++i) os.Key(key::Enter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool toPrinter = (data[0] & 1) != 0;
  Write("KORVA.LOG", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  Write("PHONE.DIR", korva::testing::DirectoryWith({"Adams, jo"}));
  Write("KORVA.CFG", korva::FormatSettings(korva::Settings{}));
  korva::testing::FakePlatform os;
  os.workDir = korva::fuzz::ScratchDir();
  os.launchFlag = -1;
  os.args = {"/STANDALONE", "PHONE"};
  ScriptLog(os, toPrinter);
  korva::Program p{os};
  try {
    korva::RunMainProgram(p);
  } catch (const korva::testing::ScriptEnded&) {
  } catch (const korva::testing::ProgramExited&) {
  } catch (const korva::testing::ProgramFailed&) {
  } catch (const korva::testing::ProgramReplaced&) {
  }
  os.DropScript();
  for (const std::string& job : os.printJobs) CheckPrinted(job);
  return 0;
}
