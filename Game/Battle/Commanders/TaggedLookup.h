#pragma once
// Look-ups of a side's scene objects: the side's objects carry its tag, and find one another
// among every loaded object of a class, in the engine's order, by exact tag equality.
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "ScriptApi/CoreModule/Component.h"

namespace Game
{
// Every loaded object of the class, as the engine returns them (an empty array when none).
osk::Array* FindAllOfClass(osk::Class* klass);
// The first loaded component of the class whose game object's tag equals tag; null when none
// (or no tag).
TevraEngine::Component* FindFirstWithTag(osk::Class* klass, osk::String* tag);
} // namespace Game
