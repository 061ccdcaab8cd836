/*
 * Builds a fake platform and checks the fixed date it reports.
 */
#include <gtest/gtest.h>
#include "tests/fake_platform.h"
TEST(Smoke, Builds) { korva::testing::FakePlatform os; EXPECT_EQ(os.DateString(), "12-23-2026"); }
