#pragma once
// TevraEngine.BootConfigData: script code's handle on the engine's boot options. The handle is
// the address of the engine's boot-configuration data and is never zero once constructed.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct BootConfigData : osk::Object
{
    OSK_CLASS(osk::Object);
    intptr_t m_NativeHandle;

    // A new wrapper around the handle; a zero handle raises ArgumentException.
    static BootConfigData* WrapBootConfigData(intptr_t nativeHandle);
    static void Ctor(BootConfigData* self, intptr_t nativeHandle);
};
} // namespace TevraEngine
