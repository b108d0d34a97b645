/*
 * Switches the renderers of an array on or off, for any caller's array or for the one a
 * RendererGroup holds.
 */
#include "Game/Units/Common/RendererGroup.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* RendererArrayClass()
{
    return osk::GetArrayClass(te::Renderer::GetClass(), 1);
}
} // namespace

void EnableRenderers(osk::Array* renderers, bool enabled)
{
    // The null test is part of the loop condition, so a null array runs no iteration.
    for (uintptr_t i = 0; renderers != nullptr && i < renderers->length; ++i)
    {
        te::Renderer* renderer = osk::ArrayElements<te::Renderer*>(renderers)[i];
        // An empty slot is passed over and the renderers after it are still switched.
        if (te::Object::op_Inequality(renderer, nullptr))
            te::Renderer::set_enabled(renderer, enabled);
    }
}

void RendererGroup::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    // Starts as an empty array, so a new group has nothing to switch.
    renderers = osk::NewArray(te::Renderer::GetClass(), 0);
}

void RendererGroup::SetEnabled(bool enabled)
{
    EnableRenderers(renderers, enabled);
}

OSK_DEFINE_CLASS(RendererGroup, kGameImageName, kGameNamespace)
{
    OSK_FIELD(renderers, osk::TypeIs(&RendererArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetEnabled, "enabled");
}
} // namespace Game
