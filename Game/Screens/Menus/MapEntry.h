#pragma once
// Game.MapEntry: a map of the bot level table: its name (shown to the player, and the key of its
// stored rate), the scene it loads and the resource path of its picture. The rate, 0..1, is how
// recently the map was played within its group.
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct MapEntry : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<osk::String> name;
    osk::Ref<osk::String> sceneName;
    osk::Ref<osk::String> picturePath;

    // The stored rate; 0 when the map has none yet.
    float GetRate();
    void SetRate(float rate);
};
} // namespace Game
