/*
 * Serves the script base object: destroying, cloning, finding, naming and flagging engine objects.
 * Most script arguments become native pointers through ScriptingObjectArgument, with
 * GetNativeObjectOrThrow where a live object is required and GetNativeObject where a null pointer
 * may be passed on. Clones and lookups by ID return through WrapperOf, which turns a null result
 * into a null script object.
 */
#include "Runtime/Export/Scripting/ObjectBindings.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/ScriptingDestroy.h"
#include "Runtime/Scripting/ScriptingFindObjects.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Every engine Object holds its instance ID right after its virtual-table pointer; the script
// side reads it there through the native pointer.
constexpr int32_t kInstanceIDOffset = 8;

osk::Object* WrapperOf(Object* object)
{
    return object != nullptr ? Scripting::GetOrCreateScriptingWrapper(object).Get() : nullptr;
}
} // namespace

void Object_Destroy(osk::Object* object, float delay)
{
    // The object goes by instance ID here, without the native pointer lookup that
    // Object_DestroyImmediate makes.
    Scripting::DestroyObjectFromScripting(Scripting::GetInstanceIDFromScriptingWrapper(object), delay);
}

void Object_DestroyImmediate(osk::Object* object, ScriptingBool allowDestroyingAssets)
{
    ScriptingObjectArgument<Object> target(object);
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    // The pointer may be null; judging it is left to this call, which reports through the
    // exception slot.
    Scripting::DestroyObjectImmediateFromScripting(target.GetNativeObject(), allowDestroyingAssets != 0, &exception);
    if (exception != nullptr)
        Scripting::RaiseException(exception);
}

osk::Array* Object_FindObjectsOfType(osk::Object* type)
{
    return FindAllObjectsOfType(type, kFindObjectsSceneOnly).Get();
}

void Object_DontDestroyOnLoad(osk::Object* target)
{
    // The target is resolved first, so a bad one raises even without a scene manager; a valid one
    // is then left as it is.
    Object& object = *ScriptingObjectArgument<Object>(target).GetNativeObjectOrThrow();
    if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
        scenes->DontDestroyOnLoad(object);
}

void Object_set_hideFlags(osk::Object* self, int32_t hideFlags)
{
    ScriptingObjectArgument<Object>(self).GetNativeObjectOrThrow()->SetHideFlags(static_cast<uint32_t>(hideFlags));
}

int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    // Added to the native pointer by the script side: an object at 0x2000 has its ID read at
    // 0x2008, so moving that field means changing the constant.
    return kInstanceIDOffset;
}

osk::Object* Object_Internal_CloneSingle(osk::Object* source)
{
    Object* original = ScriptingObjectArgument<Object>(source).GetNativeObjectOrThrow();
    return WrapperOf(CloneObject(original));
}

osk::Object* Object_Internal_InstantiateSingle_Injected(osk::Object* source, const void* positionAddress,
                                                        const void* rotationAddress)
{
    const Vector3f* position = static_cast<const Vector3f*>(positionAddress);
    const Quaternionf* rotation = static_cast<const Quaternionf*>(rotationAddress);
    Object* original = ScriptingObjectArgument<Object>(source).GetNativeObjectOrThrow();
    // Both values are copied out of the script's memory before cloning starts, so the clone is
    // placed by the values passed in even if that memory changes.
    const Vector3f worldPosition = *position;
    const Quaternionf worldRotation = *rotation;
    return WrapperOf(CloneObject(original, worldPosition, worldRotation));
}

osk::String* Object_ToString(osk::Object* object)
{
    // A missing native object doesn't raise here, so DescribeObject must accept null.
    const core::string text = DescribeObject(ScriptingObjectArgument<Object>(object).GetNativeObject());
    return Scripting::NewStringUtf8WithLength(text.c_str(), static_cast<int32_t>(text.size())).Get();
}

osk::String* Object_GetName(osk::Object* object)
{
    const Object& target = *ScriptingObjectArgument<Object>(object).GetNativeObjectOrThrow();
    const core::string name(target.GetName());
    return Scripting::NewStringUtf8WithLength(name.c_str(), static_cast<int32_t>(name.size())).Get();
}

void Object_SetName(osk::Object* object, osk::String* name)
{
    ScriptingObjectArgument<Object> target(object);
    ScriptingStringMarshaller text;
    text.Init(name);
    // The receiver is resolved only after the name has been marshalled, so the native pointer is
    // fetched shortly before it is used.
    Object& native = *target.GetNativeObjectOrThrow();
    const core::string value = text.GetString();
    native.SetName(value.c_str());
}

osk::Object* Object_FindObjectFromInstanceID(int32_t instanceID)
{
    return WrapperOf(Object::IDToPointer(instanceID));
}
