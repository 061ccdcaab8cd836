#include "modem/modem.h"

#include <algorithm>

#include "ui/delay.h"
#include "ui/wait.h"

namespace korva {

namespace {

constexpr const char* kHangUpCommand = "ATH0";
constexpr const char* kResetCommand = "ATZ";
// Modem answers are a few words; a longer one keeps its first bytes.
constexpr size_t kLongestAnswer = 256;
// An answer is collected for at most this long, however the line talks.
constexpr double kLongestAnswerSeconds = 3.0;
// Reads of what is waiting that one flush makes.
constexpr int kFlushRounds = 16;

double Elapsed(Ui& ui, double start) {
  double elapsed = ui.os.TimeOfDay() - start;
  return elapsed < 0 ? elapsed + 86400 : elapsed;
}

}  // namespace

int SendToModem(Ui& ui, const ModemState& modem, const std::string& text) {
  if (modem.ModemPort == 0) return 0;
  int e = ui.os.SerialWrite(text);
  Trap(ui, e);
  return e;
}

void OpenModemPort(Ui& ui, ModemState& modem) {
  const std::string comport = ui.os.GetEnv("COMPORT").value_or("");
  char digit = comport.empty() ? '0' : comport[0];
  if (digit < '1' || digit > '2') digit = '1';
  size_t colon = comport.find(':');
  std::string tail = colon == std::string::npos ? "" : comport.substr(colon);
  if (tail.empty() || tail == ":") tail = ":1200";
  for (;;) {
    modem.ModemPort = static_cast<int16_t>(digit - '0');
    const std::string device = std::string("COM") + digit + tail + " ,,,,OP6000";
    ui.os.SerialClose();
    ui.trap.ErrCode = 0;
    int e = ui.os.SerialOpen(modem.ModemPort, device);
    if (e == 0) return;
    Trap(ui, e);
    if (modem.ModemPort >= 2) break;
    digit = '2';
  }
  modem.ModemPort = 0;
}

void InitModemAtStart(Ui& ui, ModemState& modem) {
  if (!ui.settings.ModemInit.empty() && modem.ModemPort != 0) {
    SendToModem(ui, modem, ui.settings.ModemInit + "\r");
  }
  DelaySeconds(ui, 0.5f);
  std::string scratch;
  CollectModemResponse(ui, modem, scratch, 0.4f);
}

void ReinitModem(Ui& ui, ModemState& modem) {
  FlushModemInput(ui, modem);
  SendToModem(ui, modem, std::string(kResetCommand) + "\r");
  DelaySeconds(ui, 2.0f);
  SendToModem(ui, modem, ui.settings.ModemInit + "\r");
}

void FlushModemInput(Ui& ui, ModemState& modem) {
  if (modem.ModemPort == 0) return;
  ui.os.PollInput();
  // Bounded: on a line that floods, more is always waiting.
  for (int round = 0; round < kFlushRounds && ui.os.SerialWaiting() != 0; ++round) {
    ui.os.SerialRead(ui.os.SerialWaiting());
  }
}

void CollectModemResponse(Ui& ui, ModemState& modem, std::string& text, float timeout) {
  if (modem.ModemPort == 0) return;
  text.clear();
  double start = ui.os.TimeOfDay();
  const double began = start;
  for (;;) {
    // A line that never falls silent (a flood, or a byte every 0.3 s) ends
    // the answer all the same, so that the caller sees keys again.
    if (Elapsed(ui, began) >= kLongestAnswerSeconds) break;
    ui.os.PollInput();
    // What has arrived is read before the silence is judged: bytes that came
    // during the last wait end the silence, they are not left for later.
    if (int waiting = ui.os.SerialWaiting(); waiting > 0) {
      // What goes past the longest answer is read and dropped.
      const std::string got = ui.os.SerialRead(waiting);
      const size_t room = kLongestAnswer - std::min(text.size(), kLongestAnswer);
      text.append(got, 0, std::min(got.size(), room));
      start = ui.os.TimeOfDay();
      continue;
    }
    const double elapsed = Elapsed(ui, start);
    if (elapsed > timeout) break;
    // A little past the limit, so that the silence really exceeds it.
    AwaitTime(ui, std::max(timeout - elapsed + 0.001, 0.001));
  }
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  std::replace(text.begin(), text.end(), '\r', ' ');
}

int16_t HangUp(Ui& ui, ModemState& modem) {
  if (modem.ModemPort == 0) return 0;
  FlushModemInput(ui, modem);
  ui.trap.ErrCode = 0;
  SendToModem(ui, modem, std::string(kHangUpCommand) + "\r");
  if (ui.trap.ErrCode != 0) modem.ModemPort = 0;
  return ui.trap.ErrCode;
}

}  // namespace korva
