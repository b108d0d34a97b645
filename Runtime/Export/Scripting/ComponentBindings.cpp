/*
 * Answers script questions on a component by resolving the native Component and going through its
 * game object. Transform and game object come back as script wrappers, reused when they exist. The
 * fast query shares StoreComponentFastPathResult with the GameObject bindings, so both follow the
 * same result convention.
 */
#include "Runtime/Export/Scripting/ComponentBindings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/GameObjectBindings.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"

osk::Object* Component_get_transform(osk::Object* self)
{
    Component& component = *ScriptingObjectArgument<Component>(self).GetNativeObjectOrThrow();
    GameObject* gameObject = component.GetGameObjectPtr();
    // The transform is taken to be the component at index 0, so an empty component list counts as
    // unattached and is raised before that index is read.
    if (gameObject == nullptr || gameObject->GetComponentCount() == 0)
        Scripting::RaiseException(Scripting::CreateTevraException("The component is not attached to any game object!"));
    return Scripting::GetOrCreateScriptingWrapper(gameObject->GetComponentAtIndex(0)).Get();
}

osk::Object* Component_get_gameObject(osk::Object* self)
{
    Component& component = *ScriptingObjectArgument<Component>(self).GetNativeObjectOrThrow();
    return Scripting::GetOrCreateScriptingWrapper(component.GetGameObjectPtr()).Get();
}

void Component_GetComponentFastPath(osk::Object* self, osk::Object* type, void* oneFurtherThanResultValue)
{
    Component& component = *ScriptingObjectArgument<Component>(self).GetNativeObjectOrThrow();
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        Scripting::RaiseNullReferenceException();
    StoreComponentFastPathResult(*gameObject, type, oneFurtherThanResultValue);
}
