/*
 * Turns script-side values into plain text and writes them through C stdio, flushing after each
 * line so that output already printed survives a later crash of the player.
 */
#include "ScriptApi/Tests/PlayerScripts/PlayerScriptPrinting.h"
#include <cstdio>
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace PlayerTests
{
std::string FormatVector(const TevraEngine::Vector3& v)
{
    // Ample for ordinary coordinates; snprintf cuts longer text at 95 characters and still
    // terminates it.
    char text[96];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

void PrintFromBehaviour(TevraEngine::Component* behaviour, const char* behaviourName, const std::string& text)
{
    TevraEngine::GameObject* gameObject = TevraEngine::Component::get_gameObject(behaviour);
    const std::string name =
        gameObject != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(gameObject)) : std::string("(none)");
    std::printf("%s %s %s\n", name.c_str(), behaviourName, text.c_str());
    std::fflush(stdout);
}
} // namespace PlayerTests
