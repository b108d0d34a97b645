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
void DisableBehaviours(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && component->Is<Behaviour>())
            static_cast<Behaviour*>(component)->SetEnabled(false);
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
            GameObject& gameObject = *static_cast<GameObject*>(object);
            DisableBehaviours(gameObject);
            // Disabling may run script code that changes the children: walk them by instance ID.
            if (Transform* transform = gameObject.QueryTransform())
            {
                dynamic_array<int32_t> children(MemLabelId{kMemTempAllocId});
                for (int i = 0; i < transform->GetChildCount(); ++i)
                {
                    GameObject* child = transform->GetChild(i)->GetGameObjectPtr();
                    if (child != nullptr)
                        children.push_back(child->GetInstanceID());
                }
                for (int32_t childID : children)
                {
                    if (Object* child = Object::IDToPointer(childID))
                        DisableBehaviours(*static_cast<GameObject*>(child));
                }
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
