// Entry of every test executable: brings the runtime up the way the player does, runs the
// tests, then shuts the runtime down.
#include <gtest/gtest.h>
#include "Runtime/Testing/GfxThreadCheckListener.h"
#include "Runtime/Testing/TestRuntime.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestRuntimeStartup(argc, argv);
    InstallGfxThreadCheckListener();
    int result = RUN_ALL_TESTS();
    TestRuntimeShutdown();
    return result;
}
