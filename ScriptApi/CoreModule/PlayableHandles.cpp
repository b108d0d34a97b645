/*
 * Implements the two handle values that identify graph nodes and graph outputs, with their null
 * values, comparison, hashing and the engine queries for nodes. Both kinds share the templates
 * below, so they follow one rule of equality: address and version must both match. The operators
 * and both Equals forms lead to CompareVersion, and the hash is built from the same two fields.
 * The two types stay distinct all the same, since a boxed handle is accepted just when its class
 * is exactly the expected one.
 */
#include "ScriptApi/CoreModule/PlayableHandles.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
// The initial values equal what the static constructors assign, so a read before those have run
// sees the same null handle.
PlayableHandle PlayableHandle::m_Null = {nullptr, 0};
PlayableOutputHandle PlayableOutputHandle::m_Null = {nullptr, 0};

namespace
{
// The handle passes by address, untyped: the engine names the same function type.
InternalCall<InternalBool (*)(void*)> s_IsValid(
    "TevraEngine.Playables.PlayableHandle::IsValid_Injected(TevraEngine.Playables.PlayableHandle&)");
InternalCall<osk::Object* (*)(void*)> s_GetPlayableType(
    "TevraEngine.Playables.PlayableHandle::GetPlayableType_Injected(TevraEngine.Playables.PlayableHandle&)");

// A boxed value of exactly the class, copied out; false for null and any other class.
template <class H>
bool Unbox(osk::Object* boxed, H& value)
{
    // The class test must precede the copy: both handle structs have the same fields, so the bytes
    // alone could not tell a boxed PlayableOutputHandle from a PlayableHandle.
    if (boxed == nullptr || boxed->klass != H::GetClass())
        return false;
    std::memcpy(&value, reinterpret_cast<const char*>(boxed) + osk::kObjectHeaderSize, sizeof(H));
    return true;
}

// Both handle kinds name a node by address and version.
template <class H>
bool SameNode(const H& x, const H& y)
{
    // The version separates nodes that reuse an address: {0x1000, 1} and {0x1000, 2} are different
    // nodes.
    return x.m_Handle == y.m_Handle && x.m_Version == y.m_Version;
}

template <class H>
int32_t HashOf(const H& handle)
{
    // Keeps the low 32 bits of the address and mixes in the version. For address 0x100001000 and
    // version 3 this gives 0x1000 ^ 3 = 0x1003. Equal handles hash alike, as hashed collections
    // need, but different handles may collide; the null handle hashes to 0.
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(handle.m_Handle)) ^ static_cast<int32_t>(handle.m_Version);
}
} // namespace

void PlayableHandle::ClassConstructor()
{
    m_Null = PlayableHandle{nullptr, 0};
}

PlayableHandle PlayableHandle::get_Null()
{
    RunClassConstructorCheck(GetClass());
    return m_Null;
}

bool PlayableHandle::IsValid_Injected(PlayableHandle& self)
{
    RunClassConstructorCheck(GetClass());
    // The engine receives the address of the handle itself, so it can check the version as well as
    // the address.
    return s_IsValid.Resolve()(&self) != 0;
}

osk::Object* PlayableHandle::GetPlayableType_Injected(PlayableHandle& self)
{
    RunClassConstructorCheck(GetClass());
    return s_GetPlayableType.Resolve()(&self);
}

bool PlayableHandle::IsValid()
{
    return IsValid_Injected(*this);
}

osk::Object* PlayableHandle::GetPlayableType()
{
    return GetPlayableType_Injected(*this);
}

bool PlayableHandle::CompareVersion(PlayableHandle x, PlayableHandle y)
{
    return SameNode(x, y);
}

bool PlayableHandle::op_Equality(PlayableHandle x, PlayableHandle y)
{
    return CompareVersion(x, y);
}

bool PlayableHandle::op_Inequality(PlayableHandle x, PlayableHandle y)
{
    return !CompareVersion(x, y);
}

bool PlayableHandle::Equals(PlayableHandle other)
{
    RunClassConstructorCheck(GetClass());
    return CompareVersion(*this, other);
}

bool PlayableHandle::EqualsObject(osk::Object* other)
{
    PlayableHandle value{};
    // The && keeps the comparison from running on the zeroed value when unboxing fails; otherwise
    // a null object would equal the null handle.
    return Unbox(other, value) && CompareVersion(*this, value);
}

int32_t PlayableHandle::GetHashCode()
{
    return HashOf(*this);
}

void PlayableOutputHandle::ClassConstructor()
{
    m_Null = PlayableOutputHandle{nullptr, 0};
}

PlayableOutputHandle PlayableOutputHandle::get_Null()
{
    RunClassConstructorCheck(GetClass());
    return m_Null;
}

bool PlayableOutputHandle::CompareVersion(PlayableOutputHandle x, PlayableOutputHandle y)
{
    return SameNode(x, y);
}

bool PlayableOutputHandle::op_Equality(PlayableOutputHandle x, PlayableOutputHandle y)
{
    return CompareVersion(x, y);
}

bool PlayableOutputHandle::op_Inequality(PlayableOutputHandle x, PlayableOutputHandle y)
{
    return !CompareVersion(x, y);
}

bool PlayableOutputHandle::Equals(PlayableOutputHandle other)
{
    return CompareVersion(*this, other);
}

bool PlayableOutputHandle::EqualsObject(osk::Object* other)
{
    PlayableOutputHandle value{};
    // As above, a failed unboxing ends in false, even if this handle is itself null.
    return Unbox(other, value) && CompareVersion(*this, value);
}

int32_t PlayableOutputHandle::GetHashCode()
{
    return HashOf(*this);
}

OSK_DEFINE_CLASS(PlayableHandle, kCoreModuleImageName, "TevraEngine.Playables")
{
    d.ClassConstructor(&PlayableHandle::ClassConstructor);
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_FIELD(m_Version, osk::kPrivate);
    OSK_METHOD(get_Null);
    OSK_METHOD(IsValid);
    OSK_METHOD(GetPlayableType);
    OSK_METHOD(Equals, "other");
    // Both overloads are registered as "Equals" and differ by parameter type. C++ needs the
    // separate name EqualsObject so that OSK_METHOD can name a single function.
    OSK_METHOD_NAMED("Equals", EqualsObject, "p");
    OSK_METHOD(GetHashCode);
    OSK_METHOD(op_Equality, "x", "y");
    OSK_METHOD(op_Inequality, "x", "y");
    OSK_METHOD(CompareVersion, osk::kPrivate, "lhs", "rhs");
    OSK_METHOD(IsValid_Injected, osk::kPrivate, "_tevra_self");
    OSK_METHOD(GetPlayableType_Injected, osk::kPrivate, "_tevra_self");
}

OSK_DEFINE_CLASS(PlayableOutputHandle, kCoreModuleImageName, "TevraEngine.Playables")
{
    // Registers the constructor that RunClassConstructorCheck in get_Null relies on to set m_Null.
    d.ClassConstructor(&PlayableOutputHandle::ClassConstructor);
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_FIELD(m_Version, osk::kPrivate);
    OSK_METHOD(get_Null);
    OSK_METHOD(Equals, "other");
    OSK_METHOD_NAMED("Equals", EqualsObject, "p");
    OSK_METHOD(GetHashCode);
    OSK_METHOD(op_Equality, "lhs", "rhs");
    OSK_METHOD(op_Inequality, "lhs", "rhs");
    OSK_METHOD(CompareVersion, osk::kPrivate, "lhs", "rhs");
}
} // namespace TevraEngine
