#pragma once
// Game.UnitStatusDisplay: sits on a unit and shows its state: the health bar follows the unit's
// health record, the selection marker is shown or flashed for a second, the rank insignia shows
// the unit's highest upgrade level, and the display can hold a fixed world rotation so that it
// does not turn with the unit.
#include <cstdint>
#include "Game/Interface/Widgets/SegmentedBar.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct UnitStatusDisplay : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<SegmentedBar> healthBar;
    osk::Ref<CombatUnit> unit;
    osk::Ref<TevraEngine::Renderer> marker;
    bool holdRotation;
    TevraEngine::Vector3 heldAngles; // degrees
    osk::Ref<TevraEngine::MeshFilter> insigniaFilter;
    osk::Ref<osk::Array> insigniaMeshes; // Mesh[], for ranks 1, 2, 3 ...
    TevraEngine::Quaternion heldRotation;

    void Ctor();
    void Start();
    void LateUpdate();

    // Follows the unit's health and takes the held rotation; once, when the behaviour starts.
    void Prepare();
    void OnHealthChanged(UnitHealth* health);
    void KeepRotation();
    // rank > 0 shows insignia rank - 1 (the last for ranks beyond the list); 0 or less none.
    void SetRank(int32_t rank);
    void SetMarkerVisible(bool visible);
    // Shows the marker and hides it again one second later.
    void FlashMarker();
    void HideMarker();
    void HideMarkerNow();
};
} // namespace Game
