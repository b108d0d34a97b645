#pragma once
// Game.BriefingScreen: the screen that presents the coming match. Here only what the match
// start hands it: the map's name, the caption, the opponent's name and the map picture's path,
// kept for the battle scene.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct BriefingScreen : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::String> mapName;
    osk::Ref<osk::String> caption;
    osk::Ref<osk::String> opponentName;
    osk::Ref<osk::String> picturePath;

    void Ctor();
    static BriefingScreen* Find();
    void Store(osk::String* map, osk::String* captionText, osk::String* opponent, osk::String* picture);
};
} // namespace Game
