#pragma once
// The contexts that the fields of nested structs, nested classes and array elements are
// transferred in: a struct is addressed in place inside its container; a class's fields belong
// to the object the field (or element) holds, which is created, its constructor run, and stored
// when the field holds null.
#include <cstdint>
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"

// A context for other fields of the same transfer (visitor and registry), with no object yet.
SerializationCommandContext MakeChildContext(const SerializationCommandContext& outer);
// The context of a nested field's own fields; false when the outer context has no object or a
// missing object could not be made.
bool ResolveNestedObject(const SerializationCommand& command, const SerializationCommandContext& outer,
                         SerializationCommandContext& child);
// The context of element index of the holder's array.
SerializationCommandContext MakeArrayElementContext(const SerializationCommandContext& outer,
                                                    ScriptingClassPtr elementClass, int32_t index);
