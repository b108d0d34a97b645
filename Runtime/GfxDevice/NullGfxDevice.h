#pragma once
// The device of renderer 4: accepts every operation and draws nothing, so that the engine's
// graphics start-up and frames run headless. It counts frames and presents, which is all anyone
// can observe of it.
//
//   if (!CreateNullGfxDevice())    // installs it as the main device
//       ...
//   DestroyGfxDevice();
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

class NullGfxDevice : public GfxDevice
{
public:
    int GetRenderer() const override { return kGfxRendererNull; }
    bool IsValidState() const override { return true; }
    bool HandleInvalidState() override { return true; }

    void BeginFrame() override;
    void EndFrame() override;
    bool IsInsideFrame() const override { return m_InsideFrame; }
    void SetInsideFrame(bool inside) override { m_InsideFrame = inside; }
    void PresentFrame(int parameter) override;
    int GetPresentMode() const override { return 1; }
    void ResetFrameStats() override {}

    void SetSRGBWrite(bool enabled) override { m_SRGBWrite = enabled; }
    bool GetSRGBWrite() const override { return m_SRGBWrite; }

    void FinishRendering() override {}

    uint64_t GetFrameCount() const { return m_FrameCount; }
    uint64_t GetPresentCount() const { return m_PresentCount; }

private:
    bool m_InsideFrame = false;
    bool m_SRGBWrite = false;
    uint64_t m_FrameCount = 0;
    uint64_t m_PresentCount = 0;
};

// Creates the null device and installs it as the main device. False (logged) when a device is
// already installed.
bool CreateNullGfxDevice();
// Removes and deletes the installed device, if any.
void DestroyGfxDevice();
