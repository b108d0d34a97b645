#pragma once
// TevraEngine.ContextMenu: the attribute game scripts put on a method to offer it as a command of
// the context menu (or as the validation function of that command).
#include <cstdint>
#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace TevraEngine
{
struct ContextMenu : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::String> menuItem;
    bool validate;
    int32_t priority;

    // Validate false, priority 1000000.
    static void Ctor(ContextMenu* self, osk::String* itemName);
    // Priority 1000000.
    static void Ctor2(ContextMenu* self, osk::String* itemName, bool isValidateFunction);
    static void Ctor3(ContextMenu* self, osk::String* itemName, bool isValidateFunction, int32_t priority);
};
} // namespace TevraEngine
