#include "main/program.h"

namespace korva {

void ResetProgram(Program& p) {
  // The open directory file and the serial line are given back before their
  // records are replaced.
  p.dir.file.Close();
  p.os.SerialClose();
  static_cast<ProgramState&>(p) = ProgramState{};
  static_cast<UiState&>(p.ui) = UiState{};
}

}  // namespace korva
