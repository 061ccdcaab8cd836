// Code page 437, the PC's character set, and its Unicode glyphs. Every code has
// a glyph, the control codes included (1 is a smiling face, 27 a left arrow), so
// no byte of a file or a modem answer is ever sent to a terminal as a control.
#pragma once

#include <cstdint>
#include <string>

namespace korva {

// The glyph shown for a code page 437 code (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 code of a typed character, or -1 when it has none.
// Characters below 128 map to themselves.
int UnicodeToCp437(char32_t ch);

// Text of code page 437 bytes as UTF-8, for lines printed on the normal screen.
std::string Cp437ToUtf8(const std::string& text);

}  // namespace korva
