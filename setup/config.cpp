// "KORVA.CFG": 21 lines ending in CR LF. Line 1 holds ten numbers separated by
// commas (six settings, four spare), lines 2 to 21 one quoted text each: the
// modem string, four return-address lines, five spare texts, ten prefixes.
//
// Items are separated by commas or line ends. A double quote inside a text is
// written twice ("say ""hi"""), so that a text holding one reads back whole
// and cannot shift the lines after it; a file without such texts reads and
// writes exactly as ever.
#include "setup/config.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "ui/beeps.h"
#include "ui/msgbox.h"

namespace korva {

namespace {

constexpr const char* kConfigName = "KORVA.CFG";
constexpr int kSpareNumbers = 4;
constexpr int kSpareTexts = 5;
// Far more than the file's 21 lines can hold; a longer file is not one this
// program wrote, and is not replaced by a save (it could not be read whole).
constexpr int64_t kLongestFile = 1 << 20;

// The longest text kept. Texts are kept whole up to it, however little of
// them a screen shows: each screen cuts only what it shows.
constexpr size_t kLongestText = 255;

bool LineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Hands out the items of the file one after another.
class ItemReader {
 public:
  explicit ItemReader(const std::string& bytes) : s_(bytes) {}

  // The next item's text; false when the file has no more.
  bool Next(std::string& item) {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    if (pos_ >= s_.size()) return false;
    itemLine_ = line_;
    item.clear();
    if (s_[pos_] == '"') {
      ReadQuoted(item);
    } else {
      while (pos_ < s_.size() && s_[pos_] != ',' && !LineEnd(s_[pos_])) item += s_[pos_++];
      item.erase(item.find_last_not_of(" \t") + 1);
    }
    SkipDelimiter();
    return true;
  }
  // The line (from 1) of the item Next gave last.
  int Line() const { return itemLine_; }

