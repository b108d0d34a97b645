#pragma once
// Game.IndicatorTarget: an object that the off-screen indicators follow. The manager asks it for
// the position it tracks, tells it whether that position is on screen, and, when it is not, where
// on the inset screen edge its marker goes and which way it points.
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct IndicatorTarget : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    void Ctor();
    // An active copy of the prefab's object from the pool at the pose; null without one.
    static IndicatorTarget* Spawn(IndicatorTarget* prefab, TevraEngine::Vector3 position,
                                  TevraEngine::Quaternion rotation);

    // Virtual, in this order after those of BehaviourBase.
    // Deactivates the object and returns it to the pool.
    void Despawn();
    // Nothing here.
    void Place(TevraEngine::Vector3 offset, TevraEngine::Vector3 direction);
    // Nothing here.
    void SetOnScreen(bool onScreen);
    // The object's own world position.
    TevraEngine::Vector3 GetTrackedPosition();
};
} // namespace Game
