#pragma once
// The attributes the engine reads from script classes and fields: methods to run at load,
// serialized fields known under a former name, serialized private fields and types that moved.
// Each holds only what its constructor was given. The behaviour classes' attributes (required
// components, one per game object, edit mode, execution order) are in BehaviourAttributes.h.
#include <cstdint>
#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace TevraEngine
{
// TevraEngine.RuntimeInitializeOnLoadMethodAttribute: when the method runs (0 by default).
struct RuntimeInitializeOnLoadMethodAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    int32_t m_LoadType;

    static void Ctor(RuntimeInitializeOnLoadMethodAttribute* self);
    static void CtorWithLoadType(RuntimeInitializeOnLoadMethodAttribute* self, int32_t loadType);
    static void set_loadType(RuntimeInitializeOnLoadMethodAttribute* self, int32_t value);
};

// TevraEngine.Serialization.FormerlySerializedAsAttribute: the field's former name.
struct FormerlySerializedAsAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> m_oldName;

    static void Ctor(FormerlySerializedAsAttribute* self, osk::String* oldName);
};

// TevraEngine.Scripting.APIUpdating.MovedFromAttribute: where a type was before (class name,
// namespace, assembly; null when unchanged) and which of them changed.
struct MovedFromAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> m_ClassName;
    osk::Ref<osk::String> m_NameSpace;
    osk::Ref<osk::String> m_AssemblyName;
    uint8_t m_ClassHasChanged;
    uint8_t m_NameSpaceHasChanged;
    uint8_t m_AssemblyHasChanged;
    uint8_t m_AutoUpdateAPI;

    // Only the namespace moved: class name and assembly null, the namespace flag set when the
    // former namespace is given, the automatic-update flag set.
    static void Ctor(MovedFromAttribute* self, osk::String* sourceNamespace);
};

// TevraEngine.SerializeField, an attribute without data.
osk::Class* GetSerializeFieldClass();
// The constructor of attributes without data.
void MarkerAttributeCtor(osk::Object* self);
} // namespace TevraEngine