 private:
  void ReadQuoted(std::string& item) {
    ++pos_;
    while (pos_ < s_.size() && !LineEnd(s_[pos_])) {
      if (s_[pos_] == '"') {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
          item += '"';
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      item += s_[pos_++];
    }
  }

  // Skips what follows an item up to and including its comma or line end.
  void SkipDelimiter() {
    while (pos_ < s_.size() && s_[pos_] != ',' && !LineEnd(s_[pos_])) ++pos_;
    if (pos_ >= s_.size()) return;
    if (s_[pos_] == ',') {
      ++pos_;
      return;
    }
    if (s_[pos_] == '\r') ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
    ++line_;
  }

  const std::string& s_;
  size_t pos_ = 0;
  int line_ = 1, itemLine_ = 1;
};

// A number item as a 16-bit value, clamped to that range; false when the item
// holds no number (the setting then keeps its value).
bool ReadNumber(const std::string& item, int16_t& value) {
  const char* begin = item.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin || std::isnan(v)) return false;
  value = static_cast<int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
  return true;
}

int16_t Absolute(int16_t v) {
  return static_cast<int16_t>(std::min(std::abs(int{v}), 32767));
}

void Correct(Settings& s) {
  if (s.DemonDelay < 0) s.DemonDelay = 20;
  if (s.DemonDelay > 999) s.DemonDelay = 999;
  s.ColourOff = Absolute(s.ColourOff);
  s.SoundOn = Absolute(s.SoundOn);
  s.ToneDialing = Absolute(s.ToneDialing);
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

bool ParseSettings(const std::string& bytes, Settings& s, std::vector<int>* cutLines) {
  ItemReader reader(bytes);
  std::string item;
  bool complete = true;
  auto number = [&](int16_t* target) {
    if (!reader.Next(item)) {
      complete = false;
      return;
    }
    int16_t value = 0;
    if (ReadNumber(item, value) && target != nullptr) *target = value;
  };
  auto text = [&](std::string* target) {
    if (!reader.Next(item)) {
      complete = false;
      return;
    }
    if (target == nullptr) return;
    if (item.size() > kLongestText && cutLines != nullptr) cutLines->push_back(reader.Line());
    *target = item.substr(0, kLongestText);
  };
  for (int16_t* n : {&s.ColourOff, &s.ScreenBlanking, &s.SoundOn, &s.ToneDialing,
                     &s.UpperCaseLabels, &s.DemonDelay}) {
    number(n);
  }
  for (int i = 0; i < kSpareNumbers; ++i) number(nullptr);
  text(&s.ModemInit);
  for (std::string& line : s.ReturnAddress) text(&line);
  for (int i = 0; i < kSpareTexts; ++i) text(nullptr);
  for (std::string& prefix : s.Prefixes) text(&prefix);
  Correct(s);
  return complete;
}

std::string FormatSettings(const Settings& s) {
  std::string out;
  auto line = [&](const std::string& text) { out += text + "\r\n"; };
  line(std::to_string(s.ColourOff) + "," + std::to_string(s.ScreenBlanking) + "," +
       std::to_string(s.SoundOn) + "," + std::to_string(s.ToneDialing) + "," +
       std::to_string(s.UpperCaseLabels) + "," + std::to_string(s.DemonDelay) + ",0,0,0,0");
  line(Quoted(s.ModemInit));
  for (const std::string& address : s.ReturnAddress) line(Quoted(address));
  for (int i = 0; i < kSpareTexts; ++i) line(Quoted(""));
  for (const std::string& prefix : s.Prefixes) line(Quoted(prefix));
  return out;
}

namespace {

// "line 14", "lines 12, 14".
std::string LinesText(const std::vector<int>& lines) {
  std::string text = lines.size() == 1 ? "line " : "lines ";
  for (size_t i = 0; i < lines.size(); ++i) {
    text += (i > 0 ? ", " : "") + std::to_string(lines[i]);
  }
  return text;
}

}  // namespace

void ReadSettings(Ui& ui, Settings& settings, const std::string& configPath) {
  ui.trap.ErrCode = 0;
  HostFile file;
  int e = OpenFile(ui.os, configPath + kConfigName, FileMode::Read, file);
  std::string bytes;
  bool whole = false;
  const bool opened = e == 0;
  if (opened) {
    int64_t length = 0;
    e = file.Length(length);
    // The file is a few hundred bytes; a huge one is read only as far as it can matter.
    bytes.resize(static_cast<size_t>(std::clamp<int64_t>(length, 0, kLongestFile)));
    size_t got = 0;
    if (e == 0) e = file.ReadAt(0, bytes.data(), bytes.size(), got);
    whole = e == 0 && length <= kLongestFile && static_cast<int64_t>(got) == length;
    bytes.resize(got);
  }
  // A file there that was not read whole (or that the user may not read) is
  // not replaced by a save: its lines that were not read would be lost.
  settings.FileNotReadWhole = (opened && !whole) || e == err::PermissionDenied;
  if (e != 0) {
    Trap(ui, e);
    std::string message = "Error trying to read configuration file";
    if (e == err::PathNotFound) message = configPath + " is a bad path for configuration file.";
    if (e == err::FileNotFound) message = "No configuration file found on path " + configPath;
    PressAnyKeyBox(ui, message, 4);
    return;
  }
  std::vector<int> cutLines;
  if (!ParseSettings(bytes, settings, &cutLines)) Trap(ui, err::InputPastEnd);
  if (!whole)
    PressAnyKeyBox(ui, "KORVA.CFG could not be read whole: a save will not replace it", 4);
  if (!cutLines.empty()) {
    PressAnyKeyBox(ui, "KORVA.CFG " + LinesText(cutLines) + ": cut to 255 characters", 4);
  }
}

void WriteSettings(Ui& ui, const Settings& settings, const std::string& fileName) {
  ui.trap.ErrCode = 0;
  if (settings.FileNotReadWhole) {
    ErrorBeep(ui);
    PressAnyKeyBox(ui, fileName + " was not read whole: it is not replaced", 4);
    return;
  }
  int e = ReplaceFile(ui.os, fileName, FormatSettings(settings));
  if (e != 0) {
    Trap(ui, e);
    PressAnyKeyBox(ui, "Unable to open configuration file " + fileName, 4);
  }
}

}  // namespace korva
