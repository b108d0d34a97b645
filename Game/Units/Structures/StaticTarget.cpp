/*
 * Answers the target interface for a plain scene object. Layer and tag are read from the game
 * object on each call, so a change there shows at once; only the sub kind is stored here, and
 * construction presets it.
 */
#include "Game/Units/Structures/StaticTarget.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ITarget.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
void StaticTarget::Ctor()
{
    BehaviourBase::Ctor();
    subKind = -1;
}

int32_t StaticTarget::GetLayer()
{
    return TevraEngine::GameObject::get_layer(TevraEngine::Component::get_gameObject(this));
}

osk::String* StaticTarget::GetTag()
{
    return TevraEngine::Component::get_tag(this);
}

int32_t StaticTarget::GetSubKind()
{
    return subKind;
}

OSK_DEFINE_CLASS(StaticTarget, kGameImageName, kGameNamespace)
{
    d.Implements<ITarget>();
    OSK_FIELD(subKind);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetLayer);
    OSK_METHOD(GetTag);
    OSK_METHOD(GetSubKind);
}
} // namespace Game
