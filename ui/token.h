// A tokenizer that hands out one token per call.
#pragma once

#include <string>

#include "ui/ui.h"

namespace korva {

// The next token of the scan: a non-empty `text` starts a new scan of it, an
// empty one continues the current scan. Every character of `delimiters`
// separates tokens. An empty result means no more tokens.
std::string NextToken(Ui& ui, const std::string& text, const std::string& delimiters);
// The same on a scan of the caller's own, for code that holds no toolkit state.
std::string NextToken(TokenScan& scan, const std::string& text, const std::string& delimiters);

}  // namespace korva
