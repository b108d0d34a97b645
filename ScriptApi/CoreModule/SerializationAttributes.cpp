// TevraEngine.SerializeField (a private field is stored) and TevraEngine.SerializeReference (the
// field holds its object by reference, stored once in the owner's registry): marker attributes
// that the engine's script-field serialization looks for by name.
#include "ScriptApi/CoreModule/SerializationAttributes.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
void DefineSerializationAttributes(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    for (const char* name : {"SerializeField", "SerializeReference"})
    {
        if (osk::FindClass(&image, "TevraEngine", name) == nullptr)
            osk::ClassBuilder(image, "TevraEngine", name, sizeof(osk::Object)).Parent(c.attribute).Sealed().Done();
    }
}
osk::ImageRegistration s_SerializationAttributes(kCoreModuleImageName, &DefineSerializationAttributes,
                                                 kCoreModuleValueTypesPart);

} // namespace

osk::Class* GetSerializeReferenceClass()
{
    return osk::FindClass(osk::RequireImage(kCoreModuleImageName), "TevraEngine", "SerializeReference");
}
} // namespace TevraEngine
