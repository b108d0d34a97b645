#pragma once
// Game.SceneTextHolder: a behaviour that only holds a text of the scene (nothing here reads it),
// and runs an action handed to it.
#include "Game/Battle/Setup/PlaceholderBehaviour.h"

namespace Game
{
struct SceneTextHolder : PlaceholderBehaviour
{
    OSK_CLASS(PlaceholderBehaviour);

    static constexpr const char* kDefaultText = "Tevra";

    osk::Ref<osk::String> text;

    void Ctor();
    // Runs the action (System.Action); nothing for null.
    static void InvokeAction(osk::Delegate* action);
};
} // namespace Game
