/*
 * Switches one part's model between hidden and shown, and between its normal and locked look.
 * SetShown acts on the whole game object and SetLocked only on renderers, so a lock set while the
 * model is hidden still holds when it is shown.
 */
#include "Game/Screens/Build/PartPreviewModel.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/RendererGroup.h"
#include "ScriptApi/CoreModule/GameObject.h"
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

void PartPreviewModel::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void PartPreviewModel::SetShown(bool shown)
{
    te::GameObject::SetActive(te::Component::get_gameObject(this), shown);
}

void PartPreviewModel::SetLocked(bool locked)
{
    // The two looks get opposite states, so they never show together; a model without a
    // lockedRenderer simply disappears while locked.
    EnableRenderers(normalRenderers, !locked);
    if (te::Object::op_Implicit(lockedRenderer.Get()))
        te::Renderer::set_enabled(lockedRenderer, locked);
}

OSK_DEFINE_CLASS(PartPreviewModel, kGameImageName, kGameNamespace)
{
    OSK_FIELD(normalRenderers, osk::TypeIs(&RendererArrayClass));
    OSK_FIELD(lockedRenderer);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetShown, "shown");
    OSK_METHOD(SetLocked, "locked");
}
} // namespace Game
