// Screen image files: a whole 80 x 25 screen as 4000 bytes, no header, the
// cells in reading order, each its character code then its attribute byte
// (the layout of colour text-mode video memory; a blink bit stays as it is).
#pragma once

#include <string>

#include "base/programsearch.h"
#include "platform/platform.h"

namespace korva {

constexpr int kScreenFileBytes = 2 * kScreenCells;

// The first entry of `list` under which `fileName` exists, or -1.
int FindScreenFile(Platform& os, const SearchList& list, const std::string& fileName);

// Reads the file `name` into `image`. Fails, leaving `image` as it was, when
// it cannot be read or its length is not exactly 4000 bytes.
bool ReadScreenImage(Platform& os, const std::string& name, ScreenImage& image);

// Loads the first `fileName` found along `list`; fails when none is found or
// the one found is not a screen image.
bool LoadScreenImage(Platform& os, const SearchList& list, ScreenImage& image,
                     const std::string& fileName);

}  // namespace korva
