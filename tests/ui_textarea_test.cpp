// The text area: printing past its last row scrolls only its rows, clearing
// clears only them, and the whole screen is the area again afterwards.
#include <gtest/gtest.h>

#include "tests/ui_fixture.h"
#include "ui/console.h"

namespace korva {
namespace {

using TextArea = testing::UiTest;

TEST_F(TextArea, ScrollingAndClearingKeepToItsRows) {
  Locate(ui, 25, 1);
  Print(ui, "message");
  SetTextArea(ui, 1, 24);
  ClearScreen(ui);
  for (int i = 1; i <= 30; ++i) PrintLine(ui, "line " + std::to_string(i));
  // Each line ends by moving on a row, so the last row is the empty one.
  EXPECT_EQ(os.Text(1, 1, 7), "line 8 ");
  EXPECT_EQ(os.Text(23, 1, 7), "line 30");
  EXPECT_EQ(os.Text(24, 1, 7), "       ");
  EXPECT_EQ(os.Text(25, 1, 7), "message");
  SetTextArea(ui, 1, kScreenRows);
  ClearScreen(ui);
  EXPECT_EQ(os.Text(25, 1, 7), "       ");
}

}  // namespace
}  // namespace korva
