#pragma once
// The base of every device that can run on the render thread. Such a device never prepares a
// pass's parameters itself: the caller (or the threaded client, on the engine's thread) prepares
// them and hands the device the programs with their prepared values (SetShadersThreadable).
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

class GfxThreadableDevice : public GfxDevice
{
public:
    // Called with false on the creating thread right after a threaded client was made for this
    // device (the client holding it), and with true on the render thread as it starts.
    virtual void OnCreatedForClient(bool /*onRenderThread*/) {}
    // The capability record's minimum-requirement check for this device's renderer.
    const char* CheckMinimumAPI() const override;
    // Reported as a misuse; binds nothing.
    void SetShadersMainThread(const ShaderSubProgram* const subPrograms[kShaderTypeCount],
                              const ShaderPropertySheet* first, const ShaderPropertySheet* second) override;
    // Binds the programs of a pass, one per ShaderType (null for none), each with its
    // parameters and its prepared values (GpuProgramParameters::PrepareValues).
    virtual void SetShadersThreadable(const GpuProgram* const /*programs*/[kShaderTypeCount],
                                      const GpuProgramParameters* const /*parameters*/[kShaderTypeCount],
                                      const uint8_t* const /*values*/[kShaderTypeCount])
    {
    }
    // A write into the buffer mapped from a thread other than the render thread (the threaded
    // client's); null when the device cannot, and the client stages the write itself.
    virtual void* BeginBufferWriteThreadSafe(GfxBuffer* /*buffer*/, uint32_t /*offset*/, uint32_t /*size*/)
    {
        return nullptr;
    }
    virtual void EndBufferWriteThreadSafe(GfxBuffer* /*buffer*/, uint32_t /*bytesWritten*/) {}

protected:
    using GfxDevice::GfxDevice;
};
