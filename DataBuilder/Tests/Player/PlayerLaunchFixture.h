#pragma once
// Test support: the fixture of player tests that bring the engine up themselves, in a temporary
// folder. The tests' shared object model goes first; after each test the engine the test launched
// goes, with its device and scripting runtime.
#include <gtest/gtest.h>
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

class PlayerLaunchFixture : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StopObjectModelForTests();
    }
    void TearDown() override
    {
        PlayerCleanup(true);
        DestroyGfxDevice();
        CleanupScriptingRuntime();
        TemporaryFolderTest::TearDown();
    }
};
