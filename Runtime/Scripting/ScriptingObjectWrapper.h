#pragma once
// The link between an engine object and the script object that wraps it: the wrapper keeps the
// native object's address in its first field (offset 16, after the object header). Stores go
// through the runtime's write barrier.
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

namespace Scripting
{
inline constexpr int kCachedPtrOffset = 16;

// The engine object a wrapper holds; null for a null wrapper or a destroyed object.
Object* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper);
void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object);
// The instance ID of the object behind a wrapper; 0 for null or a destroyed object.
int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);
} // namespace Scripting
