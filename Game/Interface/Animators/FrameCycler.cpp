/*
 * Advances a switch one child at a time while playing. Start counts the children before it may
 * call Play, Update runs Tick, and Tick gathers game time in phase until a change is due.
 */
#include "Game/Interface/Animators/FrameCycler.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void FrameCycler::Ctor()
{
    ElementAnimator::Ctor();
}

void FrameCycler::CountFrames()
{
    // Taken once, in Start: children added later are not cycled through until CountFrames runs
    // again.
    frameCount = te::Object::op_Implicit(frames.Get()) && frames->children != nullptr ? frames->children->size : 0;
}

void FrameCycler::Play()
{
    playing = true;
    frameIndex = 0;
}

void FrameCycler::Stop()
{
    playing = false;
    if (te::Object::op_Implicit(frames.Get()))
        frames->Select(0);
}

void FrameCycler::Tick()
{
    if (!playing || !ElementShown(frames))
        return;
    phase += te::Time::get_deltaTime() * framesPerSecond;
    if (phase <= 1.0f)
        return;
    // The excess over 1 is dropped: at 10 frames per second and 0.04 s per update, phase runs 0.4,
    // 0.8, 1.2, so the selection changes every third update.
    phase = 0.0f;
    frames->Select(WrapIndex(frameIndex, frameCount));
    ++frameIndex;
}

void FrameCycler::Start()
{
    CountFrames();
    if (autoPlay)
        osk::CallVirtual<&ElementAnimator::Play>(this);
}

void FrameCycler::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(FrameCycler, kGameImageName, kGameNamespace)
{
    OSK_FIELD(frames);
    OSK_FIELD(framesPerSecond);
    OSK_FIELD(autoPlay);
    OSK_FIELD(frameIndex, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(frameCount, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(phase, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(CountFrames);
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
