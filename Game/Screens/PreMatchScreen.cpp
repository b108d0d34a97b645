/*
 * Lets other code look up the screen and hear the player's confirmation. RequestStart keeps no
 * state, so calling it twice raises StartRequested twice.
 */
#include "Game/Screens/PreMatchScreen.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void PreMatchScreen::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

PreMatchScreen* PreMatchScreen::Find()
{
    return TevraEngine::Object::FindObjectOfType<PreMatchScreen>();
}

void PreMatchScreen::RequestStart()
{
    StartRequested.Raise();
}

OSK_DEFINE_CLASS(PreMatchScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(StartRequested);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_METHOD(RequestStart);
}
} // namespace Game
