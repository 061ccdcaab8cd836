// korva, the launcher: the title screens, then kv63 in its place.
#include "base/cmdwords.h"
#include "launcher/launcher.h"
#include "launcher/usage.h"
#include "platform/linux_platform.h"

int main(int argc, char** argv) {
  std::unique_ptr<korva::Platform> os = korva::MakeLinuxPlatform(argc, argv);
  switch (korva::InfoRequested(os->args)) {
    // EndProgram does not return, so this case needs no break and cannot run on into the version
    // text.
    case korva::InfoRequest::Help:
      korva::EndProgram(*os, 0, korva::LauncherUsage());
    case korva::InfoRequest::Version:
      korva::EndProgram(*os, 0, korva::LauncherVersion());
    case korva::InfoRequest::None:
      break;
  }
  // The launcher keeps a reference to the platform, not ownership, so `os` must outlive it.
  korva::Launcher launcher(*os);
  korva::RunLauncher(launcher);
}
