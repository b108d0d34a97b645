#pragma once
// Game.FloatingTextManager: the scene's source of floating texts: one kind rises from a point in
// the world, the other from near the manager itself. Without a manager in the scene, showing a
// text does nothing.
#include "Game/Screens/Match/FloatingText.h"

namespace Game
{
struct FloatingTextManager : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    static FloatingTextManager* instance; // the remembered manager

    osk::Ref<FloatingText> firstPrefab;
    osk::Ref<FloatingText> secondPrefab;

    void Ctor();
    // The remembered manager; looked up again (and remembered) when absent or destroyed.
    static FloatingTextManager* Instance();
    static void Show(osk::String* text, TevraEngine::Vector3 position);
    void ShowAt(osk::String* text, TevraEngine::Vector3 position);
    static void ShowNear(osk::String* text, float dx, float dy);
    void ShowNearAt(osk::String* text, float dx, float dy);
};
} // namespace Game
