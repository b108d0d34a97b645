#pragma once
// TevraEngine.TrackedReference: the base of script handles on native records that are not engine
// objects (an animation state). The native side sets the record's address when it makes the
// handle and clears it when the record goes away; a handle whose address is zero equals null.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct TrackedReference : osk::Object
{
    OSK_CLASS(osk::Object);
    intptr_t m_Ptr;

    static bool op_Equality(TrackedReference* x, TrackedReference* y);
    static bool op_Inequality(TrackedReference* x, TrackedReference* y);
    static bool Equals(TrackedReference* self, osk::Object* o);
    // The low 32 bits of the record's address.
    static int32_t GetHashCode(TrackedReference* self);
};
OSK_SCRIPT_CLASS(TrackedReference);
static_assert(sizeof(TrackedReference) == 24, "the native side writes the record's address right after the header");
} // namespace TevraEngine
