/*
 * Exercises two tables indexed by log type: the mode in effect and the mode explicitly requested.
 * A request for a real mode sets both, while a default changes the effective mode only where
 * nothing is requested. The tables are shared state, so the fixture resets them around each test,
 * and Effective and Requested copy them into vectors that can be compared in one go. In those
 * vectors -1 is not set, 0 none, 1 script only and 2 full.
 */
#include <gtest/gtest.h>
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class StackTraceLogTypeTest : public testing::Test
{
protected:
    void SetUp() override { ResetStackTraceLogTypes(); }
    void TearDown() override { ResetStackTraceLogTypes(); }

    static std::vector<int> Effective()
    {
        std::vector<int> modes;
        for (int type = 0; type < kLogTypeCount; ++type)
            modes.push_back(GetStackTraceLogType(static_cast<LogType>(type)));
        return modes;
    }
    static std::vector<int> Requested()
    {
        std::vector<int> modes;
        for (int type = 0; type < kLogTypeCount; ++type)
            modes.push_back(GetRequestedStackTraceLogType(static_cast<LogType>(type)));
        return modes;
    }
};
} // namespace

TEST_F(StackTraceLogTypeTest, StartsWithScriptOnlyForAllButLog)
{
    EXPECT_EQ((std::vector<int>{1, 1, 1, 0, 1, 1}), Effective());
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1, -1, -1}), Requested());
}

TEST_F(StackTraceLogTypeTest, SettingsTable)
{
    // Each step: the call, then both tables.
    SetStackTraceLogType(kLogTypeError, kStackTraceLogTypeFull);
    // Error is the first entry, so only index 0 moves, from 1 to 2.
    EXPECT_EQ((std::vector<int>{2, 1, 1, 0, 1, 1}), Effective());
    EXPECT_EQ((std::vector<int>{2, -1, -1, -1, -1, -1}), Requested());

    SetStackTraceLogType(kLogTypeError, kStackTraceLogTypeNotSet); // forgets the request, keeps the mode
    EXPECT_EQ((std::vector<int>{2, 1, 1, 0, 1, 1}), Effective());
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1, -1, -1}), Requested());

    SetAllStackTraceLogTypes(kStackTraceLogTypeNone);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0}), Effective());
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0}), Requested());

    SetDefaultStackTraceLogType(kLogTypeWarning, kStackTraceLogTypeFull); // requested None wins
    EXPECT_EQ(kStackTraceLogTypeNone, GetStackTraceLogType(kLogTypeWarning));
}

TEST_F(StackTraceLogTypeTest, DefaultAppliesOnlyWhereNothingWasRequested)
{
    // The command line set Log to None; the project's default Full for Log does not override it.
    SetStackTraceLogType(kLogTypeLog, kStackTraceLogTypeNone);
    SetDefaultStackTraceLogType(kLogTypeLog, kStackTraceLogTypeFull);
    EXPECT_EQ(kStackTraceLogTypeNone, GetStackTraceLogType(kLogTypeLog));
    // Nothing requested for Error: the default applies.
    SetDefaultStackTraceLogType(kLogTypeError, kStackTraceLogTypeFull);
    EXPECT_EQ(kStackTraceLogTypeFull, GetStackTraceLogType(kLogTypeError));
    // The request holds over a later default too, whatever the order of defaults.
    SetStackTraceLogType(kLogTypeAssert, kStackTraceLogTypeFull);
    SetDefaultStackTraceLogType(kLogTypeAssert, kStackTraceLogTypeNone);
    EXPECT_EQ(kStackTraceLogTypeFull, GetStackTraceLogType(kLogTypeAssert));
}

TEST_F(StackTraceLogTypeTest, OutOfRangeValuesAreRefusedWithAnError)
{
    // The capture has to exist before the refused calls, so that their four errors are counted
    // below.
    LogCapture capture;
    // The tables have six entries, 0 to 5, so 6 is the first type past the end and -1 the one
    // before the start.
    SetStackTraceLogType(static_cast<LogType>(6), kStackTraceLogTypeFull);
    SetStackTraceLogType(static_cast<LogType>(-1), kStackTraceLogTypeFull);
    SetStackTraceLogType(kLogTypeError, static_cast<StackTraceLogType>(3));
    // NotSet is accepted as a request, where it withdraws an earlier one, but it is refused as a
    // default.
    SetDefaultStackTraceLogType(kLogTypeError, kStackTraceLogTypeNotSet);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 0, 1, 1}), Effective());
    EXPECT_EQ(4u, capture.Prints().size());
    EXPECT_EQ(nullptr, GetLogTypeName(static_cast<LogType>(6)));
    EXPECT_STREQ("Debug", GetLogTypeName(kLogTypeDebug));
    EXPECT_STREQ("ScriptOnly", GetStackTraceLogTypeName(kStackTraceLogTypeScriptOnly));
}
