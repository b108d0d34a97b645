#pragma once
// Test fixture: the unload fixture with a reflection probe manager, made for the test when the
// runtime has none and cleaned up after it (objects first, so probes leave the manager).
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Testing/UnloadTestFixture.h"

class ReflectionProbesTestFixture : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        if (GetReflectionProbes() == nullptr)
        {
            ReflectionProbes::Initialize();
            m_MadeManager = true;
        }
    }
    void TearDown() override
    {
        UnloadTestFixture::TearDown();
        if (m_MadeManager)
            ReflectionProbes::Cleanup();
    }

private:
    bool m_MadeManager = false;
};
