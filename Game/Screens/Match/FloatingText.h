#pragma once
// Game.FloatingText: a pooled text that rises from where it was spawned (an amount gained, damage
// over a unit) and goes back to the pool when its lifetime has run out. It moves with the game's
// scaled time, so a paused battle holds it.
#include <cstdint>
#include "Game/Interface/Text/UiLabel.h"

namespace Game
{
struct FloatingText : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<UiLabel> label;
    float lifetime; // seconds
    TevraEngine::Vector3 velocity; // world units per second
    bool faceCamera;
    float timer; // seconds left

    void Ctor();
    // An active copy of the prefab's object from the pool at the position, unturned; null without
    // one.
    static FloatingText* Spawn(FloatingText* prefab, TevraEngine::Vector3 position);
    void SetText(osk::String* text);
    void SetLayer(int32_t layer);
    void OnEnable();
    void Restart();
    void Update();
    void Tick(float deltaTime);
    void Despawn();
};
} // namespace Game
