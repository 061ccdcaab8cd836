// Dialing a number through the modem, with automatic redial of a busy line.
#pragma once

#include <cstdint>
#include <string>

#include "modem/modem.h"
#include "ui/ui.h"

namespace korva {

// What a modem's answer to a dial command says.
enum class ModemAnswer {
  Ringing,         // the far end rings
  Connected,       // a computer answered
  NoDialTone,      // the line is dead
  BusyOrNoAnswer,  // worth a redial
  Other,           // the echo of the command, an OK and the like
};

// Classifies an answer by the first word of a fixed list that it holds:
// RINGING, CONNECT, TONE, then NO or BUSY ("NO DIALTONE" is no dial tone, not a
// line to redial).
ModemAnswer ClassifyAnswer(const std::string& answer);

// What to dial with and what the dial window shows beside the number.
struct DialRequest {
  std::string command{};  // the dial command the number follows ("ATDT")
  std::string name{}, note{};
};

// How a dial ended.
enum class DialEnd {
  Stopped,      // by the user, the modem, or the redials running out; or not dialed
  Answered,     // the user signalled the call is answered (Esc or the right button)
  WriteFailed,  // the dial command could not be written to the modem
};

struct DialOutcome {
  DialEnd end = DialEnd::Stopped;
  int16_t error = 0;  // with WriteFailed, the write's error number
  bool operator==(const DialOutcome&) const = default;
};

// Dials `number` (its prefix letters expanded in place first; an empty number
// is not dialed) and watches the modem's answers in a window showing the
// request's name and note, redialing a busy line as the settings say.
DialOutcome DialNumber(Ui& ui, ModemState& modem, const DialRequest& call, std::string& number);

// Blanks `width` columns at (row, col) in the current colours and prints
// `text` there; the text is not cut to the width.
void ShowField(Ui& ui, const std::string& text, int row, int col, int width);

}  // namespace korva
