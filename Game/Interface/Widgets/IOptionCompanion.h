#pragma once
// Game.IOptionCompanion: a component wired beside an option selector that follows it: it takes
// the selected option while it is enabled, and is told when a flag the selector shows is set or
// cleared.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct IOptionCompanion : osk::Object
{
    OSK_CLASS(osk::Object);

    void SetOptionState(int32_t option);
    void OnFlagSet();
    void OnFlagCleared();
};
} // namespace Game
