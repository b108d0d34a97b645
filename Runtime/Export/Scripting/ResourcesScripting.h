#pragma once
// Loading a resource for script code: the objects stored under a path of the build's resources,
// matched against a script type.
//
//   ScriptingExceptionPtr exception = SCRIPTING_NULL;
//   ScriptingObjectPtr logo = ResourcesScripting::Load("Textures\\Logo", textureType, &exception);
//
// Main thread.
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace ResourcesScripting
{
// The path as the resources store it: backslashes turned into slashes, ASCII letters lowered.
core::string NormalizePath(const char* path);
// The script object of the first entry at the path (stored order) whose script class is the
// type's class or derives from it; for a game object whose class does not match, its first
// component of the type. Each object is loaded with its dependencies before it is looked at.
// Null when nothing matches, without a resource manager, or with *exception set by a component
// search that failed. A null path is the empty path.
ScriptingObjectPtr Load(const char* path, ScriptingObjectPtr systemTypeInstance, ScriptingExceptionPtr* exception);
} // namespace ResourcesScripting
