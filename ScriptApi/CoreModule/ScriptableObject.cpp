/*
 * Connects script data objects with their native counterparts by two routes. CreateInstance asks
 * the engine for a finished instance of a type, whereas the constructor starts from an instance
 * that exists already and asks the engine to bind it. Both end in an internal call, and no record
 * of the instances is kept here.
 */
#include "ScriptApi/CoreModule/ScriptableObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)(osk::Object*)>
    s_CreateScriptableObject("TevraEngine.ScriptableObject::CreateScriptableObject(TevraEngine.ScriptableObject)");
InternalCall<osk::Object* (*)(osk::Object*, InternalBool)> s_CreateFromType(
    "TevraEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)");
} // namespace

OSK_DEFINE_CLASS(ScriptableObject, kCoreModuleImageName, "TevraEngine")
{
    typedef ScriptableObject S;
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_OVERLOAD(CreateInstance, S* (*)(osk::Object*), osk::Param("type", osk::TypeClass));
    // The generic form is a template in the header. It gets the type object of T and goes through
    // the overload above, then checks the result's class.
    OSK_GENERIC_METHOD(CreateInstance, S*());
    OSK_METHOD(CreateScriptableObject, "self", osk::kPrivate);
    OSK_METHOD(CreateScriptableObjectInstanceFromType, osk::Param("type", osk::TypeClass), "applyDefaultsAndReset",
               osk::kPrivate);
}

// The base part is constructed first, so the engine receives an instance whose Object constructor
// has finished.
void ScriptableObject::Ctor(ScriptableObject* self)
{
    Object::Ctor(self);
    CreateScriptableObject(self);
}

// Passing true requests the defaults and the reset; the private extern leaves that choice to its
// caller.
ScriptableObject* ScriptableObject::CreateInstance(osk::Object* type)
{
    return CreateScriptableObjectInstanceFromType(type, true);
}

void ScriptableObject::CreateScriptableObject(ScriptableObject* self)
{
    s_CreateScriptableObject.Resolve()(self);
}

ScriptableObject* ScriptableObject::CreateScriptableObjectInstanceFromType(osk::Object* type,
                                                                           bool applyDefaultsAndReset)
{
    // The cast is unchecked and keeps null as null, so a failed creation reaches the caller as a
    // null pointer.
    return static_cast<ScriptableObject*>(s_CreateFromType.Resolve()(type, ToInternalBool(applyDefaultsAndReset)));
}
} // namespace TevraEngine
