/*
 * Decides when to ask the player for a rating and acts on the answer. TryShow checks two stored
 * integers, the done flag and the remind mark, against the match statistics, then subscribes to
 * the rating screen's three answer events and shows it. Each answer handler first stores its
 * outcome, then drops all three subscriptions and hides the page. The stored values are static
 * state in the player preferences, so they outlast the scene.
 */
#include "Game/Screens/Results/RatingPrompt.h"
#include "Game/Screens/Menus/GameFlow.h"
#include "Game/Screens/Services/GameStatistics.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace Game
{
using TevraEngine::PlayerPrefs;

namespace
{
constexpr const char* kDoneKey = "ratingPromptDone";
constexpr const char* kRemindMarkKey = "ratingPromptRemindMark";

osk::Class* ContextMenuClass()
{
    return TevraEngine::ContextMenu::GetClass();
}

void ResetMenu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute), osk::NewString("Reset"));
}
} // namespace

void RatingPrompt::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    // With no mark stored, this default makes the fifth match the first after which the question
    // can come.
    remindAfter = 5;
}

osk::String* RatingPrompt::GetStoreUrl()
{
    return storeUrl;
}

void RatingPrompt::SetDone(int32_t value)
{
    PlayerPrefs::SetInt(osk::NewString(kDoneKey), value);
}

bool RatingPrompt::IsDone()
{
    return PlayerPrefs::GetInt(osk::NewString(kDoneKey), 0) > 0;
}

void RatingPrompt::SetRemindMark(int32_t value)
{
    PlayerPrefs::SetInt(osk::NewString(kRemindMarkKey), value);
}

int32_t RatingPrompt::GetRemindMark()
{
    return PlayerPrefs::GetInt(osk::NewString(kRemindMarkKey), 0);
}

// The cheap conditions come first and the scene search last, so a missing rating screen is logged
// only when the question is really due. False means that nothing was subscribed or shown.
bool RatingPrompt::TryShow()
{
    if (GameFlow::IsBootFlagB() || IsDone())
        return false;
    // Widened: a huge stored mark must not wrap the threshold below the matches played.
    if (static_cast<int64_t>(GameStatistics::GetMatchesPlayed()) <
        static_cast<int64_t>(remindAfter) + static_cast<int64_t>(GetRemindMark()))
        return false;
    // Tested at each call: after a loss the question waits for a call that follows a win, and the
    // mark stays as it is.
    if (!GameStatistics::WasLastMatchWon())
        return false;
    RatingScreen* screen = TevraEngine::Object::FindObjectOfType<RatingScreen>();
    if (screen == nullptr)
    {
        TevraEngine::Debug::LogError(osk::NewString("RatingPrompt: there is no rating screen to ask with"));
        return false;
    }
    // Subscribed before the page is shown, so that no answer can come without a handler.
    screen->Rate.Subscribe<&RatingPrompt::OnRate>(this);
    screen->Later.Subscribe<&RatingPrompt::OnLater>(this);
    screen->Decline.Subscribe<&RatingPrompt::OnDecline>(this);
    screen->ShowPrompt();
    return true;
}

void RatingPrompt::OnRate(RatingScreen* screen)
{
    SetDone(1);
    TevraEngine::Application::OpenURL(storeUrl);
    Unsubscribe(screen);
    screen->HidePrompt();
}

void RatingPrompt::OnLater(RatingScreen* screen)
{
    // The mark grows by one interval each time. With remindAfter 5 and mark 0, it becomes 5 and
    // TryShow then needs 5 + 5 = 10 matches; the next "Later" makes it 10 and the need 15.
    SetRemindMark(remindAfter + GetRemindMark());
    Unsubscribe(screen);
    screen->HidePrompt();
}

void RatingPrompt::OnDecline(RatingScreen* screen)
{
    SetDone(1);
    Unsubscribe(screen);
    screen->HidePrompt();
}

// Takes back exactly what TryShow subscribed. All three go whichever answer came, so the next
// showing starts with one fresh set.
void RatingPrompt::Unsubscribe(RatingScreen* screen)
{
    screen->Rate.Unsubscribe<&RatingPrompt::OnRate>(this);
    screen->Later.Unsubscribe<&RatingPrompt::OnLater>(this);
    screen->Decline.Unsubscribe<&RatingPrompt::OnDecline>(this);
}

void RatingPrompt::Reset()
{
    SetDone(0);
    SetRemindMark(0);
}

OSK_DEFINE_CLASS(RatingPrompt, kGameImageName, kGameNamespace)
{
    OSK_FIELD(remindAfter);
    OSK_FIELD(storeUrl);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetStoreUrl);
    OSK_METHOD(SetDone, "value");
    OSK_METHOD(IsDone);
    OSK_METHOD(SetRemindMark, "value");
    OSK_METHOD(GetRemindMark);
    OSK_METHOD(TryShow);
    OSK_METHOD(OnRate, "screen");
    OSK_METHOD(OnLater, "screen");
    OSK_METHOD(OnDecline, "screen");
    OSK_METHOD(Unsubscribe, "screen");
    OSK_METHOD(Reset, osk::WithAttribute(&ContextMenuClass, &ResetMenu));
}
} // namespace Game
