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

// Dials `number` (its prefix letters expanded in place first; an empty number
// is not dialed) and watches the modem's answers in a window showing `name`,
// the number and `note`. dialResult: -1 when the user signalled the call is
// answered (Esc or the right button), 0 when dialing ended otherwise, or the
// error number of a dial command that could not be written.
void DialNumber(Ui& ui, ModemState& modem, const std::string& dialCommand, const std::string& name,
                std::string& number, const std::string& note, int16_t& dialResult);

// Blanks `width` columns at (row, col) in the current colours and prints
// `text` there; the text is not cut to the width.
void ShowField(Ui& ui, const std::string& text, int row, int col, int width);

}  // namespace korva
