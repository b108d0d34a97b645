#pragma once
// TevraEngine.Playables.PlayableHandle and PlayableOutputHandle: the small values that name a
// node of a playable graph and an output of one: the native address and the node's version, so
// that a handle of a destroyed node differs from the handle of a node later made at its address.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct PlayableHandle
{
    OSK_STRUCT;
    void* m_Handle;
    uint32_t m_Version;

    // Address 0, version 0; set by the static constructor. Held by C++ alone: the declaration
    // cannot yet give a value type a static field of its own type.
    static PlayableHandle m_Null;

    static void ClassConstructor();
    static PlayableHandle get_Null();
    // Whether the handle names a live node of a live graph.
    bool IsValid();
    // The script type object of the playable; a null or invalid handle raises.
    osk::Object* GetPlayableType();
    // Whether the playable's script type is T's.
    template <class T>
    bool IsPlayableOfType();
    bool Equals(PlayableHandle other);
    // False for anything but a boxed PlayableHandle.
    bool EqualsObject(osk::Object* other);
    int32_t GetHashCode();
    static bool op_Equality(PlayableHandle x, PlayableHandle y);
    static bool op_Inequality(PlayableHandle x, PlayableHandle y);
    static bool CompareVersion(PlayableHandle x, PlayableHandle y);

    // The bare externs of the engine's calls.
    static bool IsValid_Injected(PlayableHandle& self);
    static osk::Object* GetPlayableType_Injected(PlayableHandle& self);
};

struct PlayableOutputHandle
{
    OSK_STRUCT;
    void* m_Handle;
    uint32_t m_Version;

    static PlayableOutputHandle m_Null;

    static void ClassConstructor();
    static PlayableOutputHandle get_Null();
    bool Equals(PlayableOutputHandle other);
    // False for anything but a boxed PlayableOutputHandle (a boxed PlayableHandle included).
    bool EqualsObject(osk::Object* other);
    int32_t GetHashCode();
    static bool op_Equality(PlayableOutputHandle x, PlayableOutputHandle y);
    static bool op_Inequality(PlayableOutputHandle x, PlayableOutputHandle y);
    static bool CompareVersion(PlayableOutputHandle x, PlayableOutputHandle y);
};
} // namespace TevraEngine

#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine
{
template <class T>
bool PlayableHandle::IsPlayableOfType()
{
    osk::Object* type = GetPlayableType();
    return type == TypeObjectFromHandle(T::GetClass());
}
} // namespace TevraEngine
