#pragma once
// Test fixture: a Metal device made on the Metal test shell, with the graphics caps it changes put
// back afterwards. Fixtures derive from it and call its SetUp (returning on a fatal failure)
// before their own set-up, and its TearDown after their own clean-up.
#include <gtest/gtest.h>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestShell.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

class MetalDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        // Completions a test held back are let go, so the device's destruction never waits on them.
        m_Shell.device->setCompletionsHeld(false);
        TEVRA_DELETE(m_Device, kMemGfxDevice);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // Runs that many empty frames (begin, end, present), each in its own autorelease pool.
    void RunDeviceFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            NSAutoreleasePool pool;
            m_Device->BeginFrame();
            m_Device->EndFrame();
            m_Device->PresentFrame();
        }
    }

    // For fixtures whose tests reach the device through objects: starts the object model and makes
    // this device the current one; RestorePreviousDevice puts back the one current before.
    void StartObjectsOnThisDevice()
    {
        StartObjectModelForTests();
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(m_Device);
    }
    void RestorePreviousDevice() { SetGfxDevice(m_Previous); }

    NSAutoreleasePool m_Pool;
    MetalDeviceTestShell m_Shell;
    GraphicsCaps m_SavedCaps;
    GfxDeviceMetal* m_Device = nullptr;
    GfxDevice* m_Previous = nullptr;
};
