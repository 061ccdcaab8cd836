// The serial line to the modem: choosing and opening the port, the
// initialisation string, reading answers, discarding input, hanging up.
// Without a modem (ModemPort 0) every operation here does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui.h"

namespace korva {

struct ModemState {
  int16_t ModemPort = 0;  // 1 or 2: the COM port in use; 0: no modem
};

// Opens the port COMPORT names (COM1, then COM2; or only COM2) and sets ModemPort.
void OpenModemPort(Ui& ui, ModemState& modem);
// Sends the initialisation string, then reads and discards the answer.
void InitModemAtStart(Ui& ui, ModemState& modem);
// Resets the modem and sends the initialisation string again.
void ReinitModem(Ui& ui, ModemState& modem);
void FlushModemInput(Ui& ui, ModemState& modem);
// Collects what the modem sends until it has been silent for `timeout`
// seconds, or for at most 3 seconds on a line that keeps talking; the answer
// keeps its first 256 bytes (the rest is read and dropped). Line feeds are
// dropped and carriage returns become blanks.
void CollectModemResponse(Ui& ui, ModemState& modem, std::string& text, float timeout);
// Sends the hang-up command; returns the write's error number (0 when it
// worked), and takes the modem out of use when it failed.
int16_t HangUp(Ui& ui, ModemState& modem);
// Sends text as it is; a failure goes through the error trap and is returned.
int SendToModem(Ui& ui, const ModemState& modem, const std::string& text);

}  // namespace korva
