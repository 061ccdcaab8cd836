/*
 * Both switch tests run on one walk over a word's pieces, which stops as soon as its visitor
 * returns false. Upper-casing comes first, so "/fast" counts as "/FAST".
 */
#include "ui/cmdwords.h"

#include "ui/text.h"

namespace korva {

namespace {

bool IsSwitchPiece(std::string_view piece) {
  return piece == "B" || piece == "FAST" || piece == "STANDALONE" || piece.starts_with("SIZE:");
}

// Calls `visit` with each piece between the '/'s of a word that starts with '/'.
template <typename Visit>
bool AllPieces(std::string_view word, Visit visit) {
  if (!word.starts_with('/')) return false;
  size_t begin = 1;
  for (;;) {
    const size_t end = word.find('/', begin);
    // A trailing '/' still yields a last, empty piece: "/B/" visits "B" and then "", which
    // IsSwitchPiece refuses.
    if (!visit(word.substr(begin, end == std::string_view::npos ? end : end - begin))) return false;
    if (end == std::string_view::npos) return true;
    begin = end + 1;
  }
}

}  // namespace

bool IsSwitchWord(std::string_view word) {
  const std::string upper = UpperCase(std::string(word));
  return AllPieces(upper, IsSwitchPiece);
}

bool SwitchWordHas(std::string_view word, std::string_view piece) {
  if (!IsSwitchWord(word)) return false;
  bool found = false;
  // Only the word is upper-cased, so `piece` must be given in capitals; it has to equal a whole
  // piece, "SIZE:9" and not "SIZE:".
  AllPieces(UpperCase(std::string(word)), [&](std::string_view p) {
    found |= p == piece;
    return true;
  });
  return found;
}

InfoRequest InfoRequested(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == "--help") return InfoRequest::Help;
    if (word == "--version") return InfoRequest::Version;
  }
  return InfoRequest::None;
}

}  // namespace korva
