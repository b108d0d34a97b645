/*
 * Shows the outcome of a match on a rated or an unrated layout and plays its animations one after
 * another. The first entry of queue is the one playing; its Finished event removes it and starts
 * the next. Opening the page pauses the game and hiding it lifts the pause. Labels, images and
 * animations may be absent, in which case the calls that use them skip them.
 */
#include "Game/Screens/Results/MatchResultScreen.h"
#include <string>
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* AnimationListClass()
{
    return osk::GetListClass(UiAnimation::GetClass());
}

void ShowText(UiLabel* label, osk::String* text)
{
    if (IsPresent(label))
        label->SetText(text);
}

void ShowNumber(UiLabel* label, int32_t value)
{
    ShowText(label, osk::NewString(std::to_string(value)));
}

void Colour(UiLabel* label, te::Color colour)
{
    if (IsPresent(label))
        label->SetColour(colour.r, colour.g, colour.b, colour.a);
}

void ShowTexture(UiImage* image, te::Texture* texture)
{
    if (IsPresent(image))
        image->SetTexture(texture);
}
} // namespace

void MatchResultScreen::Ctor()
{
    UiScreen::Ctor();
    gainFormat = osk::NewString(kDefaultGainFormat);
    // Created here because the field is not serialized; Enqueue and OnAnimationFinished use it
    // without a null test.
    queue = osk::NewList(AnimationListClass());
}

MatchResultScreen* MatchResultScreen::Find()
{
    return te::Object::FindObjectOfType<MatchResultScreen>();
}

void MatchResultScreen::Start()
{
    Setup();
}

void MatchResultScreen::Setup()
{
    if (IsPresent(continueButton))
        continueButton->Clicked.Subscribe<&MatchResultScreen::OnContinueClicked>(this);
}

void MatchResultScreen::OnContinueClicked(UiButton*)
{
    Continue.Raise(this);
}

void MatchResultScreen::SetTimeText(osk::String* text)
{
    ShowText(timeLabel, text);
}

void MatchResultScreen::SetFirstCount(int32_t count)
{
    ShowNumber(firstCount, count);
}

void MatchResultScreen::SetSecondCount(int32_t count)
{
    ShowNumber(secondCount, count);
}

void MatchResultScreen::SetThirdCount(int32_t count)
{
    ShowNumber(thirdCount, count);
}

void MatchResultScreen::SetPoints(int32_t points)
{
    ShowNumber(pointsLabel, points);
}

void MatchResultScreen::ShowRatedResult(osk::String* title, int32_t points, te::Texture* insignia, te::Color colour)
{
    // Index 0 is the rated layout and 1 the unrated one, so the switch has to hold them in that
    // order.
    if (IsPresent(layoutSwitch))
        layoutSwitch->Select(0);
    Colour(ratedTitle, colour);
    ShowText(ratedTitle, title);
    Colour(pointsLabel, colour);
    // Only a gain takes the format: zero and losses show as the plain number.
    osk::String* gain = points > 0 ? FillPattern(this, "MatchResultScreen", gainFormat, points) : nullptr;
    // The plain number also stands in when FillPattern gives null, so the label does not keep the
    // points of an earlier result.
    if (gain != nullptr)
        ShowText(pointsLabel, gain);
    else
        SetPoints(points);
    Colour(pointsCaption, colour);
    ShowTexture(ratedInsignia, insignia);
}

// Touches only the unrated title and insignia; the points label and the other rated parts keep
// what they had.
void MatchResultScreen::ShowUnratedResult(osk::String* title, te::Texture* insignia, te::Color colour)
{
    if (IsPresent(layoutSwitch))
        layoutSwitch->Select(1);
    Colour(unratedTitle, colour);
    ShowText(unratedTitle, title);
    ShowTexture(unratedInsignia, insignia);
}

void MatchResultScreen::AnimateProgress(float from, float to)
{
    if (!IsPresent(progressTween))
        return;
    // Shown at once because the tween may have to wait behind another animation, and the indicator
    // would otherwise keep its old value until then.
    progressTween->ShowOnTarget(from);
    progressTween->from = from;
    progressTween->to = to;
    Enqueue(progressTween);
}

