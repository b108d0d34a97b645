#pragma once
// Game.ControlArea: a circular region of the map that a side owns or can capture. Its children
// hold its build sites, its spawn points and its owner-change listeners. An owned area stays with its owner while
// one of the owner's structures (kind 1) stands inside; otherwise, every 20th frame, the side
// with the most mobile units (kind 2) inside captures it, by 0.1 times its share of all mobile
// units present, and only while that share is above one half. Progress past 1 hands the area to
// the capturer on the next step.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Battlefield/CaptureDisplay.h"
#include "Game/Units/Battlefield/IControlAreaListener.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct ControlArea : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    // Frames between two capture steps, and the progress a whole share adds per step.
    static constexpr int32_t kCaptureInterval = 20;
    static constexpr float kCaptureRate = 0.1f;

    osk::Ref<TeamInfo> owner;        // null for a neutral area
    osk::Ref<osk::Array> neighbours; // ControlArea[]
    int32_t structureLimit;          // the most sites of the area that bots fill with one product
    float radius;
    bool capturable;
    osk::Ref<CaptureDisplay> captureDisplay;
    float progress;
    osk::Ref<TeamInfo> capturer;
    osk::Ref<osk::Array> sides;          // TeamInfo[], every side of the scene
    osk::Ref<osk::ListObject> listeners; // List<IControlAreaListener>
    osk::Ref<osk::Array> buildSites;     // BuildSite[], cached on first request
    osk::Ref<osk::Array> spawnPoints;    // SpawnPoint[], cached on first request

    void Ctor();
    static osk::Array* FindAll();
    osk::Array* GetBuildSites();
    // The active spawn points under the area, found once.
    osk::Array* GetSpawnPoints();
    void AddListener(IControlAreaListener* listener);
    // Tells every listener, then gives the area the side's tag; a neutral area keeps its tag.
    void SetOwner(TeamInfo* side);
    // The side's units of the kind strictly within radius of the area.
    int32_t CountUnits(TeamInfo* side, int32_t kind);
    int32_t CountStructures(TeamInfo* side);
    int32_t CountMobileUnits(TeamInfo* side);
    int32_t CountAllMobileUnits();
    // The side with strictly the most mobile units inside (ties to the earlier); null when
    // none has any.
    TeamInfo* FindCapturer(osk::Array* candidates);
    // One capture step; true when the capture progressed, which is when the ring shows.
    bool StepCapture();
    void DrawGizmos();

    // Engine messages.
    void Start();
    void Update();
    void OnDrawGizmos();
};
} // namespace Game
