// kv63, the main program: the phone directory and dialer.
#include "main/program.h"
#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  std::unique_ptr<korva::Platform> os = korva::MakeLinuxPlatform(argc, argv);
  korva::Program program(*os);
  korva::RunMainProgram(program);
}
