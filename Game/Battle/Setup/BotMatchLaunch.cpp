/*
 * Turns a launch argument into a match in which a bot director also plays the player's side. Awake
 * reads the level through LaunchLevel, checks the director and the level table, and only then
 * stores the level, activates the director and hands its controllers to the task manager. Each
 * failed check logs an error and returns before any of those changes.
 */
#include "Game/Battle/Setup/BotMatchLaunch.h"
#include <string>
#include "Game/Battle/Bots/BotController.h"
#include "Game/Battle/Bots/BotDirector.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Screens/Menus/BotLevel.h"
#include "Game/Screens/Menus/BotLevelTable.h"
#include "Game/Screens/Menus/MatchSetup.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void BotMatchLaunch::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

// Returns the level, -1 when the switch is absent and -2 when its value is unusable. Awake relies
// on the difference: -1 is an ordinary launch and stays silent, -2 is reported.
int32_t BotMatchLaunch::LaunchLevel()
{
    osk::String* value = te::Application::GetArgumentValue(osk::NewString(kLevelSwitch));
    if (value == nullptr)
        return -1;
    const std::string text = osk::ToUtf8(value);
    // Just one digit is accepted: "2" gives '2' - '0' = 2 if the table goes that high, while "",
    // "02" and "-1" give -2.
    if (text.size() != 1 || text[0] < '0' || text[0] > '0' + BotLevelTable::kHighestLevel)
        return -2;
    return text[0] - '0';
}

void BotMatchLaunch::Awake()
{
    const int32_t number = LaunchLevel();
    if (number == -1)
        return;
    if (number < 0)
    {
        te::Debug::LogError(osk::NewString(std::string("Bot match: -") + kLevelSwitch + " takes a bot level from 0 to " +
                                           std::to_string(BotLevelTable::kHighestLevel) + "; the scene plays as usual"));
        return;
    }
    if (!te::Object::op_Implicit(director.Get()) || !te::Object::op_Implicit(director->taskManager.Get()))
    {
        te::Debug::LogError(osk::NewString("Bot match: the scene has no player's side bot director with a task manager"));
        return;
    }
    BotLevelTable* table = MatchSetup::LoadTable();
    BotLevel* level = table != nullptr ? table->GetLevel(number) : nullptr;
    // The number is compared as well, so a table entry that carries another number is refused
    // rather than played as the requested level.
    if (level == nullptr || level->number != number)
    {
        te::Debug::LogError(osk::NewString("Bot match: the bot level table has no level " + std::to_string(number)));
        return;
    }
    // The menu's choice, where there is one, stays the match's level.
    if (MatchSetup::GetCurrentLevel() == nullptr)
        MatchSetup::SetCurrentLevel(level);
    // Activation follows the level's storing, so whatever it sets running can already read a
    // current level.
    te::GameObject::SetActive(te::Component::get_gameObject(director.Get()), true);
    director->taskManager->controllers = te::Component::GetComponentsInChildren<BotController>(director.Get());
    // Reads the stored level back because it can differ from the argument: with 1 chosen in the
    // menu and 3 on the command line, this logs 1.
    te::Debug::Log(osk::NewString("Bot match: both sides under bot directors at bot level " +
                                  std::to_string(MatchSetup::GetCurrentLevel()->number)));
}

OSK_DEFINE_CLASS(BotMatchLaunch, kGameImageName, kGameNamespace)
{
    OSK_FIELD(director);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Awake);
    OSK_METHOD(LaunchLevel);
}
} // namespace Game
