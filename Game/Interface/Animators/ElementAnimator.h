#pragma once
// Game.ElementAnimator: the base of the small animators of interface elements and their own
// transforms: a playing flag, a Finished event and three overridable operations (Play, Stop and a
// Refresh hook), all empty here.
#include "Game/Units/Common/BehaviourBase.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"

namespace Game
{
struct UiElement;

struct ElementAnimator : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Event<ElementAnimator*> Finished;
    bool playing;

    void Ctor();
    void RaiseFinished();
    bool IsPlaying();
    void SetPlaying(bool value);

    // Virtual, in this order after those of BehaviourBase.
    void Play();
    void Stop();
    void Refresh();
};

// An element counts as visible only when it is there and says so.
bool ElementShown(UiElement* element);
// index modulo count; a count of 0 leaves the index as it is.
int32_t WrapIndex(int32_t index, int32_t count);
} // namespace Game
