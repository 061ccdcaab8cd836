#include "modem/prefixes.h"

#include "platform/upper.h"
#include "ui/text.h"

namespace korva {

void ExpandPrefixes(std::string& number, const std::array<std::string, 10>& prefixes) {
  const size_t length = number.size();
  for (size_t i = 0; i < length && !number.empty(); ++i) {
    if (static_cast<unsigned char>(number[0]) >= 32) break;
    number.erase(0, 1);
  }
  number = Trimmed(number);
  if (number.empty()) return;
  for (int k = 0; k < 10; ++k) {
    const char letter = static_cast<char>('A' + k);
    // Each letter's pass looks at as many positions as the number had when the
    // pass began; the text a prefix brings in is looked at by later positions.
    // An empty prefix removes its letter, and the character that moves up into
    // its place is looked at next, so that runs of the letter vanish whole.
    size_t m = number.size();
    for (size_t j = 0; j < m && j < number.size();) {
      if (UpperChar(number[j]) != letter) {
        ++j;
      } else if (prefixes[k].empty()) {
        number.erase(j, 1);
        --m;
      } else {
        number.replace(j, 1, prefixes[k]);
        ++j;
      }
    }
  }
}

}  // namespace korva
