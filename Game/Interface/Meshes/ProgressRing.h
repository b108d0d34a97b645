#pragma once
// Game.ProgressRing: a ring (or arc) of segments showing a fraction: the empty part starts at the
// first vertex pair. The mesh is built once at start and only its colours change.
#include <cstdint>
#include "Game/Interface/Meshes/ProgressMesh.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/MeshFilter.h"

namespace Game
{
struct ProgressRing : ProgressMesh
{
    OSK_CLASS(ProgressMesh);

    TevraEngine::Vector3 axis; // Euler-angle direction of the turn from one pair to the next
    float radius;
    float thickness; // inward from the radius
    int32_t segments;
    TevraEngine::Color fullColour;
    TevraEngine::Color emptyColour;
    float arcDegrees; // the angle the pairs span; the last quad closes back to the first pair
    osk::Ref<osk::Array> colours; // Color[], the ring's vertex colours
    osk::Ref<TevraEngine::MeshFilter> meshFilter;

    void Ctor();
    TevraEngine::MeshFilter* GetMeshFilter();
    // Builds the ring and gives it to the filter; a ring of fewer than one segment is refused
    // with an error in the log.
    void Build();
    void Initialise();
    // Override: needs the ring built.
    void SetProgress(float fraction);

    // Engine messages.
    void Start();
};
} // namespace Game
