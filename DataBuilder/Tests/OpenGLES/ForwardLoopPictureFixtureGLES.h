#pragma once
// The fixture of the forward loop's golden pictures on the OpenGL ES device: a 96 x 72 screen in
// place of the player's, and the graphics caps, rendering interface and threading mode a picture
// test changes, put back after each test.
//
//   class MyPictureTest : public ForwardLoopPictureFixtureGLES<> {};
//   class MyCaseTest : public ForwardLoopPictureFixtureGLES<testing::TestWithParam<Case>> {};
//   class MyFilesTest : public ForwardLoopPictureFixtureGLES<TemporaryFolderTest> {};
//
// The base fixture is set up before the picture fixture and torn down after it.
#include <gtest/gtest.h>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

constexpr int kForwardLoopWidth = 96;
constexpr int kForwardLoopHeight = 72;

class ForwardLoopScreenGLES : public ScreenManager
{
public:
    int GetWidth() const override { return kForwardLoopWidth; }
    int GetHeight() const override { return kForwardLoopHeight; }
};

// The OpenGL ES 3 device made and installed in the given threading mode (2: through the render
// thread), its back buffer the pictures' size; nullptr when it cannot be made. The rendering
// interface sets its level: 3 OpenGL ES 3.0 (the player's), 4 OpenGL ES 3.1.
inline GfxDevice* StartForwardLoopDeviceGLES(int threadingMode, int renderingInterface = 3)
{
    SetRenderingInterfaceGLES(renderingInterface);
    SetGfxThreadingMode(threadingMode);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3x, 0);
    if (device == nullptr)
        return nullptr;
    InstallGfxDevice(*device);
    const bool bracket = device->IsThreadedClient();
    if (bracket)
        device->AcquireThreadOwnership();
    static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).SetBackBufferSize(kForwardLoopWidth, kForwardLoopHeight);
    if (bracket)
        device->ReleaseThreadOwnership();
    return device;
}

template <class Base = testing::Test>
class ForwardLoopPictureFixtureGLES : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        SetScreenManager(m_SavedScreen);
        SetRenderingInterfaceGLES(3);
        SetGfxThreadingMode(0);
        GetGraphicsCaps() = m_SavedCaps;
        Base::TearDown();
    }

    LogCapture m_Capture;
    GraphicsCaps m_SavedCaps;
    ForwardLoopScreenGLES m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
};
