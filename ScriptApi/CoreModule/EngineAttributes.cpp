/*
 * Fills attribute objects from their constructor arguments and registers their classes, each under
 * the script namespace named at its definition. The constructors that hold data set every field of
 * their own class, and no value is checked, so a reader gets back just what the script wrote.
 */
#include "ScriptApi/CoreModule/EngineAttributes.h"
#include "ScriptApi/CoreModule/MarkerAttribute.h"

namespace TevraEngine
{
TEVRA_MARKER_ATTRIBUTE(SerializeField, "TevraEngine")

void RuntimeInitializeOnLoadMethodAttribute::Ctor(RuntimeInitializeOnLoadMethodAttribute* self)
{
    self->m_LoadType = 0;
}

void RuntimeInitializeOnLoadMethodAttribute::CtorWithLoadType(RuntimeInitializeOnLoadMethodAttribute* self,
                                                              int32_t loadType)
{
    // Stored as given, with no range check; the setter below does the same.
    self->m_LoadType = loadType;
}

void RuntimeInitializeOnLoadMethodAttribute::set_loadType(RuntimeInitializeOnLoadMethodAttribute* self, int32_t value)
{
    self->m_LoadType = value;
}

void FormerlySerializedAsAttribute::Ctor(FormerlySerializedAsAttribute* self, osk::String* oldName)
{
    self->m_oldName = oldName;
}

void MovedFromAttribute::Ctor(MovedFromAttribute* self, osk::String* sourceNamespace)
{
    self->m_ClassName = nullptr;
    self->m_NameSpace = sourceNamespace;
    self->m_AssemblyName = nullptr;
    self->m_ClassHasChanged = 0;
    // The flag follows from the pointer alone: "Old.Space" sets it to 1, an empty string does too,
    // and null leaves it 0.
    self->m_NameSpaceHasChanged = sourceNamespace != nullptr ? 1 : 0;
    self->m_AssemblyHasChanged = 0;
    self->m_AutoUpdateAPI = 1;
}

// The header does not declare SerializeField, which comes from the macro above, so other code gets
// its class through this function.
osk::Class* GetSerializeFieldClass()
{
    return SerializeField::GetClass();
}

void MarkerAttributeCtor(osk::Object*) {}

OSK_DEFINE_CLASS(RuntimeInitializeOnLoadMethodAttribute, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(m_LoadType, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    // Shares the script name .ctor with the form above; the loadType parameter tells them apart.
    OSK_METHOD_NAMED(".ctor", CtorWithLoadType, osk::kReceiverFirst, "loadType");
    OSK_METHOD(set_loadType, osk::kPrivate, osk::kReceiverFirst, "value");
}

OSK_DEFINE_CLASS(FormerlySerializedAsAttribute, kCoreModuleImageName, "TevraEngine.Serialization")
{
    d.Sealed();
    OSK_FIELD(m_oldName, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "oldName");
}

OSK_DEFINE_CLASS(MovedFromAttribute, kCoreModuleImageName, "TevraEngine.Scripting.APIUpdating")
{
    d.Sealed();
    OSK_FIELD(m_ClassName, osk::kPrivate);
    OSK_FIELD(m_NameSpace, osk::kPrivate);
    OSK_FIELD(m_AssemblyName, osk::kPrivate);
    OSK_FIELD(m_ClassHasChanged, osk::kPrivate);
    OSK_FIELD(m_NameSpaceHasChanged, osk::kPrivate);
    OSK_FIELD(m_AssemblyHasChanged, osk::kPrivate);
    OSK_FIELD(m_AutoUpdateAPI, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "sourceNamespace");
}
} // namespace TevraEngine
