/*
 * Scans the line once, opening a new word at the first character after a blank or tab.
 */
#include "ui/comline.h"

namespace korva {

void SplitCommandLine(const std::string& line, int16_t& count, std::vector<std::string>& words,
                      int maxWords) {
  count = 0;
  bool inWord = false;
  for (char ch : line) {
    if (ch != ' ' && ch != '\t') {
      if (!inWord) {
        if (count >= maxWords) return;
        ++count;
        inWord = true;
        if (words.size() < static_cast<size_t>(count)) words.resize(static_cast<size_t>(count));
      }
      // Adds to what the entry already holds, so `words` should come in empty.
      words[static_cast<size_t>(count - 1)] += ch;
    } else {
      inWord = false;
    }
  }
}

}  // namespace korva
