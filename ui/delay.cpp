#include "ui/delay.h"

namespace korva {

void DelaySeconds(Ui& ui, float seconds) {
  if (!(seconds > 0)) return;  // also a length that is not a number
  const double start = ui.os.TimeOfDay();
  for (;;) {
    double elapsed = ui.os.TimeOfDay() - start;
    if (elapsed < 0) elapsed += 86400;
    if (elapsed >= seconds) return;
    ui.os.Sleep(seconds - elapsed);
  }
}

}  // namespace korva
