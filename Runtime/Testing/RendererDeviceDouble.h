#pragma once
// The null device reporting another renderer: what shader and capability tests run over to see
// the choices the OpenGL ES (11) and Metal (16) devices get, without their back ends.
//
//   RendererDeviceDouble device(kGfxRendererMetal);
//   SetGfxDevice(&device);
#include "Runtime/GfxDevice/NullGfxDevice.h"

class RendererDeviceDouble : public NullGfxDevice
{
public:
    explicit RendererDeviceDouble(int renderer) { m_Renderer = renderer; }
};
