#pragma once
// Whether a reference the scene or a script holds still stands for a live object: set, and not
// destroyed since.
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
bool IsPresent(TevraEngine::Object* object);
} // namespace Game
