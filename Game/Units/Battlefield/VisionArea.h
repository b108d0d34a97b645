#pragma once
// Game.VisionArea: a fixed circle round a control area that reveals the map while the area is
// owned by the viewing side, the side whose tag this object carries. It listens to the control
// area's owner changes: taken by that side it joins the scene's AreaSet, otherwise it leaves it.
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/IAreaSource.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Battlefield/IControlAreaListener.h"

namespace Game
{
struct VisionArea : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float radius;
    osk::Ref<AreaSet> areaSet;

    void Ctor();
    void OnOwnerChanged(ControlArea* area, TeamInfo* newOwner);
    TevraEngine::Vector3 GetCentre();
    float GetRadius();
    void DrawGizmos();

    // Engine messages.
    void OnDrawGizmos();
};
} // namespace Game
