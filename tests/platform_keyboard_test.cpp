/*
 * Checks how terminal input, given as characters or as curses function codes, turns into the
 * program's key codes. Single keys go straight to KeyCodeOf; longer input goes through a
 * KeyDecoder, which appends codes to a queue owned by the caller. The decoder holds back an
 * unfinished escape sequence until more keys or EndOfInput settle it, so the grouping of keys into
 * batches is part of what is tested.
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

TermKey Ch(char32_t c) {
  return {false, static_cast<uint32_t>(c)};
}
TermKey Fn(int code) {
  return {true, static_cast<uint32_t>(code)};
}

TEST(PlatformKeyCodeTest, Table) {
  // Characters beyond ASCII are expected at their code page 437 positions: é is 0x82, so 130,
  // while the euro sign has no place there and gives 0. KEY_MAX + 7 lies past the codes curses
  // defines and must also give 0.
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
      {Fn(KEY_BTAB), key::ShiftTab},
      {Fn(KEY_BACKSPACE), key::Backspace},
      {Fn(KEY_ENTER), key::Enter},
      {Fn(KEY_FIND), key::Home},
      {Fn(KEY_SELECT), key::End},
      {Fn(KEY_C3), key::PgDn},
      // Keys the program has no code for.
      {Fn(KEY_F(11)), 0},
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
  // One decoder serves all batches, so anything it kept past EndOfInput would show in the next
  // one. With Esc in one batch and "[A" in the next, Esc is settled first and the rest comes out
  // as plain characters.
  KeyDecoder decoder;
  std::deque<KeyCode> out;
  for (const auto& batch : batches) {
    for (const TermKey& k : batch) decoder.Add(k, out);
    decoder.EndOfInput(out);
  }
  return {out.begin(), out.end()};
}

std::vector<TermKey> Chars(const std::u32string& text) {
  std::vector<TermKey> keys;
  for (char32_t c : text) keys.push_back(Ch(c));
  return keys;
}

TEST(PlatformKeyDecoderTest, EscapeSequences) {
  // A complete unknown sequence vanishes: Esc [1;7A followed by q leaves only q. Cut off right
  // after the bracket, it comes back as typed keys, but once a parameter such as 1 has followed,
  // the broken start is dropped and only the next key remains.
  const struct {
    const char* name;
    std::vector<std::vector<TermKey>> batches;
    std::vector<KeyCode> codes;
  } cases[] = {
      {"lone Esc", {Chars(U"\x1b")}, {key::Esc}},
      {"two Esc", {Chars(U"\x1b\x1b")}, {key::Esc, key::Esc}},
      {"Esc then a letter (Alt)", {Chars(U"\x1bx")}, {key::Esc, 'x'}},
      {"Esc then a key", {{Ch(27), Fn(KEY_UP)}}, {key::Esc, key::Up}},
      {"unknown control sequence", {Chars(U"\x1b[1;7Aq")}, {'q'}},
      {"focus report", {Chars(U"\x1b[I")}, {}},
      {"unknown SS3 key", {Chars(U"\x1bOx")}, {}},
      {"Esc [ alone", {Chars(U"\x1b[")}, {key::Esc, '['}},
      {"Esc O alone", {Chars(U"\x1bO")}, {key::Esc, 'O'}},
      {"broken sequence then a key", {{Ch(27), Ch('['), Ch('1'), Fn(KEY_UP)}}, {key::Up}},
      {"Esc [ then a key", {{Ch(27), Ch('['), Fn(KEY_DOWN)}}, {key::Esc, '[', key::Down}},
      {"Esc then [ typed later", {Chars(U"\x1b"), Chars(U"[A")}, {key::Esc, '[', 'A'}},
      {"sequence between keys", {Chars(U"a\x1b[200~b")}, {'a', 'b'}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.batches), c.codes) << c.name;
}

TEST(PlatformKeyDecoderTest, QueueHoldsAtMostTheLimit) {
  KeyDecoder decoder;
  std::deque<KeyCode> out;
  // Nothing is taken from the queue here, so the last 100 additions meet a full one and must not
  // make it grow.
  for (size_t i = 0; i < kKeyQueueLimit + 100; ++i) decoder.Add(Ch('a'), out);
  EXPECT_EQ(out.size(), kKeyQueueLimit);
}

}  // namespace
}  // namespace korva
