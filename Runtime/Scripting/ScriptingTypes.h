#pragma once
// The engine's reference to a script object: an object of the scripting runtime, with its
// 16-byte header (class pointer, monitor word); engine-class wrappers keep the native object they
// wrap in their first field, at offset 16.
//
// The runtime's metadata records reach the engine as plain pointers owned by the runtime; null
// means that nothing was found.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
struct Method;
struct Field;
struct Type;
struct Image;
struct Domain;
struct Thread;
struct CustomAttributeInfo;
} // namespace osk

typedef osk::Object ScriptingObject;
typedef ScriptingObject* ScriptingObjectPtr;
typedef osk::Array* ScriptingArrayPtr;
typedef osk::String* ScriptingStringPtr;
typedef osk::Object* ScriptingExceptionPtr;
typedef osk::Class* ScriptingClassPtr;
typedef const osk::Method* ScriptingMethodPtr;
typedef osk::Field* ScriptingFieldPtr;
typedef const osk::Type* ScriptingTypePtr;
typedef osk::Image* ScriptingImagePtr;
typedef osk::Domain* ScriptingDomainPtr;
typedef osk::Thread* ScriptingThreadPtr;
typedef const osk::CustomAttributeInfo* ScriptingCustomAttrInfoPtr;

inline constexpr ScriptingObjectPtr SCRIPTING_NULL = nullptr;
