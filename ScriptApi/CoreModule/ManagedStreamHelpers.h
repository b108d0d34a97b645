#pragma once
// TevraEngine.ManagedStreamHelpers: how engine readers whose data source is a script stream read,
// seek and measure it. The engine passes the address where each function writes its result (a
// 32-bit count read, a 64-bit position or length); when a test fails or the stream raises,
// nothing is written and the exception reaches the engine's call.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct ManagedStreamHelpers : osk::Object
{
    OSK_CLASS(osk::Object);
    // A null stream raises ArgumentNullException; a stream that cannot read, or reads but cannot
    // seek, raises ArgumentException.
    static void ValidateStream(osk::Object* stream);
    // A zero result address raises ArgumentException before the stream is looked at.
    static void ManagedStreamRead(osk::Array* buffer, int32_t offset, int32_t count, osk::Object* stream,
                                  intptr_t returnValueAddress);
    static void ManagedStreamSeek(int64_t offset, int32_t origin, osk::Object* stream, intptr_t returnValueAddress);
    static void ManagedStreamLength(osk::Object* stream, intptr_t returnValueAddress);
};
} // namespace TevraEngine
