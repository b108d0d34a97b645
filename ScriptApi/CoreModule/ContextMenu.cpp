#include "ScriptApi/CoreModule/ContextMenu.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
constexpr int32_t kDefaultPriority = 1000000;

osk::Class* s_Class = nullptr;

void DefineContextMenu(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    typedef ContextMenu M;
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* boolean = osk::ByVal(c.boolean);
    s_Class = osk::ClassBuilder(image, "TevraEngine", "ContextMenu", sizeof(M))
                  .Parent(c.attribute)
                  .Sealed()
                  .Field("menuItem", string, osk::OffsetOf(&M::menuItem),
                         osk::kFieldAttributePublic | osk::kFieldAttributeInitOnly)
                  .Field("validate", boolean, osk::OffsetOf(&M::validate),
                         osk::kFieldAttributePublic | osk::kFieldAttributeInitOnly)
                  .Field("priority", osk::ByVal(c.int32), osk::OffsetOf(&M::priority),
                         osk::kFieldAttributePublic | osk::kFieldAttributeInitOnly)
                  .Method(".ctor", &osk::InstanceInvoker<&M::Ctor>::Invoke, voidType, {{"itemName", string}})
                  .Method(".ctor", &osk::InstanceInvoker<&M::Ctor2>::Invoke, voidType,
                          {{"itemName", string}, {"isValidateFunction", boolean}})
                  .Method(".ctor", &osk::InstanceInvoker<&M::Ctor3>::Invoke, voidType,
                          {{"itemName", string}, {"isValidateFunction", boolean}, {"priority", osk::ByVal(c.int32)}})
                  .Done();
}
osk::ImageRegistration s_ContextMenuPart(kCoreModuleImageName, &DefineContextMenu, kCoreModuleValueTypesPart);
} // namespace

osk::Class* ContextMenu::GetClass()
{
    return s_Class;
}

void ContextMenu::Ctor(ContextMenu* self, osk::String* itemName)
{
    Ctor3(self, itemName, false, kDefaultPriority);
}

void ContextMenu::Ctor2(ContextMenu* self, osk::String* itemName, bool isValidateFunction)
{
    Ctor3(self, itemName, isValidateFunction, kDefaultPriority);
}

void ContextMenu::Ctor3(ContextMenu* self, osk::String* itemName, bool isValidateFunction, int32_t priority)
{
    // The base attribute constructor does nothing.
    osk::StoreReference(&self->menuItem, itemName);
    self->validate = isValidateFunction;
    self->priority = priority;
}
} // namespace TevraEngine
