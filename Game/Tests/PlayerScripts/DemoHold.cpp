/*
 * Finds two objects of the map by name and stops them in different ways: the demonstration is
 * deactivated as a whole object, while of the match rules only the behaviour is disabled. Either
 * may be absent.
 */
#include "Game/Tests/PlayerScripts/DemoHold.h"
#include "Game/Battle/Match/MatchRules.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace PlayerTests
{
namespace te = TevraEngine;

void HoldDemonstration()
{
    te::GameObject* demonstration = te::GameObject::Find(osk::NewString("Demonstration"));
    if (te::Object::op_Inequality(demonstration, nullptr))
        te::GameObject::SetActive(demonstration, false);
    te::GameObject* rulesObject = te::GameObject::Find(osk::NewString("Match Rules"));
    auto* rules = te::Object::op_Inequality(rulesObject, nullptr)
                      ? te::GameObject::GetComponent<Game::MatchRules>(rulesObject)
                      : nullptr;
    // Null both when the object is missing and when it lacks the component.
    if (rules != nullptr)
        te::Behaviour::set_enabled(rules, false);
}
} // namespace PlayerTests
