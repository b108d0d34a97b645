/*
 * Treats a non-empty briefing title as proof that the menu started the battle.
 */
#include "Game/Tests/PlayerScripts/MenuEntry.h"
#include "Game/Screens/Match/BriefingScreen.h"
#include "Platform/ScriptRuntime/StringUtilities.h"

namespace PlayerTests
{
bool EnteredFromTheMenu()
{
    return !osk::ToUtf8(Game::BriefingScreen::GetTitle()).empty();
}
} // namespace PlayerTests
