/*
 * The match kind goes straight through the player preferences under one key shared by reader and
 * writer, while the bot level sits in a static reference until it is replaced. LoadTable keeps no
 * state and repeats the whole lookup on each call.
 */
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Screens/Menus/BotLevelTable.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game
{
namespace
{
constexpr const char* kMatchKindKey = "matchKind";
} // namespace

int32_t MatchSetup::GetMatchKind()
{
    // The default makes a match count as rated until SetMatchKind has stored another kind.
    return TevraEngine::PlayerPrefs::GetInt(osk::NewString(kMatchKindKey), kRated);
}

void MatchSetup::SetMatchKind(int32_t kind)
{
    TevraEngine::PlayerPrefs::SetInt(osk::NewString(kMatchKindKey), kind);
}

osk::Ref<BotLevel> MatchSetup::currentLevel;

BotLevel* MatchSetup::GetCurrentLevel()
{
    return currentLevel;
}

void MatchSetup::SetCurrentLevel(BotLevel* level)
{
    currentLevel = level;
}

BotLevelTable* MatchSetup::LoadTable()
{
    // The static_cast below relies on the type asked for here; the two have to change together.
    TevraEngine::Object* loaded = TevraEngine::Resources::Load(
        osk::NewString(kTablePath), osk::GetTypeObject(TevraEngine::GameObject::GetClass()));
    if (loaded == nullptr)
        return nullptr;
    BotLevelTable* table =
        TevraEngine::GameObject::GetComponent<BotLevelTable>(static_cast<TevraEngine::GameObject*>(loaded));
    // Whatever the engine's operator counts as null comes back as a plain nullptr.
    return TevraEngine::Object::op_Inequality(table, nullptr) ? table : nullptr;
}

OSK_DEFINE_CLASS(MatchSetup, kGameImageName, kGameNamespace)
{
    d.StaticClass();
    OSK_METHOD(GetMatchKind);
    OSK_METHOD(SetMatchKind, "kind");
    OSK_FIELD(currentLevel, osk::kPrivate);
    OSK_METHOD(GetCurrentLevel);
    OSK_METHOD(SetCurrentLevel, "level");
    OSK_METHOD(LoadTable);
}
} // namespace Game
