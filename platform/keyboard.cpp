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
    {KEY_F(9), key::F9},     {KEY_F(10), key::F10},     {KEY_F(11), key::F11},
    {KEY_F(12), key::F12},
};

// Esc [ n ~: the VT220 editing and function keys (xterm, tmux, screen), with
// rxvt's Home and End (7, 8) and its F1-F4 (11-14).
struct NumberedKey {
  int number;
  KeyCode code;
};
constexpr NumberedKey kTildeKeys[] = {
    {1, key::Home}, {2, key::Ins},  {3, key::Del},  {4, key::End},  {5, key::PgUp},
    {6, key::PgDn}, {7, key::Home}, {8, key::End},  {11, key::F1},  {12, key::F2},
    {13, key::F3},  {14, key::F4},  {15, key::F5},  {17, key::F6},  {18, key::F7},
    {19, key::F8},  {20, key::F9},  {21, key::F10}, {23, key::F11}, {24, key::F12},
};

struct FinalKey {
  char final;
  KeyCode code;
};
// Esc [ and a letter, without parameters: the cursor keys in normal mode,
// Home and End as xterm sends them there, Shift-Tab.
constexpr FinalKey kCsiKeys[] = {
    {'A', key::Up},   {'B', key::Down}, {'C', key::Right},    {'D', key::Left},
    {'H', key::Home}, {'F', key::End},  {'Z', key::ShiftTab},
};
// Esc O and one character: the cursor keys, Home, End and F1-F4 in
// application mode, and the numeric keypad in application mode, which a
// phone number is often typed on.
constexpr FinalKey kSs3Keys[] = {
    {'A', key::Up},    {'B', key::Down}, {'C', key::Right}, {'D', key::Left}, {'H', key::Home},
    {'F', key::End},   {'P', key::F1},   {'Q', key::F2},    {'R', key::F3},   {'S', key::F4},
    {'M', key::Enter}, {'p', '0'},       {'q', '1'},        {'r', '2'},       {'s', '3'},
    {'t', '4'},        {'u', '5'},       {'v', '6'},        {'w', '7'},       {'x', '8'},
    {'y', '9'},        {'j', '*'},       {'k', '+'},        {'l', ','},       {'m', '-'},
    {'n', '.'},        {'o', '/'},       {'X', '='},
};
// Esc [ [ A to E.
constexpr FinalKey kConsoleKeys[] = {
    {'A', key::F1}, {'B', key::F2}, {'C', key::F3}, {'D', key::F4}, {'E', key::F5},
};

// The PC's scan codes of the letter keys, a keyboard row at a time; Alt and
// a letter gives minus the scan code.
struct LetterRow {
  const char* letters;
  int firstScanCode;
};
constexpr LetterRow kLetterRows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};

// Parameters longer than this make no key of ours.
constexpr size_t kLongestParams = 8;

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
bool IsPrintable(const TermKey& k) {
  return !k.function && k.value >= 0x20 && k.value <= 0x7E;
}

template <typename Table>
KeyCode FinalCode(const Table& table, uint32_t final) {
  for (const FinalKey& f : table) {
    if (static_cast<uint32_t>(f.final) == final) return f.code;
  }
  return 0;
}

// The key of Esc [ params final; 0 for a sequence that is no key of ours (a
// modified key, a report).
KeyCode CsiCode(const std::string& params, uint32_t final) {
  if (params.empty()) return FinalCode(kCsiKeys, final);
  if (final != '~' || params.size() > 2 ||
      params.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int number = std::stoi(params);
  for (const NumberedKey& k : kTildeKeys) {
    if (k.number == number) return k.code;
  }
  return 0;
}

KeyCode AltLetterCode(uint32_t c) {
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  for (const LetterRow& row : kLetterRows) {
    for (int i = 0; row.letters[i] != '\0'; ++i) {
      if (static_cast<uint32_t>(row.letters[i]) == c)
        return static_cast<KeyCode>(-(row.firstScanCode + i));
    }
  }
  return 0;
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

void KeyDecoder::EndCsi(uint32_t final, std::deque<KeyCode>& out) {
  // A sequence with too many parameters was marked by an overflowing string.
  if (params_.size() <= kLongestParams) Emit(CsiCode(params_, final), out);
  params_.clear();
  state_ = State::Ground;
}

bool KeyDecoder::TakeAfterEscape(const TermKey& k, std::deque<KeyCode>& out) {
  if (IsChar(k, '[')) {
    state_ = State::CsiStart;
    return true;
  }
  if (IsChar(k, 'O')) {
    state_ = State::Ss3Start;
    return true;
  }
  if (const KeyCode alt = k.function ? 0 : AltLetterCode(k.value)) {
    Emit(alt, out);
    state_ = State::Ground;
    return true;
  }
  Emit(key::Esc, out);
  return false;
}

bool KeyDecoder::TakeInCsi(const TermKey& k, std::deque<KeyCode>& out) {
  if (state_ == State::CsiStart && IsChar(k, '[')) {
    state_ = State::ConsoleKey;
    return true;
  }
  // rxvt ends its shifted editing keys with '$', which is no final
  // character: the sequence would run on into the next key.
  if (IsCsiFinal(k) || (state_ == State::Csi && IsChar(k, '$'))) {
    EndCsi(k.value, out);
    return true;
  }
  if (IsCsiMiddle(k)) {
    if (params_.size() <= kLongestParams) params_ += static_cast<char>(k.value);
    state_ = State::Csi;
    return true;
  }
  // Not a control sequence after all: what came so far stays as typed,
  // unless parameters already marked it as a broken sequence.
  if (state_ == State::CsiStart) {
    Emit(key::Esc, out);
    Emit('[', out);
  }
  params_.clear();
  return false;
}

bool KeyDecoder::TakeFinalCharacter(const TermKey& k, std::deque<KeyCode>& out) {
  const bool console = state_ == State::ConsoleKey;
  if (IsPrintable(k)) {
    Emit(console ? FinalCode(kConsoleKeys, k.value) : FinalCode(kSs3Keys, k.value), out);
    state_ = State::Ground;
    return true;
  }
  if (!console) Emit(AltLetterCode('O'), out);
  return false;
}

bool KeyDecoder::TakeInSequence(const TermKey& k, std::deque<KeyCode>& out) {
  switch (state_) {
    case State::Ground:
      return false;
    case State::Escape:
      return TakeAfterEscape(k, out);
    case State::CsiStart:
    case State::Csi:
      return TakeInCsi(k, out);
    case State::ConsoleKey:
    case State::Ss3Start:
      return TakeFinalCharacter(k, out);
  }
  return false;
}

void KeyDecoder::Add(const TermKey& k, std::deque<KeyCode>& out) {
  if (TakeInSequence(k, out)) return;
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
      Emit(AltLetterCode('O'), out);
      break;
    case State::Ground:
    case State::Csi:
    case State::ConsoleKey:
      break;
  }
  params_.clear();
  state_ = State::Ground;
}

}  // namespace korva
