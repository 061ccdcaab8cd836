// Keys as the terminal sends them (through ncurses) and as the program counts
// them: a code page 437 code, or minus the PC scan code of an extended key.
//
// ncurses recognises the escape sequences its terminal description lists.
// A sequence it does not know it hands over as Esc followed by the sequence's
// characters; typed into a field, those would show up as text. The decoder
// reads the editing and function keys in the forms common terminals send
// whatever their description says (Home as Esc [ 1 ~, Esc [ 7 ~, Esc [ H or
// Esc O H), the keypad in application mode, and drops every other sequence
// whole (a modified key, a focus report). Esc and a letter in one read is
// that letter with Alt, as the PC gives it; a lone Esc, or Esc followed by
// any other key, stays what it is.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/platform.h"

namespace korva {

// One read of the terminal: a character (its Unicode value), or one of
// ncurses' key codes (KEY_UP and the like) when `function` is true.
struct TermKey {
  bool function = false;
  uint32_t value = 0;
};

// The program's code for a key; 0 for a key it has no code for.
KeyCode KeyCodeOf(const TermKey& key);

// Most keys the queue holds; keys beyond it are dropped, as a full keyboard
// buffer drops them.
constexpr size_t kKeyQueueLimit = 4096;

class KeyDecoder {
 public:
  // Adds one read; finished key codes go to the end of `out`.
  void Add(const TermKey& key, std::deque<KeyCode>& out);
  // No more input is waiting: a held Esc is a key of its own.
  void EndOfInput(std::deque<KeyCode>& out);

 private:
  enum class State {
    Ground,
    Escape,      // Esc read, the next read decides
    CsiStart,    // Esc [
    Csi,         // Esc [ and parameters, until the final character
    ConsoleKey,  // Esc [ [, the Linux console's F1-F5: one more character
    Ss3Start,    // Esc O, one more character ends it
  };
  void Emit(KeyCode code, std::deque<KeyCode>& out);
  // Ends a control sequence with its final character.
  void EndCsi(uint32_t final, std::deque<KeyCode>& out);
  // A read inside a sequence, by the state it finds: true when the read is
  // used up, false when the sequence is over and the read starts afresh.
  bool TakeInSequence(const TermKey& key, std::deque<KeyCode>& out);
  bool TakeAfterEscape(const TermKey& key, std::deque<KeyCode>& out);
  bool TakeInCsi(const TermKey& key, std::deque<KeyCode>& out);
  // Esc [ [ and Esc O: one printable character ends them.
  bool TakeFinalCharacter(const TermKey& key, std::deque<KeyCode>& out);
  State state_ = State::Ground;
  std::string params_;  // the parameters of the control sequence read so far
};

}  // namespace korva
