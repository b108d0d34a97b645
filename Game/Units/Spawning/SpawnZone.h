#pragma once
// Game.SpawnZone: a square patch around the zone where units appear at a random spot, under a
// control area whose owner it follows: the zone takes the owner's tag, and its marker shows the
// owner's material while the zone lies inside a revealed area (the neutral one otherwise, and
// always without an owner). Front spawn points pick among zones by tag.
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Units/Spawning/SpawnPoint.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct ControlArea;

struct SpawnZone : SpawnPoint
{
    OSK_CLASS(SpawnPoint);

    static constexpr const char* kSpawnTransformName = "Zone Spawn Transform";
    // Frames between two checks of the revealed areas.
    static constexpr int32_t kAreaPollInterval = 5;

    osk::Ref<TevraEngine::Renderer> markerRenderer;
    float radius; // half-size of the random offset on x and z
    osk::Ref<TevraEngine::Material> neutralMaterial;
    osk::Ref<TeamInfo> owner;
    bool insideArea;
    osk::Ref<TevraEngine::Transform> spawnTransform; // a child made at start
    osk::Ref<AreaSet> areaSet;
    // Whether the scene was searched for its area set, and in which active scene: a scene without
    // one is searched once, not on every poll.
    bool areaSetLookedUp;
    int32_t areaSetScene;

    void Ctor();
    // A child at the zone, its rotation the identity; made on demand when asked before start.
    void CreateSpawnTransform();
    // Override: the spawn transform moved to a random spot within radius on x and z.
    TevraEngine::Transform* GetSpawnTransform();
    // A new spawn spot, turned in world space so that its forward runs along direction.
    TevraEngine::Transform* FaceDirection(TevraEngine::Vector3 direction);
    // The control area's listener operation: takes the new owner and its tag, then the look.
    void OnOwnerChanged(ControlArea* area, TeamInfo* newOwner);
    void PollArea();
    void SetInsideArea(bool inside);
    // Inside a revealed area; a scene without an area set hides nothing, so every spot counts.
    bool TestInsideArea();
    static osk::Array* FindAll();
    // SpawnZone[].
    static osk::Class* ArrayClass();
    AreaSet* GetAreaSet();
    void DrawGizmo();

    // Engine messages.
    void Start();
    void Update();
    void OnDrawGizmos();
};
} // namespace Game
