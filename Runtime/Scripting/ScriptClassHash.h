#pragma once
// The 64-bit hash that names a live script class in the type-tree cache and in stored files:
// CityHash64 of its assembly name, then of its namespace and of its name, each seeded with the
// hash so far (GetScriptClassHash of Runtime/Serialize/TypeTreeCache.h). Computed once per class
// and found again by the class's address.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

// 0 for a null class.
uint64_t GetScriptClassHash(ScriptingClassPtr klass);
