// termprobe: a small program on the real Linux platform for the end-to-end test
// of the terminal. It draws control-code glyphs, colours and blink, shows the
// last key and the pointer, and ends on "q".
//
// Keys besides q: f ends with a fatal error, i and o switch the cursor between
// block and underline, e starts $TERMPROBE_EXEC in its place (flag 5), m tries a
// missing program, and b tries $TERMPROBE_BADEXEC (a file that cannot start).
#include <string>

#include "platform/linux_platform.h"

namespace {

using korva::Cell;
using korva::Platform;

void Put(Platform& os, int row, int col, const std::string& text, uint8_t attr = 7) {
  for (unsigned char c : text) {
    if (col > korva::kScreenCols) break;
    os.screen.image.at(row, col++) = Cell{c, attr};
  }
}

void PutLine(Platform& os, int row, const std::string& text) {
  Put(os, row, 1, text + std::string(korva::kScreenCols, ' '));
}

void DrawSamples(Platform& os) {
  Put(os, 1, 1, "GLYPHS:");
  const uint8_t codes[] = {1, 27, 7, 0, 127, 13, 10, 9, 219};
  int col = 9;
  for (uint8_t c : codes) os.screen.image.at(1, col++) = Cell{c, 7};
  Put(os, 2, 1, "COLOURS:");
  Put(os, 2, 10, "RED", 0x04);
  Put(os, 2, 14, "WHITE-ON-BLUE", 0x1F);
  Put(os, 2, 28, "BLINK", 0x8E);
  Put(os, 25, 80, "Z", 0x70);
}

void ShowState(Platform& os, int lastKey, int keyCount, const int totals[2],
               const std::string& note) {
  PutLine(os, 3, "KEY " + std::to_string(lastKey));
  const korva::Pointer& p = os.pointer;
  PutLine(os, 4,
          "PTR " + std::to_string(p.row) + "," + std::to_string(p.col) + " DOWN " +
              std::to_string(p.down[0]) + std::to_string(p.down[1]) + " PRESSES " +
              std::to_string(totals[0]) + "," + std::to_string(totals[1]));
  PutLine(os, 5,
          std::string("MOUSE ") + (os.MouseAvailable() ? "YES" : "NO") + " COLOUR " +
              (os.HasColour() ? "YES" : "NO"));
  PutLine(os, 6, note);
  PutLine(os, 7, "KEYS " + std::to_string(keyCount));
}

std::string ExecNote(Platform& os, const char* variable) {
  const std::string path = os.GetEnv(variable).value_or("");
  return "EXEC " + std::to_string(os.Exec(path, 5));
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<Platform> os = korva::MakeLinuxPlatform(argc, argv);
  os->screen.cursorVisible = true;
  os->screen.cursorRow = 3;
  os->screen.cursorCol = 20;
  DrawSamples(*os);
  int lastKey = 0;
  int keyCount = 0;
  int totals[2] = {0, 0};
  std::string note = "FLAG " + std::to_string(os->launchFlag);
  for (;;) {
    os->PollInput();
    for (int b = 0; b < 2; ++b) {
      totals[b] += os->pointer.presses[b];
      os->pointer.presses[b] = 0;
    }
    while (!os->keys.empty()) {
      lastKey = os->keys.front();
      os->keys.pop_front();
      ++keyCount;
      if (lastKey == 'q') os->Exit(0, {"termprobe: done", "\x01 bye"});
      if (lastKey == 'f') os->Fatal(57, "Device I/O error");
      switch (lastKey) {
        case 'i':
          os->screen.cursorShape = korva::CursorShape::Block;
          break;
        case 'o':
          os->screen.cursorShape = korva::CursorShape::Underline;
          break;
        case 'e':
          note = ExecNote(*os, "TERMPROBE_EXEC");
          break;
        case 'm':
          note = "EXEC " + std::to_string(os->Exec("/nonexistent/termprobe-target", 5));
          break;
        case 'b':
          note = ExecNote(*os, "TERMPROBE_BADEXEC");
          break;
        default:
          break;
      }
    }
    ShowState(*os, lastKey, keyCount, totals, note);
    os->WaitForInput(0.02, korva::WaitKind::User);
  }
}
