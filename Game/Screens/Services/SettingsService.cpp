/*
 * Listens to the achievement and leaderboard settings and passes their changes on to the social
 * service. Awake first decides whether this object stays; Start then subscribes to the settings
 * and signs in. After that a raised Changed event runs the matching handler, which calls the
 * report method on whatever Social() returns, or does nothing when that is null. Array entries are
 * reached through SettingAt, so an empty slot costs a log line and the rest are still handled.
 */
#include "Game/Screens/Services/SettingsService.h"
#include <string>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
// The field is a plain osk::Array without an element type, so its registration names this function
// to tell the runtime that it holds FloatSetting entries.
osk::Class* AchievementArrayClass()
{
    return osk::GetArrayClass(FloatSetting::GetClass(), 1);
}

osk::Class* ScoreArrayClass()
{
    return osk::GetArrayClass(IntSetting::GetClass(), 1);
}

osk::Class* ContextMenuClass()
{
    return TevraEngine::ContextMenu::GetClass();
}

// Constructs the attribute object it is handed, giving it the menu text; the registration of
// ResetAchievements names this function.
void ResetAchievementsMenu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute),
                                   osk::NewString("Reset Achievements"));
}

void ResetLeaderboardsMenu(osk::Object* attribute)
{
    TevraEngine::ContextMenu::Ctor(static_cast<TevraEngine::ContextMenu*>(attribute),
                                   osk::NewString("Reset Leaderboards"));
}

// An unset array counts as empty, so the loops over it simply do not run.
uint64_t LengthOf(osk::Array* array)
{
    return array != nullptr ? array->length : 0;
}

// The setting at the index; null, with a log line, for an empty (or destroyed) entry, which the
// service skips.
template <class T>
T* SettingAt(osk::Array* array, uint64_t index, const char* arrayName)
{
    // The element type is not checked here: T must match what the array holds, FloatSetting for
    // achievements and IntSetting for scores.
    T* setting = osk::ArrayElements<T*>(array)[index];
    if (TevraEngine::Object::op_Implicit(setting))
        return setting;
    TevraEngine::Debug::LogWarning(
        osk::NewString("SettingsService: entry " + std::to_string(index) + " of " + arrayName + " is empty; skipped"));
    return nullptr;
}
} // namespace

void SettingsService::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void SettingsService::Awake()
{
    if (IsDuplicate())
    {
        TevraEngine::GameObject* object = TevraEngine::Component::get_gameObject(this);
        // Deactivated before it is destroyed, because Start subscribes and signs in and the
        // newcomer must do neither.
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
        // The search can return this object too, so it is left out of the comparison; a destroyed
        // service does not count as a duplicate either.
        if (other != this && TevraEngine::Object::op_Implicit(other))
            return true;
    }
    return false;
}

void SettingsService::Start()
{
    // Subscribing comes before signing in, so a setting changed during the sign-in already reaches
    // its handler.
    SubscribeAll();
    Authenticate();
}

SettingsService* SettingsService::Instance()
{
    return TevraEngine::Object::FindObjectOfType<SettingsService>();
}

void SettingsService::KeepAcrossScenes()
{
    TevraEngine::Object::DontDestroyOnLoad(TevraEngine::Component::get_gameObject(this));
}

// Changed passes the setting itself to the handler, so one handler per kind serves the whole array
// and can tell which entry changed.
void SettingsService::SubscribeAll()
{
    for (uint64_t i = 0; i < LengthOf(achievements); ++i)
        if (FloatSetting* setting = SettingAt<FloatSetting>(achievements, i, "achievements"))
            setting->Changed.Subscribe<&SettingsService::OnAchievementChanged>(this);
    for (uint64_t i = 0; i < LengthOf(scores); ++i)
        if (IntSetting* setting = SettingAt<IntSetting>(scores, i, "scores"))
            setting->Changed.Subscribe<&SettingsService::OnScoreChanged>(this);
}

// Checked anew at each use rather than remembered, so a service destroyed in the meantime turns
// into null and the callers skip their call.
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

void SettingsService::OnAchievementChanged(FloatSetting* setting)
{
    // The virtual call reaches the concrete service, since SocialService declares its report
    // methods as abstract.
    if (SocialService* social = Social())
        osk::CallVirtual<&SocialService::ReportProgress>(social, setting);
}

void SettingsService::OnScoreChanged(IntSetting* setting)
{
    if (SocialService* social = Social())
        osk::CallVirtual<&SocialService::ReportScore>(social, setting);
}

// Clears the stored values first and does so even without a social service; the service's own
// reset follows only when there is one.
void SettingsService::ResetAchievements()
{
    for (uint64_t i = 0; i < LengthOf(achievements); ++i)
        if (FloatSetting* setting = SettingAt<FloatSetting>(achievements, i, "achievements"))
            osk::CallVirtual<&FloatSetting::Clear>(setting);
    if (SocialService* social = Social())
        osk::CallVirtual<&SocialService::ResetAchievements>(social);
}

// Affects only the stored values: SocialService has no reset for leaderboards, and IntSetting's
// own Clear raises no Changed, so nothing is reported.
void SettingsService::ResetLeaderboards()
{
    for (uint64_t i = 0; i < LengthOf(scores); ++i)
        if (IntSetting* setting = SettingAt<IntSetting>(scores, i, "scores"))
            osk::CallVirtual<&IntSetting::Clear>(setting);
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
