#pragma once
// A loaded scripting manager on the test images with an attribute manager, for the tests of
// script caches and attributes; script assets made here are destroyed after the test.
#include <vector>
#include "Runtime/Managed/Tests/ScriptCacheTestClasses.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"

class ScriptAsset;

class ScriptCacheTest : public LoadedManagerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An awoken script asset naming CacheTests.<className> in the image that holds the class.
    ScriptAsset& Script(const char* className, int32_t executionOrder = 0);

private:
    std::vector<int32_t> m_Scripts;
    bool m_OwnsAttributeManager = false;
};
