/*
 * Finds the match screen among the loaded objects and counts requests for its in-match page.
 */
#include "Game/Screens/InMatchScreen.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void InMatchScreen::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
    inMatchPageShown = 0;
}

InMatchScreen* InMatchScreen::Find()
{
    // Searches the loaded objects on each call, so a frequent caller does better to keep the
    // result; null when there is none.
    return TevraEngine::Object::FindObjectOfType<InMatchScreen>();
}

void InMatchScreen::ShowInMatchPage()
{
    ++inMatchPageShown;
}

OSK_DEFINE_CLASS(InMatchScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(inMatchPageShown, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(picker);
    OSK_FIELD(minimap);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_METHOD(ShowInMatchPage);
}
} // namespace Game
