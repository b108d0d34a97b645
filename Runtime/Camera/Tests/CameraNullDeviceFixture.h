#pragma once
// Cameras in a behaviour scene (CameraSceneTest) drawing on the null device: the device is made
// for the test, and afterwards the objects the test listed in m_Made are destroyed, the current
// camera cleared, pooled and live render textures released and the device destroyed.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"

class CameraNullDeviceTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        ASSERT_TRUE(CreateNullGfxDevice());
    }
    void TearDown() override
    {
        ReleaseMadeAndDevice();
        CameraSceneTest::TearDown();
    }
    // What TearDown does before the scene's own tear-down, for fixtures with steps in between.
    void ReleaseMadeAndDevice()
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
        GetRenderManager().SetCurrentCamera(nullptr);
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        RenderTexture::ReleaseAll();
        DestroyGfxDevice();
    }

    std::vector<Object*> m_Made;
};
