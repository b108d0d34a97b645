// TevraEngine.SerializeReference: the field holds its object by reference, stored once in the
// owner's registry. A marker attribute that the engine's script-field serialization looks for by
// name, as it does TevraEngine.SerializeField (EngineAttributes.cpp, where that one is declared).
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
struct SerializeReference : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
};
} // namespace

OSK_DEFINE_CLASS(SerializeReference, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
}

osk::Class* GetSerializeReferenceClass()
{
    return SerializeReference::GetClass();
}
} // namespace TevraEngine
