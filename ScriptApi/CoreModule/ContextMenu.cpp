/*
 * Fills in the context menu attribute: the two shorter constructors add defaults and pass on to
 * the longest, which alone writes the fields.
 */
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
constexpr int32_t kDefaultPriority = 1000000;
} // namespace
void ContextMenu::Ctor(ContextMenu* self, osk::String* itemName)
{
    Ctor3(self, itemName, false, kDefaultPriority);
}

void ContextMenu::Ctor2(ContextMenu* self, osk::String* itemName, bool isValidateFunction)
{
    Ctor3(self, itemName, isValidateFunction, kDefaultPriority);
}

// A call with just a name arrives here as (name, false, 1000000).
void ContextMenu::Ctor3(ContextMenu* self, osk::String* itemName, bool isValidateFunction, int32_t priority)
{
    // The base attribute constructor does nothing.
    self->menuItem = itemName;
    self->validate = isValidateFunction;
    self->priority = priority;
}

// The three constructors share the script name .ctor and differ there by their parameters; their
// distinct C++ names spare the overload casts. The fields are init-only to scripts, so they are
// set during construction.
OSK_DEFINE_CLASS(ContextMenu, kCoreModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(menuItem, osk::kInitOnly);
    OSK_FIELD(validate, osk::kInitOnly);
    OSK_FIELD(priority, osk::kInitOnly);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "itemName");
    OSK_METHOD_NAMED(".ctor", Ctor2, osk::kReceiverFirst, "itemName", "isValidateFunction");
    OSK_METHOD_NAMED(".ctor", Ctor3, osk::kReceiverFirst, "itemName", "isValidateFunction", "priority");
}
} // namespace TevraEngine
