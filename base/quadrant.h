// The centre points of the five standard window positions.
#pragma once

#include <cstdint>

namespace korva {

// Quadrant 0 centre, 1 upper left, 2 upper right, 3 lower right, 4 lower left,
// adjusted so that a window of the given size fits; a quadrant outside 0-4 is
// written back as 0.
void QuadrantCentre(int16_t& quadrant, int& row, int& col, int width, int height);

}  // namespace korva
