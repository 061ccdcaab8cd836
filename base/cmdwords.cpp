/*
 * Answers questions about single command-line words and keeps no state between calls.
 */
#include "base/cmdwords.h"

#include "base/comline.h"
#include "base/text.h"

namespace korva {

bool SwitchWordHas(const std::string& word, const std::string& piece) {
  const std::string upper = UpperCase(word);
  if (!IsSwitchWord(upper)) return false;
  // The added "/" closes the last piece, so "/B/FAST" is searched as "/B/FAST/" and a piece
  // matches only as a whole.
  return (upper + "/").find("/" + piece + "/") != std::string::npos;
}

InfoRequest InfoRequested(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == "--help") return InfoRequest::Help;
    if (word == "--version") return InfoRequest::Version;
  }
  return InfoRequest::None;
}

}  // namespace korva
