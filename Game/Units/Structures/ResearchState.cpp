/*
 * Maps a research state to its text with a switch and registers the three values with the script
 * runtime. A new state needs an entry in both places.
 */
#include "Game/Units/Structures/ResearchState.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
const char* ResearchStateName(ResearchState state)
{
    switch (state)
    {
    case ResearchState::NotStarted: return "NotStarted";
    case ResearchState::InProgress: return "InProgress";
    case ResearchState::Done: return "Done";
    }
    return "Unknown";
}

OSK_DEFINE_ENUM(ResearchState, kGameImageName, kGameNamespace)
{
    OSK_ENUM_VALUE(NotStarted);
    OSK_ENUM_VALUE(InProgress);
    OSK_ENUM_VALUE(Done);
}
} // namespace Game
