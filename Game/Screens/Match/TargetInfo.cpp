/*
 * Gives out one stored number, and asks the engine for the object's layer and tag at each call, so
 * a later change to either shows up without a copy here to refresh.
 */
#include "Game/Screens/Match/TargetInfo.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
namespace te = TevraEngine;

void TargetInfo::Ctor()
{
    BehaviourBase::Ctor();
}

int32_t TargetInfo::GetLayer()
{
    return te::GameObject::get_layer(te::Component::get_gameObject(this));
}

osk::String* TargetInfo::GetTag()
{
    return te::Component::get_tag(this);
}

int32_t TargetInfo::GetValue()
{
    return value;
}

OSK_DEFINE_CLASS(TargetInfo, kGameImageName, kGameNamespace)
{
    OSK_FIELD(value);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetLayer);
    OSK_METHOD(GetTag);
    OSK_METHOD(GetValue);
}
} // namespace Game
