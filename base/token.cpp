/*
 * Splits a text step by step, with the position between calls kept in the caller's TokenScan.
 */
#include "base/token.h"

namespace korva {

std::string NextToken(TokenScan& scan, const std::string& text, const std::string& delimiters) {
  if (!text.empty()) {
    scan.text = text;
    scan.pos = 1;
  }
  auto isDelimiter = [&](size_t i) {
    return delimiters.find(scan.text[i - 1]) != std::string::npos;
  };
  const size_t n = scan.text.size();
  size_t i = scan.pos;
  while (i <= n && isDelimiter(i)) ++i;
  if (i > n) return {};
  size_t j = i;
  while (j <= n && !isDelimiter(j)) ++j;
  // Positions count from 1: in "a:b" the first call leaves 2, the delimiter, which the next call
  // skips.
  scan.pos = j;
  return scan.text.substr(i - 1, j - i);
}

}  // namespace korva
