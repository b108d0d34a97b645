#pragma once
// How the game's screens page: Open shows the screen's own page through its navigator, Back
// returns to the page before. A screen's navigator is the one that last showed it; a screen not
// shown yet (the map selection behind the main menu, the pause page behind the HUD) pages
// through the scene's navigator that lists it, so that the first Open of such a screen is not
// lost. Without a navigator both do nothing.
#include "Game/Interface/ScreenNavigator.h"
#include "Game/Interface/UiScreen.h"

namespace Game
{
ScreenNavigator* NavigatorOf(UiScreen* screen);
void OpenScreenPage(UiScreen* screen, const char* pageName);
void GoBackFrom(UiScreen* screen);
// Set and not destroyed.
bool IsPresent(TevraEngine::Object* object);
} // namespace Game
