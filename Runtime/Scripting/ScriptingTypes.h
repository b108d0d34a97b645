#pragma once
// The engine's reference to a script object: an object of the scripting runtime, with its
// 16-byte header (class pointer, monitor word); engine-class wrappers keep the native object they
// wrap in their first field, at offset 16. The engine holds one through a
// ScriptingReferenceWrapper, whose stores pass the runtime's write barrier.
//
// The runtime's metadata records reach the engine as plain pointers owned by the runtime; null
// means that nothing was found.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Scripting/ScriptingReferenceWrapper.h"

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
typedef ScriptingReferenceWrapper<osk::Object> ScriptingObjectPtr;
typedef ScriptingReferenceWrapper<osk::Array> ScriptingArrayPtr;
typedef ScriptingReferenceWrapper<osk::String> ScriptingStringPtr;
typedef ScriptingReferenceWrapper<osk::Object> ScriptingExceptionPtr;
typedef osk::Class* ScriptingClassPtr;
typedef const osk::Method* ScriptingMethodPtr;
typedef osk::Field* ScriptingFieldPtr;
typedef const osk::Type* ScriptingTypePtr;
typedef osk::Image* ScriptingImagePtr;
typedef osk::Domain* ScriptingDomainPtr;
typedef osk::Thread* ScriptingThreadPtr;
typedef const osk::CustomAttributeInfo* ScriptingCustomAttrInfoPtr;

inline constexpr ScriptingObjectPtr SCRIPTING_NULL = nullptr;

// A wrapper stands wherever the collector's rules let a pointer to a script object stand: in a
// script object's fields, an array's elements, a local of an attached thread.
static_assert(sizeof(ScriptingObjectPtr) == sizeof(osk::Object*) && sizeof(ScriptingArrayPtr) == sizeof(void*) &&
                  sizeof(ScriptingStringPtr) == sizeof(void*),
              "a script reference is one pointer");
static_assert(std::is_trivially_copyable_v<ScriptingObjectPtr> && std::is_trivially_copyable_v<ScriptingArrayPtr> &&
                  std::is_trivially_copyable_v<ScriptingStringPtr> && std::is_standard_layout_v<ScriptingObjectPtr>,
              "script references are copied as plain pointers");
