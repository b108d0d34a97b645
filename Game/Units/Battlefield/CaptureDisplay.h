#pragma once
// Game.CaptureDisplay: the ring above a control area that shows its capture progress in the
// capturer's colour. The ring fills toward the latest progress at fillSpeed per second of game
// time (so it freezes with the game), starts again from empty when a new capture begins, and
// hides with the area's ring renderer whenever no capture progressed. Outside the map's revealed
// areas it moves to the hidden-object layer, checked every tenth frame.
#include <cstdint>
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Meshes/ProgressRing.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct CaptureDisplay : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    // Frames between two checks against the revealed areas.
    static constexpr int32_t kInsideCheckInterval = 10;

    osk::Ref<ProgressRing> ring;
    osk::Ref<TevraEngine::Renderer> ringRenderer;
    float fillSpeed;
    float targetValue;
    float shownValue;
    bool visible;
    osk::Ref<AreaSet> areaSet;

    void Ctor();
    // Hands in the latest progress; a value below the shown one starts the ring again from 0.
    void SetProgress(float value, TevraEngine::Color colour);
    // Switches the ring's renderer only when v differs from the last applied visibility.
    void SetVisible(bool v);
    // Layer 0 inside the revealed areas, the hidden-object layer outside.
    void SetInsideArea(bool inside);
    // One frame of filling toward the target by deltaTime * fillSpeed.
    void Fill(float deltaTime);

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
