#include "directory/choosedir.h"

namespace korva {

namespace {

std::string UpperCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

int LastBackslash(const std::string& text) {
  size_t p = text.find_last_of("\\/");
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

void SplitFileName(std::string& text, std::string& path, int16_t& flag) {
  if (size_t dot = text.find('.'); dot != std::string::npos) {
    text.erase(dot);
    flag = -1;
  }
  int p = LastBackslash(text);
  if (p == 0) {
    size_t colon = text.find(':');
    p = colon == std::string::npos ? 0 : static_cast<int>(colon) + 1;
  }
  if (p > 0) {
    path = UpperCase(text.substr(0, p));
    text.erase(0, p);
    flag = -1;
  }
  text = UpperCase(Trimmed(text));
}

ChoiceEnd ChooseDirectory(Ui& ui, DirectoryState& dir, int16_t& ChooseFlag, std::string& DirPath,
                          std::string& DirName) {
  (void)dir, (void)ChooseFlag, (void)DirPath, (void)DirName;
  EndProgram(ui.os, 1, {"No directory file named: give one on the command line or in DIAL"});
}

}  // namespace korva
