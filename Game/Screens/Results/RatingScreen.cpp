/*
 * Turns clicks on the rating page's three buttons into three events and pages the prompt in and
 * out. Start joins the buttons to their handlers, and each handler raises its event with this
 * screen, so that the listener can unsubscribe from it and hide it. The screen stores no answer
 * and does not close itself: whoever handles the event must call HidePrompt.
 */
#include "Game/Screens/Results/RatingScreen.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game
{
namespace
{
constexpr const char* kRatingPageName = "Rating";

// Searches the scene anew at each call and keeps no pointer, so a navigator replaced by a scene
// change is not used by mistake. Null is logged here, and the callers then simply do nothing.
ScreenNavigator* Navigator()
{
    ScreenNavigator* navigator = TevraEngine::Object::FindObjectOfType<ScreenNavigator>();
    if (navigator == nullptr)
        TevraEngine::Debug::LogError(osk::NewString("RatingScreen: there is no screen navigator to show the prompt with"));
    return navigator;
}

bool Present(UiButton* button)
{
    return TevraEngine::Object::op_Inequality(button, nullptr);
}
} // namespace

void RatingScreen::Ctor()
{
    UiScreen::Ctor();
}

void RatingScreen::Start()
{
    // Each button is optional: one that is not set or is destroyed is skipped, and the others
    // still work.
    if (Present(rateButton))
        rateButton->Clicked.Subscribe<&RatingScreen::OnRateClicked>(this);
    if (Present(laterButton))
        laterButton->Clicked.Subscribe<&RatingScreen::OnLaterClicked>(this);
    if (Present(declineButton))
        declineButton->Clicked.Subscribe<&RatingScreen::OnDeclineClicked>(this);
}

void RatingScreen::OnRateClicked(UiButton*)
{
    Rate.Raise(this);
}

void RatingScreen::OnLaterClicked(UiButton*)
{
    Later.Raise(this);
}

void RatingScreen::OnDeclineClicked(UiButton*)
{
    Decline.Raise(this);
}

void RatingScreen::ShowPrompt()
{
    if (ScreenNavigator* navigator = Navigator())
        navigator->ShowPageByName(osk::NewString(kRatingPageName));
}

void RatingScreen::HidePrompt()
{
    // Goes one page back from whatever the navigator shows, without checking that it is the rating
    // page, so call it only while the prompt is open.
    if (ScreenNavigator* navigator = Navigator())
        navigator->Back();
}

OSK_DEFINE_CLASS(RatingScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Rate);
    OSK_FIELD(Later);
    OSK_FIELD(Decline);
    OSK_FIELD(rateButton);
    OSK_FIELD(laterButton);
    OSK_FIELD(declineButton);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Start);
    OSK_METHOD(OnRateClicked, "button");
    OSK_METHOD(OnLaterClicked, "button");
    OSK_METHOD(OnDeclineClicked, "button");
    OSK_METHOD(ShowPrompt);
    OSK_METHOD(HidePrompt);
}
} // namespace Game
