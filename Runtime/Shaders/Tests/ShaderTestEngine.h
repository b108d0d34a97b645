#pragma once
// The engine without graphics, for tests of shaders as stored and as built: property names, tags,
// keywords and the object model are up between set-up and tear-down.
#include <gtest/gtest.h>
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

class ShaderTestEngine : public testing::Test
{
protected:
    void SetUp() override
    {
        // This fixture brings the engine up itself: the tests' shared object model goes first.
        StopObjectModelForTests();
        EngineInitializationOptions options;
        options.linkedClassModule = "Tests";
        ASSERT_TRUE(InitializeEngineNoGraphics(options));
    }
    void TearDown() override { CleanupEngine(); }
};
