/*
 * Checks that a FAIL_IF_V guard logs its formatted message to standard output and returns the
 * given value before the division by zero is reached.
 */
#include <gtest/gtest.h>
#include "Runtime/Logging/LogAssert.h"

static int GuardedDivide(int a, int b)
{
    FAIL_IF_V(b == 0, -1, "Division by zero (%d / %d)", a, b);
    return a / b;
}

TEST(LogGuards, RefusalReturnsValueAndLogs)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, GuardedDivide(4, 0));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Division by zero (4 / 0)"));
    EXPECT_EQ(2, GuardedDivide(4, 2));
}
