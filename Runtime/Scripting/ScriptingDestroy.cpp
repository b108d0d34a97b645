#include "Runtime/Scripting/ScriptingDestroy.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Disabling runs script code (OnDisable) that may remove components or destroy the game object itself,
// so the behaviours are gathered by instance ID first and each is looked up again before it is disabled.
void DisableBehaviours(int32_t gameObjectID)
{
    Object* object = Object::IDToPointer(gameObjectID);
    if (object == nullptr || !object->Is<GameObject>())
        return;
    GameObject& gameObject = *static_cast<GameObject*>(object);
    dynamic_array<int32_t> behaviours(MemLabelId{kMemTempAllocId});
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && component->Is<Behaviour>())
            behaviours.push_back(component->GetInstanceID());
    }
    for (int32_t behaviourID : behaviours)
    {
        Object* behaviour = Object::IDToPointer(behaviourID);
        if (behaviour != nullptr && behaviour->Is<Behaviour>())
            static_cast<Behaviour*>(behaviour)->SetEnabled(false);
    }
}
} // namespace

namespace Scripting
{
void DestroyObjectFromScripting(int32_t instanceID, float delay)
{
    if (!IsSimulationActive())
    {
        TEVRA_LOG_ERROR("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nDestroying an "
                        "object in edit mode destroys it permanently.");
        return;
    }
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;

    if (delay <= 0.0f)
    {
        if (object->Is<Behaviour>())
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->Is<GameObject>())
        {
            DisableBehaviours(instanceID);
            // Disabling may have destroyed the game object or changed its children: look it up again and
            // walk the children by instance ID.
            Object* stillAlive = Object::IDToPointer(instanceID);
            Transform* transform = stillAlive != nullptr && stillAlive->Is<GameObject>()
                                       ? static_cast<GameObject*>(stillAlive)->QueryTransform()
                                       : nullptr;
            if (transform != nullptr)
            {
                dynamic_array<int32_t> children(MemLabelId{kMemTempAllocId});
                for (int i = 0; i < transform->GetChildCount(); ++i)
                {
                    GameObject* child = transform->GetChild(i)->GetGameObjectPtr();
                    if (child != nullptr)
                        children.push_back(child->GetInstanceID());
                }
                for (int32_t childID : children)
                    DisableBehaviours(childID);
            }
        }
        // Script code run by the disabling may have destroyed it already.
        object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return;
    }

    if (IsDestroyAllowedNow(object))
        DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateFromScripting(Object* object, bool, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = SCRIPTING_NULL;
    if (object != nullptr && IsDestroyAllowedNow(object))
        DestroyObjectChecked(object);
}
} // namespace Scripting
