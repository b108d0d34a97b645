#pragma once
// Game.AreaSet: the scene's one list of the areas in which the player can see. It answers
// IsInsideAny for any point and drives a mask mesh over the map: every vertex starts in the base
// colour and loses alpha near the areas (clear within radius - falloff of a centre, the base
// alpha again at the radius; overlapping areas take the smaller alpha). The mask follows a
// target in whole grid steps and is recomputed only when it moved or a source marked it dirty;
// only the colours are written back. The mesh's vertices are plain offsets from the set's
// position, so the mask object stays unrotated and unscaled.
#include <cstdint>
#include "Game/Interface/Areas/IAreaSource.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"

namespace Game
{
struct AreaSet : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::MeshFilter> meshFilter;
    osk::Ref<TevraEngine::Transform> followTarget;
    float gridStep;
    TevraEngine::Color baseColour;
    float falloff;
    float halfExtent;
    osk::Ref<TevraEngine::Mesh> mesh;
    osk::Ref<osk::Array> colours;        // Color[], the working copy written back to the mesh
    osk::Ref<osk::Array> vertices;       // Vector3[], offsets from the set's position
    osk::Ref<osk::ListObject> sources;   // List<IAreaSource>, in order of registration
    bool dirty;

    void Ctor();
    // The first loaded set; null when the scene has none.
    static AreaSet* Find();

    // No duplicate check; the set never owns a source.
    void AddSource(IAreaSource* source);
    // Removes the first equal entry; false when there is none.
    bool RemoveSource(IAreaSource* source);
    void MarkDirty();
    // Strictly inside some source's radius (all three axes); false for no sources.
    bool IsInsideAny(TevraEngine::Vector3 point);

    // Start: finds the target when none is set, takes the filter's own mesh and builds the mask.
    void Initialise();
    // Per frame: follows the target in whole grid steps, then rebuilds when dirty.
    void Follow();
    void Rebuild();
    // The whole grid steps (as a signed length) that bring an axis within one step of its
    // target: 0 when distance (|offset|) is at most one step.
    float MoveToward(float offset, float distance);
    void DrawGizmos();

    // Engine messages.
    void Start();
    void Update();
    void OnDrawGizmos();
};
} // namespace Game
