#pragma once
// Object.FindObjectsOfType from scripts: every loaded object of a script type, as script objects.
//
//   ScriptingArrayPtr lights = FindAllObjectsOfType(lightType, kFindObjectsSceneOnly);
//
// Main thread.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

struct TypeRecord;

enum FindObjectsMode : int32_t
{
    kFindObjectsAny = 0,
    // Objects of active game objects in the scenes: no persistent objects, no hidden ones.
    kFindObjectsSceneOnly = 1,
    // Also the objects marked hidden from searches (flag bit 15).
    kFindObjectsIncludeHidden = 2,
};

// A new array of the type's class; null (with an error logged) for a null type or a type that
// does not stand for engine objects.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemTypeInstance, int32_t mode);

namespace Scripting
{
// The engine type behind a script class: the nearest class, walking up from it while it derives
// from TevraEngine.Object, whose name is an engine type's name (TevraEngine.ScriptableObject
// stands for ScriptBehaviour), accepted only when script-hosting engine types go with the
// script-behaviour classes. Null when none.
const TypeRecord* GetNativeTypeForFindObjects(ScriptingClassPtr klass);
} // namespace Scripting
