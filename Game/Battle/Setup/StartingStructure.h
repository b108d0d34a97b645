#pragma once
// Game.StartingStructure: gives a side its first structure when the battle scene starts: one
// product of the side's unit factory on a free build site of the first control area the side
// owns (in the order the scene lists them), next to the nearest resource deposit when asked to.
// An own area whose sites are all taken is passed over for the next. It acts in its first frame,
// once every behaviour of the scene has started: the match has placed the sides in their areas
// and the loadouts have filled the factories by then. Then it switches itself off.
#include <cstdint>
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct StartingStructure : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    int32_t productId;
    bool nearResource;

    void Ctor();
    void Update();
    void PlaceStructure();
    // The area's first free site, and its free site nearest to the point (the first of equals);
    // null when none is free. A site is free as BuildSite::IsFree has it; reservations play no part.
    static BuildSite* FirstFreeSite(ControlArea* area);
    static BuildSite* NearestFreeSite(ControlArea* area, TevraEngine::Vector3 point);
    // The deposit of the loaded scenes nearest to the point, the first of equals; null for none.
    static ResourceDeposit* NearestResourcePoint(TevraEngine::Vector3 point);
};
} // namespace Game
