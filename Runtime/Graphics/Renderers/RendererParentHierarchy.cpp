/*
 * Clears the sorting groups of renderers whose game object gets a new parent. Registration obtains
 * a system index from the hierarchy change dispatch, and the interest functions use that index to
 * switch single transforms on or off. The dispatch then calls back with the changed transforms, so
 * registration has to come before any interest is set.
 */
#include "Runtime/Graphics/Renderers/RendererParentHierarchy.h"
#include "Runtime/2D/Sorting/SortingGroupManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// Negative while the system is not registered; AccessOf then refuses, so the interest calls do
// nothing.
int32_t s_ParentHierarchySystem = -1;

// A new parent takes the renderers of the moved game objects out of their sorting groups.
void OnRendererParentHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        // The walk does not stop at the first match, since a game object may carry several
        // renderers.
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Component* component = gameObject->GetComponentAtIndex(c);
            if (component == nullptr || !component->Is<Renderer>())
                continue;
            SortingGroupManager::ClearSortingGroup(*static_cast<Renderer*>(component));
        }
    }
}

// Fills access and returns true only if the system is registered, the dispatch exists and the
// transform belongs to a hierarchy. On false, access must not be used.
bool AccessOf(const GameObject& gameObject, TransformAccess& access)
{
    if (s_ParentHierarchySystem < 0 || !HasTransformHierarchyChangeDispatch())
        return false;
    const Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
        return false;
    access = transform->GetTransformAccessNoFence();
    return access.hierarchy != nullptr;
}
} // namespace

void RegisterRendererParentHierarchySystem()
{
    // A second call while registered keeps the existing index.
    if (HasTransformHierarchyChangeDispatch() && s_ParentHierarchySystem < 0)
        s_ParentHierarchySystem = GetTransformHierarchyChangeDispatch().RegisterSystem(
            "Renderer::kSystemParentHierarchy", kHierarchyChangeParent, &OnRendererParentHierarchyChanged);
}

void UnregisterRendererParentHierarchySystem()
{
    if (HasTransformHierarchyChangeDispatch())
        GetTransformHierarchyChangeDispatch().UnregisterSystem(s_ParentHierarchySystem);
    // Reset even when the dispatch is already gone, so that the old index is not used with a later
    // one.
    s_ParentHierarchySystem = -1;
}

void SetRendererParentHierarchyInterest(GameObject* gameObject, bool interested)
{
    TransformAccess access;
    if (gameObject == nullptr || !AccessOf(*gameObject, access))
        return;
    GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, s_ParentHierarchySystem,
                                                              interested);
}

bool GetRendererParentHierarchyInterest(const GameObject& gameObject)
{
    TransformAccess access;
    if (!AccessOf(gameObject, access))
        return false;
    return GetTransformHierarchyChangeDispatch().GetSystemInterested(*access.hierarchy, access.index,
                                                                     s_ParentHierarchySystem);
}
