/*
 * Connects the achievement and leaderboard settings to the social service. Awake removes this
 * object if another service exists and otherwise keeps it across scenes; Start then subscribes to
 * the settings and signs in. Each Changed event leads to a handler that forwards the setting to
 * the service found by Social(), and the call is left out when there is none. The two resets clear
 * the stored values directly, without passing through those handlers.
 */
#include "Game/Screens/SettingsService.h"
#include "Game/Units/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
osk::Class* AchievementArrayClass()
{
    return osk::GetArrayClass(FloatSetting::GetClass(), 1);
}

// Names the element type of scores for the runtime, since the field itself is declared as a plain
// osk::Array; the 1 asks for a one-dimensional array.
osk::Class* ScoreArrayClass()
{
    return osk::GetArrayClass(IntSetting::GetClass(), 1);
}

osk::Class* ContextMenuClass()
{
    return TevraEngine::ContextMenu::GetClass();
}

void ResetAchievementsMenu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute),
                                   osk::NewString("Reset Achievements"));
}

// Gives the attribute its menu text; WithAttribute pairs it with ContextMenuClass when
// ResetLeaderboards is registered.
void ResetLeaderboardsMenu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute),
                                   osk::NewString("Reset Leaderboards"));
}

// Returns 0 for null, which lets the loops below run over an unset array or a missing search
// result without a check of their own.
uint64_t LengthOf(osk::Array* array)
{
    return array != nullptr ? array->length : 0;
}
} // namespace

void SettingsService::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void SettingsService::Awake()
{
    // The check has to come before KeepAcrossScenes, otherwise a duplicate would be kept as well.
    if (IsDuplicate())
    {
        TevraEngine::GameObject* object = TevraEngine::Component::get_gameObject(this);
        // Switched off first so that Start, with its subscriptions and sign-in, does not run on
        // the object being removed.
        TevraEngine::GameObject::SetActive(object, false);
        TevraEngine::Object::Destroy(object);
        return;
    }
    KeepAcrossScenes();
}

bool SettingsService::IsDuplicate()
{
    osk::Array* all = TevraEngine::Object::FindObjectsOfType(TevraEngine::TypeObjectFromHandle(GetClass()));
    for (uint64_t i = 0; i < LengthOf(all); ++i)
    {
        auto* other = static_cast<SettingsService*>(osk::ArrayElements<TevraEngine::Object*>(all)[i]);
        // With a single service the search finds at most this object, and the answer is false; one
        // other live service is enough for true.
        if (other != this && TevraEngine::Object::op_Implicit(other))
            return true;
    }
    return false;
}

void SettingsService::Start()
{
    // The handlers are attached before the sign-in, so changes made while it runs are not missed.
    SubscribeAll();
    Authenticate();
}

// Searches the scene objects at each call and stores nothing, so callers that need it often should
// hold on to the result.
SettingsService* SettingsService::Instance()
{
    return TevraEngine::Object::FindObjectOfType<SettingsService>();
}

void SettingsService::KeepAcrossScenes()
{
    TevraEngine::Object::DontDestroyOnLoad(TevraEngine::Component::get_gameObject(this));
}

void SettingsService::SubscribeAll()
{
    for (uint64_t i = 0; i < LengthOf(achievements); ++i)
        osk::ArrayElements<FloatSetting*>(achievements)[i]->Changed.Subscribe<&SettingsService::OnAchievementChanged>(this);
    for (uint64_t i = 0; i < LengthOf(scores); ++i)
        osk::ArrayElements<IntSetting*>(scores)[i]->Changed.Subscribe<&SettingsService::OnScoreChanged>(this);
}

// The comparison is the engine's own, which also treats a destroyed object as null; a plain
// pointer test would still see the old reference.
SocialService* SettingsService::Social()
{
    return TevraEngine::Object::op_Inequality(socialService, nullptr) ? socialService.Get() : nullptr;
}

void SettingsService::Authenticate()
{
    if (SocialService* social = Social())
        osk::CallVirtual<&SocialService::Authenticate>(social);
}

void SettingsService::ShowSocialInterface()
{
    if (SocialService* social = Social())
        osk::CallVirtual<&SocialService::ShowInterface>(social);
}

// The setting has already raised its event by now, so without a service only the report is
// dropped.
void SettingsService::OnAchievementChanged(FloatSetting* setting)
{
    if (SocialService* social = Social())
        osk::CallVirtual<&SocialService::ReportProgress>(social, setting);
}

void SettingsService::OnScoreChanged(IntSetting* setting)
{
    if (SocialService* social = Social())
        osk::CallVirtual<&SocialService::ReportScore>(social, setting);
}

// The stored values are cleared with or without a social service, and its own reset comes last.
void SettingsService::ResetAchievements()
{
    for (uint64_t i = 0; i < LengthOf(achievements); ++i)
        osk::CallVirtual<&FloatSetting::Clear>(osk::ArrayElements<FloatSetting*>(achievements)[i]);
    if (SocialService* social = Social())
        osk::CallVirtual<&SocialService::ResetAchievements>(social);
}

// No call to the social service follows, as it offers no leaderboard reset; values already
// reported there are not touched.
void SettingsService::ResetLeaderboards()
{
    for (uint64_t i = 0; i < LengthOf(scores); ++i)
        osk::CallVirtual<&IntSetting::Clear>(osk::ArrayElements<IntSetting*>(scores)[i]);
}

OSK_DEFINE_CLASS(SettingsService, kGameImageName, kGameNamespace)
{
    OSK_FIELD(achievements, osk::TypeIs(&AchievementArrayClass));
    OSK_FIELD(scores, osk::TypeIs(&ScoreArrayClass));
    OSK_FIELD(socialService);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
    OSK_METHOD(IsDuplicate);
    OSK_MESSAGE(Start);
    OSK_METHOD(Instance);
    OSK_METHOD(KeepAcrossScenes);
    OSK_METHOD(SubscribeAll);
    OSK_METHOD(Authenticate);
    OSK_METHOD(ShowSocialInterface);
    OSK_METHOD(OnAchievementChanged, "setting");
    OSK_METHOD(OnScoreChanged, "setting");
    OSK_METHOD(ResetAchievements, osk::WithAttribute(&ContextMenuClass, &ResetAchievementsMenu));
    OSK_METHOD(ResetLeaderboards, osk::WithAttribute(&ContextMenuClass, &ResetLeaderboardsMenu));
}
} // namespace Game
