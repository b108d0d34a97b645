#pragma once
// Game.UnitPad: a build site with looks and screens. It remembers its occupant and the side that
// owns it, shows the owner's material only where the player can see it (inside an area of the
// scene's AreaSet; elsewhere every pad looks free and neutral), turns a structure placed on it
// to face the map's south, and a tap of the owning player opens the build menu when the pad is
// free or the unit screen when it holds a structure.
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Cards/BuildMenuScreen.h"
#include "Game/Screens/Build/UnitInfoScreen.h"
#include "Game/Units/Structures/BuildSite.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct UnitPad : BuildSite
{
    OSK_CLASS(BuildSite);

    static constexpr int32_t kSeenCheckInterval = 5;
    static constexpr float kFacingTolerance = 1e-4f;

    osk::Ref<TevraEngine::Renderer> bodyRenderer;
    osk::Ref<TevraEngine::Renderer> markerRenderer; // the free-place marker
    osk::Ref<TevraEngine::Material> neutralMaterial;
    osk::Ref<TeamInfo> owner; // or none
    bool seen;
    osk::Ref<BuildMenuScreen> emptyPadScreen;
    osk::Ref<UnitInfoScreen> occupiedPadScreen;
    osk::Ref<AreaSet> areas;

    void Ctor();
    void Start();
    // Finds the first loaded build menu and unit screen.
    void Setup();
    // Override: a tap opens the pad's screen.
    void Open();
    void OnTapped();
    // Override: the previous occupant is let go, the new one turned and followed until it leaves.
    void SetOccupant(CombatUnit* unit);
    void OnOccupantRemoved(CombatUnit* unit);
    // The standing structure; null when the pad is free.
    CombatUnit* GetOccupant();
    void SetOwner(TeamInfo* side);
    void SetSeen(bool value);
    void Update();
    void UpdateSeen();
    AreaSet* GetAreas();
    bool IsInsideArea();
};
} // namespace Game
