/*
 * Holds what the animators share: the playing flag, the Finished event and overridable Play, Stop
 * and Refresh. The base never changes the flag by itself; derived classes such as Blinker set it
 * and test it in their Tick.
 */
#include "Game/Interface/Animators/ElementAnimator.h"
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void ElementAnimator::Ctor()
{
    BehaviourBase::Ctor();
}

void ElementAnimator::RaiseFinished()
{
    Finished.Raise(this);
}

bool ElementAnimator::IsPlaying()
{
    return playing;
}

void ElementAnimator::SetPlaying(bool value)
{
    // Writes the flag only; Play and Stop, with their resets, are not run.
    playing = value;
}

void ElementAnimator::Play() {}

void ElementAnimator::Stop() {}

void ElementAnimator::Refresh() {}

bool ElementShown(UiElement* element)
{
    // The existence test must come first, since the virtual call needs a live element.
    return TevraEngine::Object::op_Implicit(element) && osk::CallVirtual<&UiElement::IsVisible>(element);
}

int32_t WrapIndex(int32_t index, int32_t count)
{
    // Index 7 of 3 gives 1. A count of 0 returns the index unchanged, which avoids a division by
    // zero.
    return count != 0 ? index % count : index;
}

OSK_DEFINE_CLASS(ElementAnimator, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Finished);
    OSK_FIELD(playing, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(RaiseFinished);
    OSK_METHOD(IsPlaying);
    OSK_METHOD(SetPlaying, "value");
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(Refresh, osk::kVirtual);
}
} // namespace Game
