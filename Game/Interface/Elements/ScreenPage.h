#pragma once
// Game.ScreenPage: a named set of screens shown together, as indices into its navigator's
// screens; stored with the navigator.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct ScreenPage : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::String> name;
    osk::Ref<osk::ListObject> visibleScreens; // List<int>

    void Ctor();
    bool Lists(int32_t screenIndex);
};
} // namespace Game
