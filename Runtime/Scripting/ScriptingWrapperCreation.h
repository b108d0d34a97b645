#pragma once
// Finding, creating and binding the script object that stands for an engine object (its
// wrapper). An engine object gets at most one wrapper: binding happens under the object-table
// lock, and the object then holds its wrapper through a strong handle until it is destroyed,
// which zeroes the wrapper's native pointer ("m_CachedPtr").
//
//   ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(transform);
//
// Call on attached threads only (ScriptingThreadAttachScope for threads other than the main one).
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class ScriptingGCHandle;
struct TypeRecord;

namespace Scripting
{
// Null for 0; otherwise the object of the ID (loaded if need be) and its wrapper.
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID);
// The object's wrapper, created and bound on first demand. Null for a null object, for an object
// that supplies its own script object (a scripted behaviour) but has none yet, and for an engine
// type without a script class of its own or of a base below Object.
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object);
// The script class of the engine type or of its nearest base that has one, stopping before the
// root Object type; null without a scripting manager.
ScriptingClassPtr FindScriptingClassForNativeType(const TypeRecord* type);
// A new object of the class (constructor not run) bound to the engine object; the result is the
// wrapper that is bound afterwards (another thread's, when it bound first).
ScriptingObjectPtr NewObjectBoundToNative(ScriptingClassPtr klass, Object* object);
// As NewObjectBoundToNative, then runs the class's parameterless constructor on the new object;
// a script exception it raises is handed back through *exception.
ScriptingObjectPtr NewObjectBoundToNativeAndConstruct(ScriptingClassPtr klass, Object* object,
                                                      ScriptingExceptionPtr* exception);
// Binds the wrapper to the object unless the object already has one: the bound wrapper.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
// For native records with a script counterpart that are not engine objects (an animation
// state): the handle's object while alive; otherwise a new object of the class, held by a
// strong handle, whose "m_CachedPtr" is the record's address.
ScriptingObjectPtr GetOrCreateTrackedReference(ScriptingGCHandle& handle, ScriptingClassPtr klass, void* record);
} // namespace Scripting
