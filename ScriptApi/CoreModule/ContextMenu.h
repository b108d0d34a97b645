#pragma once
// TevraEngine.ContextMenu: the attribute game scripts put on a method to offer it as a command of
// the context menu (or as the validation function of that command).
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
}

namespace TevraEngine
{
struct ContextMenu : osk::Object
{
    osk::String* menuItem;
    bool validate;
    int32_t priority;

    static osk::Class* GetClass();
    // Validate false, priority 1000000.
    static void Ctor(ContextMenu* self, osk::String* itemName);
    // Priority 1000000.
    static void Ctor2(ContextMenu* self, osk::String* itemName, bool isValidateFunction);
    static void Ctor3(ContextMenu* self, osk::String* itemName, bool isValidateFunction, int32_t priority);
};
OSK_SCRIPT_CLASS(ContextMenu);
} // namespace TevraEngine
