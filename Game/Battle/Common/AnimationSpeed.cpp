/*
 * Sets the playback speed of one named animation state on the component's own game object, once at
 * Start and again whenever Apply is called.
 */
#include "Game/Battle/Common/AnimationSpeed.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void AnimationSpeed::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    stateName = osk::NewString(kDefaultStateName);
    playSpeed = 1.0f;
}

// Later changes to the name or speed have no effect until this runs again. A state set earlier
// under another name keeps the speed it was given.
void AnimationSpeed::Apply()
{
    // An object without the animation or the state keeps its speeds.
    te::Animation* animation = te::Component::GetComponent<te::Animation>(this);
    if (!te::Object::op_Implicit(animation))
        return;
    te::AnimationState* state = te::Animation::GetState(animation, stateName);
    if (state != nullptr)
        te::AnimationState::set_speed(state, playSpeed);
}

void AnimationSpeed::Start()
{
    Apply();
}

OSK_DEFINE_CLASS(AnimationSpeed, kGameImageName, kGameNamespace)
{
    OSK_FIELD(stateName);
    OSK_FIELD(playSpeed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Apply);
    OSK_MESSAGE(Start);
}
} // namespace Game
