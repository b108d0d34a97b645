/*
 * Gives interface animations a common start, end and finished event. Neither Play nor Finish
 * touches the playing flag here, so IsPlaying stays false after construction until other code sets
 * it.
 */
#include "Game/Units/Common/UiAnimation.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void UiAnimation::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    playing = false;
}

bool UiAnimation::IsPlaying()
{
    return playing;
}

void UiAnimation::Play() {}

void UiAnimation::Finish()
{
    Finished.Raise(this);
}

OSK_DEFINE_CLASS(UiAnimation, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Finished);
    OSK_FIELD(playing, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(IsPlaying);
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Finish, osk::kVirtual);
}
} // namespace Game
