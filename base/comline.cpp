/*
 * Cuts a command line into words and tells pure switch words from those that may name a file.
 */
#include "base/comline.h"

namespace korva {

namespace {

bool IsSwitchPiece(const std::string& piece) {
  return piece == "B" || piece == "FAST" || piece == "STANDALONE" || piece.starts_with("SIZE:");
}

}  // namespace

void SplitCommandLine(const std::string& line, int16_t& count, std::vector<std::string>& words,
                      int maxWords) {
  count = 0;
  bool inWord = false;
  for (char ch : line) {
    if (ch != ' ' && ch != '\t') {
      if (!inWord) {
        // Tested only where a word begins, so the last word allowed is still stored whole before
        // the rest of the line is dropped.
        if (count >= maxWords) return;
        ++count;
        inWord = true;
        if (words.size() < static_cast<size_t>(count)) words.resize(static_cast<size_t>(count));
      }
      words[static_cast<size_t>(count - 1)] += ch;
    } else {
      inWord = false;
    }
  }
}

bool IsSwitchWord(const std::string& word) {
  if (word.empty() || word[0] != '/') return false;
  size_t begin = 1;
  for (;;) {
    const size_t end = word.find('/', begin);
    // A doubled or trailing "/" gives an empty piece, which is no switch: "/B/" is refused at its
    // second piece.
    if (!IsSwitchPiece(word.substr(begin, end == std::string::npos ? end : end - begin))) {
      return false;
    }
    if (end == std::string::npos) return true;
    begin = end + 1;
  }
}

}  // namespace korva
