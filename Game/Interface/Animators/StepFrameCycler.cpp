/*
 * Advances a switch by counting updates instead of measuring time. Play and Stop only set the
 * flag, so the shown frame and the counters survive a stop and the cycle resumes where it was.
 */
#include "Game/Interface/Animators/StepFrameCycler.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void StepFrameCycler::Ctor()
{
    ElementAnimator::Ctor();
    frameTime = 0.25f;
    frameCount = 4;
    stepPerFrame = 1.0f / 30.0f;
}

void StepFrameCycler::Play()
{
    playing = true;
}

void StepFrameCycler::Stop()
{
    playing = false;
}

void StepFrameCycler::Tick()
{
    if (!playing || !ElementShown(frames))
        return;
    accumulated += stepPerFrame;
    // With the defaults seven steps make 0.233 and eight make 0.267, the first sum above 0.25.
    if (accumulated <= frameTime)
        return;
    accumulated = 0.0f;
    frames->Select(WrapIndex(frameIndex, frameCount));
    ++frameIndex;
}

void StepFrameCycler::Start()
{
    // Sets the flag directly, not through Play, and so overrides a Play or Stop called before
    // Start.
    playing = autoPlay;
}

void StepFrameCycler::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(StepFrameCycler, kGameImageName, kGameNamespace)
{
    OSK_FIELD(frames);
    OSK_FIELD(frameTime);
    OSK_FIELD(frameCount);
    OSK_FIELD(autoPlay);
    OSK_FIELD(accumulated, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(frameIndex, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(stepPerFrame);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
