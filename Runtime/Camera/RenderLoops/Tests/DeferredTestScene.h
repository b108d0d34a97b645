/*
 * Swaps a fixed-size screen in for the process's screen manager, opens the global services a
 * deferred test needs, and makes a camera for the render loop context. Set-up records what it
 * replaced or created itself, and tear-down uses those records to restore or close just that. The
 * camera goes before the textures and the pool, because destroying it can hand stored shadow maps
 * back to the pool.
 */
#pragma once
// The deferred paths' test scene: the render loop test scene on a 64 x 48 screen, with the
// render-buffer pool, the global pass context, graphics settings and a camera whose render loop
// context the scene's is. Derived fixtures call SetUp first and TearDown last.
#include <gtest/gtest.h>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/TestManagerSlot.h"

class DeferredTestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 48; }
};

class DeferredTestScene : public RenderLoopTestScene
{
protected:
    void SetUp() override
    {
        RenderLoopTestScene::SetUp();
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        // If a pool is already open, the && stops before the initialize call and the flag stays
        // false, so TearDown leaves that pool open. The pass context below follows the same rule.
        m_OwnPool = !IsRenderBufferPoolOpen() && InitializeRenderBufferManager();
        m_OwnPassContext = GetGlobalShaderPassContextPtr() == nullptr && CreateGlobalShaderPassContext();
        m_Settings.Install();
        m_CameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        ASSERT_NE(nullptr, m_CameraObject);
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_Context->camera = m_Camera;
    }
    void TearDown() override
    {
        // Null when set-up stopped early or when a test destroyed the camera itself; such a test
        // must clear this pointer, or the object would be destroyed twice.
        if (m_CameraObject != nullptr)
            DestroyObjectHighLevel(m_CameraObject);
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        RenderTexture::ReleaseAll();
        if (m_OwnPool)
            CleanupRenderBufferManager();
        // The installed screen is a member of this fixture, so the global pointer must leave it
        // before the fixture dies.
        SetScreenManager(m_SavedScreen);
        m_Settings.Remove();
        if (m_OwnPassContext)
            DeleteGlobalShaderPassContext();
        RenderLoopTestScene::TearDown();
    }

    TestManagerSlot<GraphicsSettings> m_Settings{ManagerContext::kGraphicsSettings};
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;

private:
    bool m_OwnPassContext = false;
    bool m_OwnPool = false;
    DeferredTestScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
};
