#include "setup/config.h"

namespace korva {

void ReadSettings(Ui& ui, Settings& settings, const std::string& configPath) {
  (void)ui, (void)settings, (void)configPath;
}

void WriteSettings(Ui& ui, const Settings& settings, const std::string& fileName) {
  (void)ui, (void)settings, (void)fileName;
}

}  // namespace korva
