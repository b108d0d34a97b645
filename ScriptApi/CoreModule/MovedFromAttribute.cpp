/*
 * Declares a sealed attribute class to the script runtime and fills its instances. The define
 * function, handed to the image registration, builds the class from the C++ struct's field offsets
 * and keeps the result in a file-level pointer. GetClass returns that pointer unchecked, so it
 * gives null until the definition has run. The constructor takes only a former namespace and
 * derives the flags from it.
 */
#include "ScriptApi/CoreModule/MovedFromAttribute.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_MovedFromAttributeClass = nullptr;

void DefineMovedFromAttribute(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    typedef MovedFromAttribute M;
    // Offsets are taken from the struct, so moving a member there needs no change here, but a new
    // member must be added to this list for the runtime to know of it.
    s_MovedFromAttributeClass =
        osk::ClassBuilder(image, "TevraEngine.Scripting.APIUpdating", "MovedFromAttribute", sizeof(M))
            .Parent(c.attribute)
            .Sealed()
            .Field("className", string, osk::OffsetOf(&M::className), osk::kFieldAttributePrivate)
            .Field("nameSpace", string, osk::OffsetOf(&M::nameSpace), osk::kFieldAttributePrivate)
            .Field("assembly", string, osk::OffsetOf(&M::assembly), osk::kFieldAttributePrivate)
            .Field("classHasChanged", boolean, osk::OffsetOf(&M::classHasChanged), osk::kFieldAttributePrivate)
            .Field("nameSpaceHasChanged", boolean, osk::OffsetOf(&M::nameSpaceHasChanged), osk::kFieldAttributePrivate)
            .Field("assemblyHasChanged", boolean, osk::OffsetOf(&M::assemblyHasChanged), osk::kFieldAttributePrivate)
            .Field("autoUpdateAPI", boolean, osk::OffsetOf(&M::autoUpdateAPI), osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&M::Ctor>::Invoke, osk::ByVal(c.voidClass),
                    {{"sourceNamespace", string}})
            .Done();
}
// With the value types: the classes of every later part may carry it.
osk::ImageRegistration s_MovedFromAttributePart(kCoreModuleImageName, &DefineMovedFromAttribute,
                                                kCoreModuleValueTypesPart - 1);
} // namespace

osk::Class* MovedFromAttribute::GetClass()
{
    return s_MovedFromAttributeClass;
}

void MovedFromAttribute::Ctor(MovedFromAttribute* self, osk::String* sourceNamespace)
{
    // Reference fields are written through StoreReference and the flags by plain assignment; a new
    // reference field belongs on the first path.
    osk::StoreReference(&self->className, static_cast<osk::String*>(nullptr));
    osk::StoreReference(&self->nameSpace, sourceNamespace);
    osk::StoreReference(&self->assembly, static_cast<osk::String*>(nullptr));
    self->classHasChanged = false;
    // Only a null reference means no change: "Old.Space" sets the flag, and so does a string of
    // length zero.
    self->nameSpaceHasChanged = sourceNamespace != nullptr;
    self->assemblyHasChanged = false;
    self->autoUpdateAPI = true;
}
} // namespace TevraEngine
