// The key and mouse decoders on any sequence of terminal reads: whatever
// arrives, every key code is one the program knows and the pointer stays on
// the screen.
#include <cstdlib>
#include <deque>

#include "fuzz/fuzz_input.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

bool KnownKey(korva::KeyCode k) {
  return k >= -134 && k <= 255 && k != 0;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korva::fuzz::Input in(data, size);
  korva::KeyDecoder decoder;
  korva::Pointer pointer{};
  std::deque<korva::KeyCode> keys;
  while (!in.Empty()) {
    const uint8_t kind = in.Byte();
    if (kind < 0xE0) {  // a character, mostly plain bytes
      decoder.Add({false, kind < 0x80 ? kind : in.Uint32() % 0x110000}, keys);
    } else if (kind < 0xF0) {  // one of ncurses' key codes
      decoder.Add({true, 0x100u + in.Byte() * 2u + (kind & 1u)}, keys);
    } else if (kind < 0xF8) {  // a mouse report
      const uint32_t bstate = in.Uint32();
      const int x = static_cast<int>(in.Uint32() % 2000) - 1000;
      const int y = static_cast<int>(in.Uint32() % 2000) - 1000;
      korva::ApplyMouse(pointer, korva::ReportFromCurses(bstate, x, y));
    } else {
      decoder.EndOfInput(keys);
    }
    Check(keys.size() <= korva::kKeyQueueLimit + 8);
    while (keys.size() > 64) keys.pop_front();
  }
  decoder.EndOfInput(keys);
  for (korva::KeyCode k : keys) Check(KnownKey(k));
  Check(pointer.row >= 1 && pointer.row <= 25 && pointer.col >= 1 && pointer.col <= 80);
  return 0;
}
