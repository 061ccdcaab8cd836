#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "platform/serial.h"
#include "tests/test_names.h"

namespace korva {
namespace {

struct GoodText {
  const char* text;
  int port, speed;
  char parity;
  int dataBits, stopBits, openTimeoutMs;
};

void PrintTo(const GoodText& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text);
}

class DeviceTextAccepted : public ::testing::TestWithParam<GoodText> {};

TEST_P(DeviceTextAccepted, GivesTheSettings) {
  const GoodText& c = GetParam();
  SerialSettings s;
  ASSERT_TRUE(ParseDeviceText(c.text, s)) << c.text;
  EXPECT_EQ(s.port, c.port);
  EXPECT_EQ(s.speed, c.speed);
  EXPECT_EQ(s.parity, c.parity);
  EXPECT_EQ(s.dataBits, c.dataBits);
  EXPECT_EQ(s.stopBits, c.stopBits);
  EXPECT_EQ(s.openTimeoutMs, c.openTimeoutMs);
}

INSTANTIATE_TEST_SUITE_P(Serial, DeviceTextAccepted,
                         ::testing::Values(
                             // What the program builds from COMPORT unset, "2:2400,E,7,1" and "2:".
                             GoodText{"COM1:1200 ,,,,OP6000", 1, 1200, 'N', 8, 1, 6000},
                             GoodText{"COM2:2400,E,7,1 ,,,,OP6000", 2, 2400, 'E', 7, 1, 6000},
                             GoodText{"COM1: ,,,,OP6000", 1, 1200, 'N', 8, 1, 6000},
                             // Fields left out keep their defaults; letters in either case.
                             GoodText{"COM2:9600,o,,2 ,,,,OP6000", 2, 9600, 'O', 8, 2, 6000},
                             GoodText{"COM1:300,M,5 ,,,,OP6000", 1, 300, 'M', 5, 1, 6000},
                             GoodText{"com1:115200,s,6,2", 1, 115200, 'S', 6, 2, 0},
                             GoodText{"COM1:", 1, 1200, 'N', 8, 1, 0},
                             // Options a user may carry over from other programs are accepted.
                             GoodText{"COM1:1200,N,8,1,RS,CS0,DS0,CD0 ,,,,OP6000", 1, 1200, 'N', 8,
                                      1, 6000},
                             GoodText{"COM1:1200 ,,,,OP", 1, 1200, 'N', 8, 1, 10000},
                             GoodText{"COM1:1200 ,,,,OP0", 1, 1200, 'N', 8, 1, 0}),
                         testing::NameByText<&GoodText::text>{});

class DeviceTextRefused : public ::testing::TestWithParam<const char*> {};

TEST_P(DeviceTextRefused, LeavesTheSettingsAlone) {
  SerialSettings s;
  s.speed = 4800;
  EXPECT_FALSE(ParseDeviceText(GetParam(), s)) << GetParam();
  EXPECT_EQ(s.speed, 4800);
}

INSTANTIATE_TEST_SUITE_P(Serial, DeviceTextRefused,
                         ::testing::Values("COM1:12a0 ,,,,OP6000",  // letters in the speed
                                           "COM1:1201 ,,,,OP6000",  // no such speed
                                           "COM1:0 ,,,,OP6000",     // 0 would hang the line up
                                           "COM1:-1200",
                                           "COM1:12 00",  // a blank inside the number
                                           "COM1:99999999999999999999",  // too large for any number
                                           "COM1:1200,X,8,1 ,,,,OP6000",  // parity X
                                           "COM1:1200,EE",
                                           "COM1:1200,N,9,1 ,,,,OP6000",  // data bits 9
                                           "COM1:1200,N,4,1",
                                           "COM1:1200,N,8,3",        // stop bits 3
                                           "COM1:1200,N,8,1.5",      // not on this hardware
                                           "COM1:1200 ,,,,OP70000",  // beyond 65535 ms
                                           "COM1:1200 ,,,,OPX",
                                           "COM1:1200 ,,,,XYZ",  // unknown option
                                           "",
                                           "COM1",  // no colon
                                           "COM0:1200", "LPT1:1200"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return testing::CaseName(info.param, info.index);
                         });

// Whatever COMPORT holds, the text either is refused or gives settings the
// port can be opened with.
TEST(Serial, ArbitraryDeviceTextsGiveUsableSettingsOrNone) {
  std::mt19937 random(3);
  const std::string alphabet = "COMcom12:, 0123456789NEOMSXnop.-+\t";
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text = i % 2 ? "COM1:" : "";
    int n = static_cast<int>(random() % 24);
    for (int k = 0; k < n; ++k) {
      text += random() % 8 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
    }
    SerialSettings s;
    if (!ParseDeviceText(text, s)) continue;
    ++accepted;
    SerialSettings probe = s;
    EXPECT_GE(s.port, 1) << text;
    EXPECT_NE(std::string("NEOMS").find(s.parity), std::string::npos) << text;
    EXPECT_TRUE(s.dataBits >= 5 && s.dataBits <= 8) << text;
    EXPECT_TRUE(s.stopBits == 1 || s.stopBits == 2) << text;
    EXPECT_TRUE(s.openTimeoutMs >= 0 && s.openTimeoutMs <= 65535) << text;
    // The speed is one the line can be set to: a text with it alone is accepted.
    EXPECT_TRUE(ParseDeviceText("COM1:" + std::to_string(s.speed), probe)) << text;
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace korva
