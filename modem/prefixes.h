// Dial prefixes: the letters A to J inside a number stand for the ten prefixes
// the user keeps in the settings.
#pragma once

#include <array>
#include <string>

namespace korva {

// Replaces, in place, every letter A-J (either case) of `number` by its prefix,
// after dropping control characters and blanks at the front and blanks at the end.
void ExpandPrefixes(std::string& number, const std::array<std::string, 10>& prefixes);

}  // namespace korva
