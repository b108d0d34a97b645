#pragma once
// Test helper: a vertex and a fragment program without parameters, made from the smallest Metal
// sources, for device tests that draw.
//
//   MetalTestPrograms programs;
//   programs.SetOn(*device);
class GfxDeviceMetal;
class GpuProgramMetal;

class MetalTestPrograms
{
public:
    MetalTestPrograms();
    ~MetalTestPrograms();
    MetalTestPrograms(const MetalTestPrograms&) = delete;
    MetalTestPrograms& operator=(const MetalTestPrograms&) = delete;

    // Makes both programs current on the device, without parameter values.
    void SetOn(GfxDeviceMetal& device) const;

private:
    GpuProgramMetal* m_Programs[2] = {};
};
