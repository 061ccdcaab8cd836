// rewritekill: the program's own deletion of one entry, without a terminal, for
// the test that kills it at random moments. `rewritekill DIR NAME ENTRY` loads
// DIR/NAME.DIR as kv63 does, deletes entry ENTRY through the rewrite, and ends
// with status 0 when the file was replaced, 1 when the rewrite failed.
//
// The screen is kept in memory and thrown away; every wait passes at once on a
// clock of its own, and a wait for a key is answered with Enter.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "directory/dirfile.h"
#include "directory/loaddir.h"
#include "directory/rewrite.h"
#include "ui/ui.h"

namespace korva {
namespace {

class HeadlessPlatform : public Platform {
 public:
  void PollInput() override {}
  void WaitForInput(double seconds, WaitKind kind) override {
    if (kind == WaitKind::User && keys.empty()) keys.push_back(key::Enter);
    now_ += seconds;
  }
  void Sleep(double seconds) override { now_ += seconds; }
  void Present() override {}
  bool MouseAvailable() override { return false; }
  double TimeOfDay() override { return now_; }
  std::string DateString() override { return "12-23-2026"; }
  std::string TimeString() override { return "09:00:00"; }
  uint32_t Ticks() override { return static_cast<uint32_t>(now_ * 18.2); }
  void Play(std::span<const Tone>, bool) override {}
  std::optional<std::string> GetEnv(const std::string& name) override {
    const char* v = std::getenv(name.c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  void SetEnv(const std::string&, const std::string&) override {}
  std::string ProgramDir() override { return "./"; }
  int Exec(const std::string&, int) override { return 53; }
  [[noreturn]] void Exit(int status, const std::vector<std::string>&) override {
    std::exit(status);
  }
  [[noreturn]] void Fatal(int number, const std::string& description) override {
    std::fprintf(stderr, "KORVA error %d: %s\n", number, description.c_str());
    std::exit(2);
  }

 private:
  double now_ = 0;
};

}  // namespace
}  // namespace korva

int main(int argc, char** argv) {
  using namespace korva;
  if (argc != 4) {
    std::fprintf(stderr, "usage: rewritekill DIR NAME ENTRY\n");
    return 2;
  }
  HeadlessPlatform os;
  os.workDir = argv[1];
  StandAloneUi standAlone(os);
  standAlone.settings.SoundOn = 0;
  Ui& ui = standAlone.ui;
  DirectoryState dir;
  dir.SizeLimit = 32767;
  const std::string name = argv[2];
  if (OpenDirectoryFile(ui, dir, name + ".DIR") != 0) return 2;
  LoadDirectory(ui, dir);
  dir.SelectedEntry = static_cast<int16_t>(std::atoi(argv[3]));
  if (dir.SelectedEntry < 1 || dir.SelectedEntry >= dir.RecordCount) return 2;
  DeletedStack deleted;
  int16_t recordCount = dir.RecordCount;
  RewriteWithoutEntry(ui, dir, deleted, name, recordCount);
  return dir.SelectedEntry == -1 ? 0 : 1;
}
