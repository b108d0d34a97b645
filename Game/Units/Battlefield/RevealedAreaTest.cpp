/*
 * Answers whether a point lies in a revealed area and switches groups of behaviours on or off. The
 * caller owns the cache field: CachedAreaSet refills it by a scene search when its object is gone,
 * and InsideRevealedArea builds on that. The remaining functions collect renderer objects and
 * describe array types and a menu attribute to the script runtime.
 */
#include "Game/Units/Battlefield/RevealedAreaTest.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
AreaSet* CachedAreaSet(osk::Ref<AreaSet>& cache)
{
    // With no area set in the scene the cache stays empty, so the search runs again at each call.
    if (!TevraEngine::Object::op_Implicit(cache.Get()))
        cache = AreaSet::Find();
    return TevraEngine::Object::op_Implicit(cache.Get()) ? cache.Get() : nullptr;
}

bool InsideRevealedArea(osk::Ref<AreaSet>& cache, TevraEngine::Vector3 point)
{
    AreaSet* set = CachedAreaSet(cache);
    return set != nullptr && set->IsInsideAny(point);
}

void SetBehavioursEnabled(osk::Array* behaviours, bool enabled)
{
    if (behaviours == nullptr)
        return;
    for (uint64_t i = 0; i < behaviours->length; ++i)
    {
        TevraEngine::Behaviour* behaviour = osk::ArrayElements<TevraEngine::Behaviour*>(behaviours)[i];
        if (TevraEngine::Object::op_Implicit(behaviour))
            TevraEngine::Behaviour::set_enabled(behaviour, enabled);
    }
}

osk::Array* RendererObjectsInChildren(TevraEngine::Component* component)
{
    osk::Array* renderers = TevraEngine::Component::GetComponentsInChildren<TevraEngine::Renderer>(component, false);
    // A missing result counts as zero, so the caller gets an empty array and not null.
    const uint64_t count = renderers != nullptr ? renderers->length : 0;
    osk::Array* objects = osk::NewArray(TevraEngine::GameObject::GetClass(), count);
    // One entry per renderer, so an object with two renderers appears twice.
    for (uint64_t i = 0; i < count; ++i)
        osk::SetArrayElement(
            objects, static_cast<int64_t>(i),
            TevraEngine::Component::get_gameObject(osk::ArrayElements<TevraEngine::Renderer*>(renderers)[i]));
    return objects;
}

osk::Class* ContextMenuType()
{
    return TevraEngine::ContextMenu::GetClass();
}

void AddAllRenderersMenu(osk::Object* attribute)
{
    // The attribute object already exists; only its constructor runs here.
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute), osk::NewString("Add all renderers"));
}

osk::Class* GameObjectArrayType()
{
    return osk::GetArrayClass(TevraEngine::GameObject::GetClass(), 1);
}

osk::Class* BehaviourArrayType()
{
    return osk::GetArrayClass(TevraEngine::Behaviour::GetClass(), 1);
}
} // namespace Game
