/*
 * Checks how what ncurses hands over becomes the program's key codes. KeyCodeOf is tested on
 * single keys, and KeyDecoder on streams, where an Esc may stand alone, start a sequence or mean
 * Alt. Most stream tests go through Decode, which feeds one fresh decoder read by read and marks
 * the end of each read, because the same characters mean different keys when they arrive together
 * or apart. The last test drives the decoder directly to fill its output queue.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/keyboard.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace korva {
namespace {

// A character as the terminal sent it. The flag keeps characters and ncurses key codes apart,
// since their numbers overlap: KEY_UP is 259, which is also the character U+0103.
TermKey Ch(char32_t c) {
  return {false, static_cast<uint32_t>(c)};
}
TermKey Fn(int code) {
  return {true, static_cast<uint32_t>(code)};
}

// Each key is mapped without regard to its neighbours, and 0 means that no code exists. Characters
// beyond ASCII get their code page 437 number, so é gives 130 and ─ gives 196, while €, which that
// page lacks, gives 0. Different inputs may share a code: CR, LF and KEY_ENTER are all Enter.
TEST(PlatformKeyCodeTest, Table) {
  const struct {
    TermKey in;
    KeyCode code;
  } cases[] = {
      {Fn(KEY_UP), key::Up},
      {Fn(KEY_DOWN), key::Down},
      {Fn(KEY_LEFT), key::Left},
      {Fn(KEY_RIGHT), key::Right},
      {Fn(KEY_HOME), key::Home},
      {Fn(KEY_END), key::End},
      {Fn(KEY_PPAGE), key::PgUp},
      {Fn(KEY_NPAGE), key::PgDn},
      {Fn(KEY_IC), key::Ins},
      {Fn(KEY_DC), key::Del},
      {Fn(KEY_F(1)), key::F1},
      {Fn(KEY_F(10)), key::F10},
      {Fn(KEY_F(11)), key::F11},
      {Fn(KEY_F(12)), key::F12},
      {Fn(KEY_BTAB), key::ShiftTab},
      {Fn(KEY_BACKSPACE), key::Backspace},
      {Fn(KEY_ENTER), key::Enter},
      {Fn(KEY_FIND), key::Home},
      {Fn(KEY_SELECT), key::End},
      {Fn(KEY_C3), key::PgDn},
      // Keys the program has no code for.
      {Fn(KEY_F(13)), 0},
      {Fn(KEY_SLEFT), 0},
      {Fn(KEY_MAX + 7), 0},
      // Characters.
      {Ch('\r'), key::Enter},
      {Ch('\n'), key::Enter},
      {Ch(0x7F), key::Backspace},
      {Ch(0x08), key::Backspace},
      {Ch('\t'), key::Tab},
      {Ch(27), key::Esc},
      {Ch(3), 3},
      {Ch('a'), 'a'},
      {Ch(U'é'), 130},
      {Ch(U'─'), 196},
      {Ch(U'ÿ'), 152},
      {Ch(0xA0), 255},
      {Ch(U'€'), 0},
      {Ch(0), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyCodeOf(c.in), c.code) << (c.in.function ? "key " : "char ") << c.in.value;
  }
}

// Reads, with an empty vector for "no more input now" between them.
std::vector<KeyCode> Decode(const std::vector<std::vector<TermKey>>& batches) {
  // One decoder serves all the reads of a call, so state may carry from read to read, but nothing
  // left unfinished can reach the next case.
  KeyDecoder decoder;
  std::deque<KeyCode> out;
  for (const auto& batch : batches) {
    for (const TermKey& k : batch) decoder.Add(k, out);
    // Settles whatever is still pending. Esc and x in one read give -45 (Alt+X); with this call
    // between them they give Esc and then 'x'.
    decoder.EndOfInput(out);
  }
  return {out.begin(), out.end()};
}

std::vector<TermKey> Chars(const std::u32string& text) {
  std::vector<TermKey> keys;
  for (char32_t c : text) keys.push_back(Ch(c));
  return keys;
}

// Used for failure messages only. Each character is narrowed to one char, which is exact for the
// sequences tested because they are all ASCII.
std::string Ascii(const std::u32string& text) {
  return std::string(text.begin(), text.end());
}

// Reads given to the decoder and the keys they must make.
struct DecodeCase {
  const char* name;
  std::vector<std::vector<TermKey>> batches;
  std::vector<KeyCode> codes;
};

void ExpectDecoded(const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) EXPECT_EQ(Decode(c.batches), c.codes) << c.name;
}

TEST(PlatformKeyDecoderTest, EscapeSequences) {
  // A sequence that is complete but unknown vanishes whole: after Esc [1;7A only the q remains.
  // One cut short by a function key after its parameters began is dropped and the key kept,
  // whereas Esc [ with nothing more comes back as the two keys.
  ExpectDecoded({
      {"lone Esc", {Chars(U"\x1b")}, {key::Esc}},
      {"two Esc", {Chars(U"\x1b\x1b")}, {key::Esc, key::Esc}},
      {"Esc then a key", {{Ch(27), Fn(KEY_UP)}}, {key::Esc, key::Up}},
      {"Esc then Enter", {Chars(U"\x1b\r")}, {key::Esc, key::Enter}},
      {"Esc then a digit", {{Ch(27), Ch('5')}}, {key::Esc, '5'}},
      {"unknown control sequence", {Chars(U"\x1b[1;7Aq")}, {'q'}},
      {"modified Home", {Chars(U"\x1b[1;5H")}, {}},
      {"modified Delete", {Chars(U"\x1b[3;2~")}, {}},
      {"rxvt shifted Insert", {Chars(U"\x1b[2$a")}, {'a'}},
      {"unknown numbered key", {Chars(U"\x1b[99~")}, {}},
      {"overlong parameters", {Chars(U"\x1b[0000000001~x")}, {'x'}},
      {"focus report", {Chars(U"\x1b[I")}, {}},
      {"unknown SS3 key", {Chars(U"\x1bOz")}, {}},
      {"Esc [ alone", {Chars(U"\x1b[")}, {key::Esc, '['}},
      {"broken sequence then a key", {{Ch(27), Ch('['), Ch('1'), Fn(KEY_UP)}}, {key::Up}},
      {"Esc [ then a key", {{Ch(27), Ch('['), Fn(KEY_DOWN)}}, {key::Esc, '[', key::Down}},
      {"Esc then [ typed later", {Chars(U"\x1b"), Chars(U"[A")}, {key::Esc, '[', 'A'}},
      {"sequence between keys", {Chars(U"a\x1b[200~b")}, {'a', 'b'}},
      {"console key cut short", {{Ch(27), Ch('['), Ch('['), Fn(KEY_UP)}}, {key::Up}},
  });
}

// Every form in which common terminals send the editing and function keys,
// whether or not the terminal description lists it (ncurses then hands the
// sequence over as characters).
TEST(PlatformKeyDecoderTest, EditingAndFunctionKeysInEveryCommonForm) {
  const struct {
    const char32_t* sequence;  // after the Esc
    KeyCode code;
  } cases[] = {
      // VT220, as tmux and screen send them with TERM=xterm.
      {U"[1~", key::Home},
      {U"[2~", key::Ins},
      {U"[3~", key::Del},
      {U"[4~", key::End},
      {U"[5~", key::PgUp},
      {U"[6~", key::PgDn},
      {U"[11~", key::F1},
      {U"[12~", key::F2},
      {U"[13~", key::F3},
      {U"[14~", key::F4},
      {U"[15~", key::F5},
      {U"[17~", key::F6},
      {U"[18~", key::F7},
      {U"[19~", key::F8},
      {U"[20~", key::F9},
      {U"[21~", key::F10},
      {U"[23~", key::F11},
      {U"[24~", key::F12},
      // rxvt.
      {U"[7~", key::Home},
      {U"[8~", key::End},
      // xterm in normal and in application mode.
      {U"[H", key::Home},
      {U"[F", key::End},
      {U"OH", key::Home},
      {U"OF", key::End},
      {U"[A", key::Up},
      {U"[B", key::Down},
      {U"[C", key::Right},
      {U"[D", key::Left},
      {U"OA", key::Up},
      {U"OB", key::Down},
      {U"OC", key::Right},
      {U"OD", key::Left},
      {U"OP", key::F1},
      {U"OQ", key::F2},
      {U"OR", key::F3},
      {U"OS", key::F4},
      {U"[Z", key::ShiftTab},
      // The Linux console.
      {U"[[A", key::F1},
      {U"[[B", key::F2},
      {U"[[C", key::F3},
      {U"[[D", key::F4},
      {U"[[E", key::F5},
      // The numeric keypad in application mode.
      {U"Op", '0'},
      {U"Oq", '1'},
      {U"Ou", '5'},
      {U"Oy", '9'},
      {U"Oj", '*'},
      {U"Ok", '+'},
      {U"Om", '-'},
      {U"On", '.'},
      {U"Oo", '/'},
      {U"OM", key::Enter},
  };
  for (const auto& c : cases) {
    // The table leaves the Esc out, so it is put in front here.
    const std::u32string sequence = std::u32string(U"\x1b") + c.sequence;
    // Alone, and between two keys in the same read.
    EXPECT_EQ(Decode({Chars(sequence)}), std::vector<KeyCode>{c.code})
        << "ESC" << Ascii(c.sequence);
    // The neighbours show that exactly the sequence is consumed: stopping early would let its tail
    // through as keys, and running on would swallow the b.
    EXPECT_EQ(Decode({Chars(U"a" + sequence + U"b")}), (std::vector<KeyCode>{'a', c.code, 'b'}))
        << "ESC" << Ascii(c.sequence);
  }
}

// Alt and a letter: the terminal sends Esc and the letter in one read. It is
// the PC's Alt key (minus the letter's scan code), not Esc.
TEST(PlatformKeyDecoderTest, EscAndALetterInOneReadIsAlt) {
  // Alt+A is spelled with Ch because a hex escape takes in every hex digit after it: "\x1ba" would
  // be the single character 0x1BA. Esc O also begins sequences such as Esc OP, so it becomes Alt+O
  // only once the read ends or a function key follows.
  ExpectDecoded({
      {"Alt+Q", {Chars(U"\x1bq")}, {-16}},
      {"Alt+P", {Chars(U"\x1bp")}, {-25}},
      {"Alt+A", {{Ch(27), Ch('a')}}, {-30}},
      {"Alt+Shift+L", {Chars(U"\x1bL")}, {-38}},
      {"Alt+Z", {Chars(U"\x1bz")}, {-44}},
      {"Alt+M", {Chars(U"\x1bm")}, {-50}},
      {"Alt+O (Esc O alone)", {Chars(U"\x1bO")}, {-24}},
      {"Alt+O then a key", {{Ch(27), Ch('O'), Fn(KEY_UP)}}, {-24, key::Up}},
      {"Alt+X among letters", {Chars(U"ab\x1bxcd")}, {'a', 'b', -45, 'c', 'd'}},
      {"Esc, then the letter later", {Chars(U"\x1b"), Chars(U"x")}, {key::Esc, 'x'}},
      {"Esc after letters",
       {Chars(U"abcdefgh\x1b")},
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', key::Esc}},
  });
}

TEST(PlatformKeyDecoderTest, QueueHoldsAtMostTheLimit) {
  KeyDecoder decoder;
  std::deque<KeyCode> out;
  // Nothing takes keys out of the queue meanwhile, so the last 100 find it full and must not make
  // it grow. A plain letter needs no EndOfInput to come out.
  for (size_t i = 0; i < kKeyQueueLimit + 100; ++i) decoder.Add(Ch('a'), out);
  EXPECT_EQ(out.size(), kKeyQueueLimit);
}

}  // namespace
}  // namespace korva
