// A tokenizer that hands out one token per call.
#pragma once

#include <cstddef>
#include <string>

namespace korva {

// One scan: the text being split and where the next token is looked for.
struct TokenScan {
  std::string text;
  size_t pos = 1;
};

// The next token of the scan: a non-empty `text` starts a new scan of it, an
// empty one continues the current scan. Every character of `delimiters`
// separates tokens. An empty result means no more tokens.
std::string NextToken(TokenScan& scan, const std::string& text, const std::string& delimiters);

}  // namespace korva
