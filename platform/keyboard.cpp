/*
 * Turns terminal reads into program key codes, holding back an Esc until what follows shows
 * whether it opens a control sequence. The decoder keeps only its state between calls, not the
 * characters, so text held back is rebuilt from that state when the sequence turns out not to be
 * one. Callers feed reads in order and signal the end of input once none are waiting; until then a
 * lone Esc stays unreported.
 */
#include "platform/keyboard.h"

#include <curses.h>

#include "platform/cp437.h"

namespace korva {

namespace {

struct FunctionKey {
  int curses;
  KeyCode code;
};

// Keypad keys that some terminals send instead of the editing keys (A1 is
// the keypad's top left, Find and Select the VT220 names of Home and End).
constexpr FunctionKey kFunctionKeys[] = {
    {KEY_UP, key::Up},       {KEY_DOWN, key::Down},     {KEY_LEFT, key::Left},
    {KEY_RIGHT, key::Right}, {KEY_HOME, key::Home},     {KEY_END, key::End},
    {KEY_PPAGE, key::PgUp},  {KEY_NPAGE, key::PgDn},    {KEY_IC, key::Ins},
    {KEY_DC, key::Del},      {KEY_BTAB, key::ShiftTab}, {KEY_BACKSPACE, key::Backspace},
    {KEY_ENTER, key::Enter}, {KEY_A1, key::Home},       {KEY_A3, key::PgUp},
    {KEY_C1, key::End},      {KEY_C3, key::PgDn},       {KEY_FIND, key::Home},
    {KEY_SELECT, key::End},  {KEY_F(1), key::F1},       {KEY_F(2), key::F2},
    {KEY_F(3), key::F3},     {KEY_F(4), key::F4},       {KEY_F(5), key::F5},
    {KEY_F(6), key::F6},     {KEY_F(7), key::F7},       {KEY_F(8), key::F8},
    {KEY_F(9), key::F9},     {KEY_F(10), key::F10},
};

constexpr uint32_t kEsc = 27;

bool IsChar(const TermKey& k, uint32_t c) {
  return !k.function && k.value == c;
}
// Parameter and intermediate characters of a control sequence.
bool IsCsiMiddle(const TermKey& k) {
  return !k.function && k.value >= 0x20 && k.value <= 0x3F;
}
bool IsCsiFinal(const TermKey& k) {
  return !k.function && k.value >= 0x40 && k.value <= 0x7E;
}

}  // namespace

KeyCode KeyCodeOf(const TermKey& k) {
  if (k.function) {
    for (const FunctionKey& f : kFunctionKeys) {
      if (static_cast<uint32_t>(f.curses) == k.value) return f.code;
    }
    // Curses key numbers must not reach the lookup below, which would take them for Unicode
    // values.
    return 0;
  }
  switch (k.value) {
    case '\r':
    case '\n':
      return key::Enter;
    case 0x7F:
    case 0x08:
      return key::Backspace;
    case 0:
      return 0;
    default:
      break;
  }
  const int code = UnicodeToCp437(static_cast<char32_t>(k.value));
  // A character without a positive code page 437 code becomes 0, which Emit drops.
  return code > 0 ? static_cast<KeyCode>(code) : 0;
}

// The limit counts keys already waiting in `out`, so when it is full the newest key is lost.
void KeyDecoder::Emit(KeyCode code, std::deque<KeyCode>& out) {
  if (code != 0 && out.size() < kKeyQueueLimit) out.push_back(code);
}

void KeyDecoder::Add(const TermKey& k, std::deque<KeyCode>& out) {
  switch (state_) {
    case State::Ground:
      break;
    case State::Escape:
      if (IsChar(k, '[')) {
        state_ = State::CsiStart;
        return;
      }
      if (IsChar(k, 'O')) {
        state_ = State::Ss3Start;
        return;
      }
      // The break leads to the common tail, so the read after Esc is still handled: Esc, x gives
      // both keys, while Esc, Esc gives one and holds the second.
      Emit(key::Esc, out);
      break;
    case State::CsiStart:
    case State::Csi:
      // Esc [ 1 ; 5 A: the 1, ; and 5 stay in Csi, then A (0x41) ends it and nothing is emitted.
      if (IsCsiMiddle(k)) {
        state_ = State::Csi;
        return;
      }
      if (IsCsiFinal(k)) {
        state_ = State::Ground;
        return;
      }
      // Not a control sequence after all: what came so far stays as typed,
      // unless parameters already marked it as a broken sequence.
      if (state_ == State::CsiStart) {
        Emit(key::Esc, out);
        Emit('[', out);
      }
      break;
    case State::Ss3Start:
      if (!k.function && k.value >= 0x20 && k.value <= 0x7E) {
        state_ = State::Ground;
        return;
      }
      Emit(key::Esc, out);
      Emit('O', out);
      break;
  }
  // Reset first, so an Esc that breaks off a sequence can start a new one.
  state_ = State::Ground;
  if (IsChar(k, kEsc)) {
    state_ = State::Escape;
    return;
  }
  Emit(KeyCodeOf(k), out);
}

void KeyDecoder::EndOfInput(std::deque<KeyCode>& out) {
  switch (state_) {
    case State::Escape:
      Emit(key::Esc, out);
      break;
    case State::CsiStart:
      Emit(key::Esc, out);
      Emit('[', out);
      break;
    case State::Ss3Start:
      Emit(key::Esc, out);
      Emit('O', out);
      break;
    case State::Ground:
    // Parameters were already read, so the unfinished sequence is dropped without a trace.
    case State::Csi:
      break;
  }
  state_ = State::Ground;
}

}  // namespace korva
