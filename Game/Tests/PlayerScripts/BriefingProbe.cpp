#include "Game/Tests/PlayerScripts/BriefingProbe.h"
#include <cstdio>
#include <string>
#include "Game/Screens/BotLevel.h"
#include "Game/Screens/BriefingScreen.h"
#include "Game/Screens/MatchSetup.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/Tests/PlayerScripts/PlayerTestScripts.h"

namespace PlayerTests
{
namespace te = TevraEngine;

struct BriefingProbe : te::ScriptBehaviour
{
    OSK_CLASS(te::ScriptBehaviour);
    void Ctor() { te::ScriptBehaviour::Ctor(this); }
    void Start();
};

void BriefingProbe::Start()
{
    const std::string title = osk::ToUtf8(Game::BriefingScreen::GetTitle());
    if (title.empty())
        return;
    Game::BotLevel* level = Game::MatchSetup::GetCurrentLevel();
    std::printf("BriefingProbe briefing %s, %s, against %s, picture %s; match kind %d, bot level %s\n", title.c_str(),
                osk::ToUtf8(Game::BriefingScreen::GetCaption()).c_str(),
                osk::ToUtf8(Game::BriefingScreen::GetOpponent()).c_str(),
                osk::ToUtf8(Game::BriefingScreen::GetPicturePath()).c_str(), Game::MatchSetup::GetMatchKind(),
                level != nullptr ? std::to_string(level->number).c_str() : "none");
    std::fflush(stdout);
}

OSK_DEFINE_CLASS(BriefingProbe, kPlayerTestScriptsImage, kPlayerTestScriptsNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
}
} // namespace PlayerTests
