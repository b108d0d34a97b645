#pragma once
// Game.ProgressBar: a straight bar of segments showing a fraction: the empty part grows from the
// left end. The mesh is built once at start and only its colours change.
#include <cstdint>
#include "Game/Interface/Meshes/ProgressMesh.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
struct ProgressBar : ProgressMesh
{
    OSK_CLASS(ProgressMesh);

    TevraEngine::Vector2 backSize; // kept with the prefab
    TevraEngine::Vector2 size;     // width and height
    int32_t segments;              // the bar has segments + 1 vertex pairs
    TevraEngine::Color backColour; // kept with the prefab
    TevraEngine::Color fullColour;
    TevraEngine::Color emptyColour;
    osk::Ref<TevraEngine::MeshFilter> meshFilter;

    void Ctor();
    TevraEngine::MeshFilter* GetMeshFilter();
    void Build();
    void Initialise();
    // The bar in the xy plane round centre, every vertex in colour; null (with an error in the
    // log) for fewer than one segment.
    TevraEngine::Mesh* BuildBarMesh(float width, float height, TevraEngine::Vector3 centre, TevraEngine::Color colour);
    static TevraEngine::Mesh* BuildQuadMesh(float width, float height, TevraEngine::Vector3 centre,
                                            TevraEngine::Color colour);
    // Override.
    void SetProgress(float fraction);

    // Engine messages.
    void Start();
};
} // namespace Game
