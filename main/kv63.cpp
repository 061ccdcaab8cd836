// kv63, the main program: the phone directory and dialer.
#include "base/cmdwords.h"
#include "main/program.h"
#include "main/usage.h"
#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  std::unique_ptr<korva::Platform> os = korva::MakeLinuxPlatform(argc, argv);
  // Answered before Program exists, so help and version never reach StartUp or a directory file.
  switch (korva::InfoRequested(os->args)) {
    case korva::InfoRequest::Help:
      korva::EndProgram(*os, 0, korva::MainProgramUsage());
    case korva::InfoRequest::Version:
      korva::EndProgram(*os, 0, korva::MainProgramVersion());
    case korva::InfoRequest::None:
      break;
  }
  korva::Program program(*os);
  // Never returns: it restarts after "Try again", and quitting ends the process from inside.
  korva::RunMainProgram(program);
}
