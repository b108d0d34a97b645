#pragma once
// Game.ObjectCommandInput: the player's unit commands for input that reports the game objects
// under the finger (the world touch area's events) instead of pickable targets. It reads a
// target's layer and tag from its game object and finds the unit AI, build site and unit on it,
// and gives the same selections, formation moves and attacks as UnitCommandInput, except that a
// drag released on a build site moves the selection there as onto the ground. It makes its marker
// at start and subscribes to nothing itself.
#include "Game/Battle/Match/UnitCommandInput.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
struct ObjectCommandInput : UnitCommandInput
{
    OSK_CLASS(UnitCommandInput);

    void Ctor();
    void OnTapped(TevraEngine::GameObject* target, TevraEngine::Vector3 point);
    void OnDoubleTapped(TevraEngine::GameObject* target, TevraEngine::Vector3 point);
    void OnDraggedTo(TevraEngine::GameObject* target, TevraEngine::Vector3 point);
    void OnDropped(TevraEngine::GameObject* target, TevraEngine::GameObject* releaseTarget,
                   TevraEngine::Vector3 point);
    void OnTouchedAt(TevraEngine::GameObject* target, TevraEngine::Vector3 point);
    void OnCanceled(TevraEngine::GameObject* target);

    // Engine message.
    void Start();
};
} // namespace Game
