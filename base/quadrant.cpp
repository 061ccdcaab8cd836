#include "base/quadrant.h"

namespace korva {

void QuadrantCentre(int16_t& quadrant, int& row, int& col, int width, int height) {
  const int h = height / 2, w = width / 2;
  switch (quadrant) {
    case 1:  // upper left
      row = 7, col = 20;
      if (w >= 20) col = w;
      if (7 - h < 1) row = h + 1;
      break;
    case 2:  // upper right
      row = 7, col = 60;
      if (w + 60 >= 80) col = 79 - w;
      if (7 - h < 1) row = h + 1;
      break;
    case 3:  // lower right
      row = 18, col = 60;
      if (w + 60 >= 80) col = 79 - w;
      if (h + 18 > 23) row = 23 - h;
      break;
    case 4:  // lower left
      row = 18, col = 20;
      if (w >= 20) col = w;
      if (h + 18 > 23) row = 23 - h;
      break;
    default:  // the centre, also for a quadrant outside 0-4
      if (quadrant != 0) quadrant = 0;
      row = 12, col = 40;
      break;
  }
}

}  // namespace korva
