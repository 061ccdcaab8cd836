/*
 * Rewrites fixed-width date and time strings by cutting them at set positions, and draws the clock
 * from the same text. ui.clock.lastShown holds the raw time last printed, so repeated calls from a
 * waiting loop cost only a comparison.
 */
#include "ui/clock.h"

#include <cmath>
#include <cstdlib>

#include "ui/console.h"

namespace korva {

namespace {

constexpr const char* kMonths[12] = {"Jan.", "Feb.", "Mar.", "Apr.", "May.", "Jun.",
                                     "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};

int Number(const std::string& text) {
  return std::atoi(text.c_str());
}

}  // namespace

std::string DateText(const std::string& date) {
  int month = Number(date.substr(0, 2));
  // Any other number would index outside kMonths; it is shown as January.
  if (month < 1 || month > 12) month = 1;
  std::string day = date.size() >= 5 ? date.substr(3, 2) : "";
  if (!day.empty() && day[0] == '0') day.erase(0, 1);
  std::string year = date.size() > 6 ? date.substr(6) : "";
  return std::string(kMonths[month - 1]) + " " + day + ", " + year;
}

std::string TimeText(const std::string& time) {
  if (time.size() < 8) return time;
  int h = Number(time.substr(0, 2));
  std::string suffix = h < 12 ? "am" : "pm";
  if (h > 12) h -= 12;
  std::string hh = std::to_string(h);
  if (hh.size() == 1) hh = "0" + hh;
  return hh + ":" + time.substr(3, 2) + ":" + time.substr(6, 2) + " " + suffix;
}

std::string TwoDigits(double value) {
  // Halves round to the even neighbour (2.5 gives "02") and the sign is dropped.
  std::string digits = std::to_string(static_cast<long long>(std::fabs(std::nearbyint(value))));
  if (digits.size() < 2) digits = "0" + digits;
  return digits;
}

bool ValidateDate(const std::string& text) {
  if (text.empty()) return true;
  if (text.size() != 8) return false;
  const std::string month = text.substr(0, 2), day = text.substr(2, 2), year = text.substr(4, 4);
  // Texts of equal length compare in digit order, so nothing is converted; February takes 29 in
  // every year.
  return month >= "01" && month <= "12" && !(month == "02" && day > "29") && day >= "01" &&
         day <= "31" && year >= "1990" && year <= "9000";
}

void ShowClock(Ui& ui, int row) {
  std::string now = ui.os.TimeString();
  // An unchanged time leaves cursor and colours alone; a new one changes both, so a caller
  // printing afterwards must set them again.
  if (now == ui.clock.lastShown) return;
  SetColour(ui, 0, 7);
  ui.clock.lastShown = now;
  Locate(ui, row, 68);
  Print(ui, TimeText(now));
}

}  // namespace korva
