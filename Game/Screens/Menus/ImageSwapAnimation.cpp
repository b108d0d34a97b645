/*
 * Drives a flip frame by frame: Play starts the clock and the attached tween, Update turns elapsed
 * real time into a scale and swaps the texture once, and Finish ends the run. The texture and bar
 * values must be set before Play for the tween to get them.
 */
#include "Game/Screens/Menus/ImageSwapAnimation.h"
#include "Game/Screens/Menus/RealTimeRun.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

void ImageSwapAnimation::Ctor()
{
    UiAnimation::Ctor();
    duration = kDefaultDuration;
    scaleRange = FloatRange::New(0.0f, 1.0f);
    barFrom = 0.0f;
    barTo = 0.0f;
    lastTime = 0.0f;
    remainingTime = 0.0f;
}

void ImageSwapAnimation::Play()
{
    StartRealTimeRun(lastTime, remainingTime, duration);
    playing = true;
    if (IsPresent(attachedTween))
    {
        // The bar values are handed over at each start, before the tween's own Play, so later
        // changes to them do not reach a running tween.
        attachedTween->from = barFrom;
        attachedTween->to = barTo;
        osk::CallVirtual<&UiAnimation::Play>(attachedTween.Get());
    }
}

void ImageSwapAnimation::Finish()
{
    playing = false;
    UiAnimation::Finish();
}

void ImageSwapAnimation::Update()
{
    const RealTimeStep step = StepPlayingRun(playing, lastTime, remainingTime, duration);
    if (!step.draws)
        return;
    // The picture is smallest at t = 0.5, which hides the change. A slow frame that jumps from 0.4
    // to 1 still passes this test, so the texture is not missed.
    if (step.t > 0.5f && pendingTexture != nullptr)
    {
        if (IsPresent(image))
            image->SetTexture(pendingTexture);
        // Cleared even when the image is gone, so the swap happens once per flip.
        pendingTexture = nullptr;
    }
    if (IsPresent(image) && scaleRange != nullptr)
    {
        // With the range 0 to 1, t = 0.25 gives 0.5, t = 0.5 gives 0 and t = 1 gives 1 again.
        const float s = scaleRange->Lerp(1.0f - te::Mathf::PingPong(2.0f * step.t, 1.0f));
        te::Transform::set_localScale(image->GetTransform(), te::Vector3{s, s, s});
    }
    if (step.ended)
        osk::CallVirtual<&UiAnimation::Finish>(this);
}

OSK_DEFINE_CLASS(ImageSwapAnimation, kGameImageName, kGameNamespace)
{
    OSK_FIELD(image);
    OSK_FIELD(scaleRange);
    OSK_FIELD(duration);
    OSK_FIELD(pendingTexture, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(barFrom, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(barTo, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(attachedTween);
    OSK_FIELD(lastTime, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(remainingTime, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Finish, osk::kVirtual);
    OSK_MESSAGE(Update);
}
} // namespace Game
