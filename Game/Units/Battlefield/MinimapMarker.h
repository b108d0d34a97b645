#pragma once
// Game.MinimapMarker: shows its object on the minimap. At start it clones its icon onto the
// minimap; it moves the icon only when the object moved (every tenth frame, or every frame when
// asked), hides it outside the revealed areas when asked, and takes it off the minimap when its
// unit leaves play; enabled again (the object reused), it puts the icon back. A marker with
// nothing to update, or without a minimap, disables itself. A unit's icon shows its side's colour,
// looked at again whenever the marker refreshes, as a pooled unit may come back for the other side.
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Battlefield/MinimapWidget.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace Game
{
struct MinimapMarker : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<UiElement> iconPrefab;
    osk::Ref<CombatUnit> unit;
    bool everyFrame;
    bool hideOutsideAreas;
    bool trackPosition;
    osk::Ref<MinimapWidget> minimap;
    osk::Ref<MinimapIcon> icon;
    TevraEngine::Vector3 lastPosition;
    osk::Ref<AreaSet> areaSet;
    osk::Ref<TeamInfo> side; // the side whose colour the icon shows

    void Start();
    void OnEnable();
    void Update();
    void LateUpdate();
    void Detach(CombatUnit* removed);
    void Refresh();
    // Tints the icon with the colour of the unit's side when that side changed; nothing without
    // a unit or a side of its tag.
    void TintBySide();
    AreaSet* GetAreaSet();
};
} // namespace Game
