#pragma once
// An engine array of Vector3f returned to script code as a TevraEngine.Vector3[] (the navigation
// queries' corner lists):
//
//   return Marshalling::Vector3ArrayToScripting(corners).Get();
//
// Raises System.ArgumentException "Cannot unmarshal. No scripting class type for element!" when
// the core module has no Vector3 class of the engine's layout.
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct Vector3f;

namespace Marshalling
{
ScriptingArrayPtr Vector3ArrayToScripting(const dynamic_array<Vector3f>& values);
} // namespace Marshalling
