/*
 * Compares and hashes script handles by the native address they hold, so two distinct handles on
 * one record are equal.
 */
#include "ScriptApi/CoreModule/TrackedReference.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
bool TrackedReference::op_Equality(TrackedReference* x, TrackedReference* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    // Past the first test at most one side is null, so the other one can be read.
    if (y == nullptr)
        return x->m_Ptr == 0;
    if (x == nullptr)
        return y->m_Ptr == 0;
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedReference::op_Inequality(TrackedReference* x, TrackedReference* y)
{
    return !op_Equality(x, y);
}

bool TrackedReference::Equals(TrackedReference* self, osk::Object* o)
{
    // An object of another class becomes null here and is compared as null.
    return op_Equality(static_cast<TrackedReference*>(osk::IsInstance(o, GetClass())), self);
}

int32_t TrackedReference::GetHashCode(TrackedReference* self)
{
    // Equal addresses give equal hashes, but not the reverse: 0x100000010 and 0x10 both give 16.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uintptr_t>(self->m_Ptr)));
}

OSK_DEFINE_CLASS(TrackedReference, kCoreModuleImageName, "TevraEngine")
{
    d.Abstract();
    OSK_FIELD(m_Ptr, osk::kPrivate, osk::TypeIs([] { return osk::Corlib().intptr; }));
    OSK_METHOD(op_Equality, "x", "y");
    OSK_METHOD(op_Inequality, "x", "y");
    OSK_METHOD(Equals, "o", osk::kReceiverFirst, osk::kVirtual);
    OSK_METHOD(GetHashCode, osk::kReceiverFirst, osk::kVirtual);
}
} // namespace TevraEngine
