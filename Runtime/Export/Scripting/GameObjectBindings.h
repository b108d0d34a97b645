#pragma once
// Internal-call bodies of TevraEngine.GameObject: component queries and creation, transform,
// layer, activity, tag, searches by name and tag, messages and construction.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct Array;
struct String;
} // namespace osk

osk::Object* GameObject_GetComponent(osk::Object* self, osk::Object* type);
void GameObject_GetComponentFastPath(osk::Object* self, osk::Object* type, void* oneFurtherThanResultValue);
osk::Object* GameObject_GetComponentInChildren(osk::Object* self, osk::Object* type, ScriptingBool includeInactive);
osk::Array* GameObject_GetComponentsInternal(osk::Object* self, osk::Object* type,
                                             ScriptingBool useSearchTypeAsArrayReturnType, ScriptingBool recursive,
                                             ScriptingBool includeInactive, ScriptingBool reverse,
                                             osk::Object* resultList);
osk::Object* GameObject_Internal_AddComponentWithType(osk::Object* self, osk::Object* componentType);
osk::Object* GameObject_get_transform(osk::Object* self);
int32_t GameObject_get_layer(osk::Object* self);
void GameObject_set_layer(osk::Object* self, int32_t layer);
void GameObject_SetActive(osk::Object* self, ScriptingBool value);
ScriptingBool GameObject_get_activeSelf(osk::Object* self);
osk::String* GameObject_get_tag(osk::Object* self);
void GameObject_set_tag(osk::Object* self, osk::String* tag);
osk::Object* GameObject_FindGameObjectWithTag(osk::String* tag);
void GameObject_SendMessage(osk::Object* self, osk::String* methodName, osk::Object* value, int32_t options);
void GameObject_Internal_CreateGameObject(osk::Object* self, osk::String* name);
osk::Object* GameObject_Find(osk::String* name);

// Stores a found script object into the pointer-sized variable that ends at the given address
// (the fast-path result convention shared with Component.GetComponentFastPath).
class GameObject;
void StoreComponentFastPathResult(GameObject& gameObject, osk::Object* type, void* oneFurtherThanResultValue);
