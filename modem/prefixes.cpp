#include "modem/prefixes.h"

#include "base/text.h"
#include "platform/upper.h"

namespace korva {

namespace {

// Far more than any modem takes on one line; bounds prefixes that expand into
// letters of later prefixes, which would otherwise multiply at every letter.
constexpr size_t kLongestExpansion = 1024;

}  // namespace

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
    // Every letter of the number is replaced, up to its end. The text a prefix
    // brings in is stepped over, so a prefix holding its own letter stays as it
    // is; the letters after this one still look at it. An empty prefix removes
    // its letter, and the character that moves up into its place is looked at
    // next, so that runs of the letter vanish whole.
    for (size_t j = 0; j < number.size();) {
      if (UpperChar(number[j]) != letter) {
        ++j;
      } else if (number.size() - 1 + prefixes[k].size() > kLongestExpansion) {
        return;  // prefixes that bring in each other's letters grow no further
      } else {
        number.replace(j, 1, prefixes[k]);
        j += prefixes[k].size();
      }
    }
  }
}

}  // namespace korva
