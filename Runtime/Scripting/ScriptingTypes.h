#pragma once
// The engine's reference to a script object. The scripting host's runtime layer gives script
// objects a 16-byte header (class pointer, monitor word); engine-class wrappers keep the native
// object they wrap in their first field, at offset 16.
struct ScriptingObject;
typedef ScriptingObject* ScriptingObjectPtr;

inline constexpr ScriptingObjectPtr SCRIPTING_NULL = nullptr;