void MatchResultScreen::AnimateRankChange(te::Texture* texture, float from, float to)
{
    if (!IsPresent(insigniaFlip))
        return;
    // Set before Enqueue, which starts the flip at once when the queue is empty.
    insigniaFlip->pendingTexture = texture;
    insigniaFlip->barFrom = from;
    insigniaFlip->barTo = to;
    Enqueue(insigniaFlip);
}

void MatchResultScreen::Enqueue(UiAnimation* animation)
{
    if (!IsPresent(animation))
        return;
    // Subscribed before Play, so that an animation that finishes within its own Play call still
    // leaves the queue.
    animation->Finished.Subscribe<&MatchResultScreen::OnAnimationFinished>(this);
    osk::ListAdd(queue, &animation);
    // A size of 1 after the add means that nothing was playing, so this one starts now; any later
    // one waits for OnAnimationFinished.
    if (queue->size == 1)
        osk::CallVirtual<&UiAnimation::Play>(animation);
}

void MatchResultScreen::OnAnimationFinished(UiAnimation* animation)
{
    // Undoes the subscription from Enqueue, so that an animation queued again for a later result
    // does not gather a second one.
    animation->Finished.Unsubscribe<&MatchResultScreen::OnAnimationFinished>(this);
    for (int32_t i = 0; i < queue->size; ++i)
    {
        // Matches by pointer and stops at the first hit, so one finish removes one entry.
        if (*static_cast<UiAnimation**>(osk::ListElementAddress(queue, i)) == animation)
        {
            osk::ListRemoveAt(queue, i);
            break;
        }
    }
    // With the tween and the flip queued, the end of the tween leaves the flip at index 0 and
    // plays it. The end of the flip leaves the queue empty, so the next Enqueue starts its
    // animation directly.
    if (queue->size > 0)
        osk::CallVirtual<&UiAnimation::Play>(*static_cast<UiAnimation**>(osk::ListElementAddress(queue, 0)));
}

void MatchResultScreen::Open()
{
    OpenPage(this, kPageName);
    GameFlow::SetPaused(true);
}

// Lifts the pause set by Open but does not navigate away. OnHidden calls it too, so the game does
// not stay paused once the page is hidden.
void MatchResultScreen::Close()
{
    GameFlow::SetPaused(false);
}

void MatchResultScreen::OnHidden()
{
    Close();
}

OSK_DEFINE_CLASS(MatchResultScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Continue);
    OSK_FIELD(ratedTitle);
    OSK_FIELD(unratedTitle);
    OSK_FIELD(firstCount);
    OSK_FIELD(secondCount);
    OSK_FIELD(thirdCount);
    OSK_FIELD(timeLabel);
    OSK_FIELD(pointsLabel);
    OSK_FIELD(pointsCaption);
    OSK_FIELD(ratedInsignia);
    OSK_FIELD(unratedInsignia);
    OSK_FIELD(layoutSwitch);
    OSK_FIELD(continueButton);
    OSK_FIELD(progressTween);
    OSK_FIELD(insigniaFlip);
    OSK_FIELD(gainFormat);
    OSK_FIELD(queue, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&AnimationListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnContinueClicked, "button");
    OSK_METHOD(SetTimeText, "text");
    OSK_METHOD(SetFirstCount, "count");
    OSK_METHOD(SetSecondCount, "count");
    OSK_METHOD(SetThirdCount, "count");
    OSK_METHOD(SetPoints, "points");
    OSK_METHOD(ShowRatedResult, "title", "points", "insignia", "colour");
    OSK_METHOD(ShowUnratedResult, "title", "insignia", "colour");
    OSK_METHOD(AnimateProgress, "from", "to");
    OSK_METHOD(AnimateRankChange, "texture", "from", "to");
    OSK_METHOD(Enqueue, "animation");
    OSK_METHOD(OnAnimationFinished, "animation");
    OSK_METHOD(Open);
    OSK_METHOD(Close);
    OSK_METHOD(OnHidden, osk::kVirtual);
}
} // namespace Game
