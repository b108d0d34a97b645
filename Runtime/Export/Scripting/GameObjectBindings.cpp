/*
 * Carries script calls on game objects into the engine: receivers are resolved to native objects,
 * strings are marshalled to UTF-8, and objects and text go back as script wrappers or new script
 * strings. The component queries fill a ScriptingGetComponentsArgs and share RunComponentQuery,
 * while the fast path writes its answer to an address supplied by the script. Failures that the
 * engine reports through an out parameter are raised here, after the engine call has returned.
 * Creating game objects and adding components is left to the functions of GameObjectExport.
 */
#include "Runtime/Export/Scripting/GameObjectBindings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ScriptingExceptionInfoConversion.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingSendMessage.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Gives null for a null object, so that callers can pass on a failed search without a test of
// their own.
osk::Object* WrapperOf(Object* object)
{
    return object != nullptr ? Scripting::GetOrCreateScriptingWrapper(object).Get() : nullptr;
}

// The query reports failure through the exception slot; when that is set, the exception is raised
// and the result is not used.
osk::Object* RunComponentQuery(const ScriptingGetComponentsArgs& args)
{
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr result = Scripting::GetComponentsImplementation(args, &exception);
    if (exception != nullptr)
        Scripting::RaiseException(exception);
    return result.Get();
}
} // namespace

void StoreComponentFastPathResult(GameObject& gameObject, osk::Object* type, void* oneFurtherThanResultValue)
{
    // The address comes from script code: never write below address zero.
    if (oneFurtherThanResultValue == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("oneFurtherThanResultValue"));
    // Whatever the query returns is stored, null included, so the script's variable doesn't keep
    // its earlier value.
    ScriptingObjectPtr found = Scripting::GetComponentFastPath(gameObject, type);
    // The address is one pointer past the variable, so the slot lies one pointer lower: with
    // 8-byte pointers, 0x1008 leads to a write at 0x1000.
    ScriptingObjectPtr* slot =
        reinterpret_cast<ScriptingObjectPtr*>(static_cast<char*>(oneFurtherThanResultValue) - sizeof(void*));
    *slot = found.Get();
}

osk::Object* GameObject_GetComponent(osk::Object* self, osk::Object* type)
{
    ScriptingGetComponentsArgs args;
    args.gameObject = ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow();
    args.systemTypeInstance = type;
    args.firstOnly = true;
    args.includeInactive = true;
    args.useSearchTypeAsArrayReturnType = true;
    return RunComponentQuery(args);
}

void GameObject_GetComponentFastPath(osk::Object* self, osk::Object* type, void* oneFurtherThanResultValue)
{
    GameObject& gameObject = *ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow();
    StoreComponentFastPathResult(gameObject, type, oneFurtherThanResultValue);
}

osk::Object* GameObject_GetComponentInChildren(osk::Object* self, osk::Object* type, ScriptingBool includeInactive)
{
    ScriptingGetComponentsArgs args;
    args.gameObject = ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow();
    args.systemTypeInstance = type;
    args.recursive = true;
    args.firstOnly = true;
    args.includeInactive = includeInactive != 0;
    args.useSearchTypeAsArrayReturnType = true;
    return RunComponentQuery(args);
}

osk::Array* GameObject_GetComponentsInternal(osk::Object* self, osk::Object* type,
                                             ScriptingBool useSearchTypeAsArrayReturnType, ScriptingBool recursive,
                                             ScriptingBool includeInactive, ScriptingBool reverse,
                                             osk::Object* resultList)
{
    ScriptingGetComponentsArgs args;
    args.gameObject = ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow();
    args.systemTypeInstance = type;
    args.resultList = resultList;
    args.recursive = recursive != 0;
    args.includeInactive = includeInactive != 0;
    args.direction = reverse != 0 ? 1 : 0;
    args.useSearchTypeAsArrayReturnType = useSearchTypeAsArrayReturnType != 0;
    // The cast checks nothing: it relies on the query returning an array or null when firstOnly
    // isn't set.
    return static_cast<osk::Array*>(RunComponentQuery(args));
}

osk::Object* GameObject_Internal_AddComponentWithType(osk::Object* self, osk::Object* componentType)
{
    GameObject& gameObject = *ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow();
    return AddComponentFromScripting(gameObject, componentType).Get();
}

