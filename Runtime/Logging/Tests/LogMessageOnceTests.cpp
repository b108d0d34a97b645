/*
 * Checks that LogMessageOnce drops a message only when its text, mode and object all match one
 * already logged, and that ClearLogMessageOnce makes it forget. The seen messages outlive a single
 * test, so they are cleared both before and after.
 */
#include <gtest/gtest.h>
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Logging/StackTraceLogType.h"
#include "Runtime/Testing/LogCapture.h"

TEST(LogMessageOnce, EachTripleIsLoggedOnceUntilCleared)
{
    ResetStackTraceLogTypes();
    ClearLogMessageOnce();
    LogCapture capture;
    LogMessageOnce("once", kLogModeLog, 0);
    LogMessageOnce("once", kLogModeLog, 0);     // repeat: dropped
    LogMessageOnce("once", kLogModeLog, 5);     // other object
    LogMessageOnce("once", kLogModeWarning, 0); // other mode
    LogMessageOnce("Once", kLogModeLog, 0);     // other text (case matters)
    LogMessageOnce("once", kLogModeLog, 5);     // repeat: dropped
    // Six calls less two repeats leave four prints; index 2 is the warning, because the dropped
    // second call takes no place.
    EXPECT_EQ(4u, capture.Prints().size());
    EXPECT_EQ("once\n", capture.Prints()[0].text);
    // The entry has no file and line 0.
    EXPECT_EQ("once\n \n(Filename:  Line: 0)\n\n", capture.Prints()[2].text);

    capture.Clear();
    ClearLogMessageOnce();
    LogMessageOnce("once", kLogModeLog, 0);
    LogMessageOnce("once", kLogModeLog, 0);
    EXPECT_EQ(1u, capture.Prints().size());
    ClearLogMessageOnce();
}
