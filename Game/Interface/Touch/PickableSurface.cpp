/*
 * Answers the picker's questions for a plain scene object. Just the priority is stored; transform,
 * layer and tag are read from the engine on each call, so later changes to them count at once.
 */
#include "Game/Interface/Touch/PickableSurface.h"
#include "Game/Interface/Touch/IPickable.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
namespace te = TevraEngine;

void PickableSurface::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    // The highest priority wins, so -1 loses to 0 and above.
    priority = -1;
}

int32_t PickableSurface::GetPickPriority()
{
    return priority;
}

te::Transform* PickableSurface::GetPickTransform()
{
    return te::Component::get_transform(this);
}

int32_t PickableSurface::GetPickLayer()
{
    return te::GameObject::get_layer(te::Component::get_gameObject(this));
}

osk::String* PickableSurface::GetPickTag()
{
    return te::Component::get_tag(this);
}

OSK_DEFINE_CLASS(PickableSurface, kGameImageName, kGameNamespace)
{
    // The struct does not derive from IPickable; this line ties the methods below to the
    // interface.
    d.Implements<IPickable>();
    OSK_FIELD(priority);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetPickPriority);
    OSK_METHOD(GetPickTransform);
    OSK_METHOD(GetPickLayer);
    OSK_METHOD(GetPickTag);
}
} // namespace Game