osk::Object* GameObject_get_transform(osk::Object* self)
{
    GameObject& gameObject = *ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow();
    // Index 0 is the transform, as in Component_get_transform, but a game object without
    // components gives null here where that call raises.
    return gameObject.GetComponentCount() > 0 ? WrapperOf(gameObject.GetComponentAtIndex(0)) : nullptr;
}

int32_t GameObject_get_layer(osk::Object* self)
{
    return static_cast<int32_t>(ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow()->GetLayer());
}

void GameObject_set_layer(osk::Object* self, int32_t layer)
{
    ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow()->SetLayer(static_cast<uint32_t>(layer));
}

void GameObject_SetActive(osk::Object* self, ScriptingBool value)
{
    ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow()->SetActive(value != 0);
}

ScriptingBool GameObject_get_activeSelf(osk::Object* self)
{
    return ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow()->IsSelfActive() ? 1 : 0;
}

osk::String* GameObject_get_tag(osk::Object* self)
{
    GameObject& gameObject = *ScriptingObjectArgument<GameObject>(self).GetNativeObjectOrThrow();
    TagManager* tags = GetTagManager();
    // A missing tag manager yields an empty name as well, so both that case and a number without a
    // name end in the exception below.
    const core::string name = tags != nullptr ? tags->TagNumberToName(gameObject.GetTag()) : core::string();
    if (name.empty())
        Scripting::RaiseException(Scripting::CreateTevraException("GameObject has undefined tag!"));
    return Scripting::NewStringUtf8WithLength(name.c_str(), static_cast<int32_t>(name.size())).Get();
}

void GameObject_set_tag(osk::Object* self, osk::String* tag)
{
    ScriptingObjectArgument<GameObject> instance(self);
    ScriptingStringMarshaller name;
    name.Init(tag);
    GameObject& gameObject = *instance.GetNativeObjectOrThrow();
    const int32_t number = TagFromName(name.GetUtf8(), &gameObject);
    // -1 means that the name gave no tag number; the game object then keeps the tag it had.
    if (number != -1)
        gameObject.SetTag(static_cast<uint32_t>(number));
}

osk::Object* GameObject_FindGameObjectWithTag(osk::String* tag)
{
    ScriptingStringMarshaller name;
    name.Init(tag);
    ScriptingExceptionInfo info;
    // This form of the lookup reports through info, and a set className is the sign that an
    // exception must be raised.
    const int32_t number = TagFromName(name.GetUtf8(), &info);
    if (info.className != nullptr)
        Scripting::RaiseException(Scripting::CreateExceptionFromInfo(info));
    // Numbers of 0 and below are answered with null and no search, so the cast to unsigned only
    // sees positive values.
    if (number <= 0)
        return nullptr;
    return WrapperOf(FindGameObjectWithTag(static_cast<uint32_t>(number)));
}

void GameObject_SendMessage(osk::Object* self, osk::String* methodName, osk::Object* value, int32_t)
{
    ScriptingObjectArgument<GameObject> instance(self);
    ScriptingStringMarshaller name;
    name.Init(methodName);
    GameObject& gameObject = *instance.GetNativeObjectOrThrow();
    const core::string method = name.GetString();
    Scripting::SendScriptingMessage(gameObject, method.c_str(), value);
}

void GameObject_Internal_CreateGameObject(osk::Object* self, osk::String* name)
{
    ScriptingStringMarshaller text;
    text.Init(name);
    // Null must survive the marshalling, as CreateGameObjectFromScripting picks "New Game Object"
    // for it.
    GameObject* gameObject = CreateGameObjectFromScripting(text.GetUtf8OrNull());
    // The script object already exists, since self is the instance being constructed; it is bound
    // to the native object instead of having a wrapper made.
    if (gameObject != nullptr)
        Scripting::ConnectScriptingWrapperToObject(self, gameObject);
}

osk::Object* GameObject_Find(osk::String* name)
{
    ScriptingStringMarshaller path;
    path.Init(name);
    Transform* found = Transform::FindGameObjectByPath(path.GetUtf8());
    return found != nullptr ? WrapperOf(found->GetGameObjectPtr()) : nullptr;
}
