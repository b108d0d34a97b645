/*
 * Moves a label's alpha up and down on each Update. Play and Stop only flip the inherited playing
 * flag, which Tick checks before it writes an alpha; Start begins the pulse when autoPlay is set.
 */
#include "Game/Interface/Animators/AlphaPulse.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void AlphaPulse::Ctor()
{
    ElementAnimator::Ctor();
    autoPlay = true;
}

void AlphaPulse::Play()
{
    playing = true;
}

void AlphaPulse::Stop()
{
    playing = false;
    if (te::Object::op_Implicit(label.Get()))
        label->SetAlpha(1.0f);
}

void AlphaPulse::Tick()
{
    if (!playing || alphaRange == nullptr || !ElementShown(label))
        return;
    // max is the length of the swing, not its upper end: min 0.2 and max 0.6 swing between 0.2 and
    // 0.8. When time times speed reaches 0.8, PingPong has turned back to 0.4 and alpha is 0.6.
    const float alpha =
        alphaRange->min + te::Mathf::PingPong(te::Time::get_realtimeSinceStartup() * speed, alphaRange->max);
    label->SetAlpha(alpha);
}

void AlphaPulse::Start()
{
    if (autoPlay)
        osk::CallVirtual<&ElementAnimator::Play>(this);
}

void AlphaPulse::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(AlphaPulse, kGameImageName, kGameNamespace)
{
    OSK_FIELD(label);
    OSK_FIELD(alphaRange);
    OSK_FIELD(speed);
    OSK_FIELD(autoPlay);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
