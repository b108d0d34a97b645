#pragma once
// Game.MeshVariantTile: a map tile that shows one of several prepared meshes (the first when it
// starts) and offers its four corner points, fixed where the tile stood when first asked.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/MeshFilter.h"

namespace Game
{
struct MeshVariantTile : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<TevraEngine::MeshFilter> meshFilter;
    osk::Ref<osk::Array> variants; // Mesh[]
    float size;                    // corners lie this far from the centre on both axes
    osk::Ref<osk::Array> corners;  // Vector3[4], made on first use

    void Ctor();
    // An index outside the variants (or a tile without filter or variants) is refused with an
    // error in the log and the tile keeps its mesh.
    void SelectVariant(int32_t index);
    void SelectFirstVariant();
    // Back-left, front-left, front-right, back-right along the world axes.
    osk::Array* GetCorners();

    // Engine messages.
    void Start();
    void OnDrawGizmos();
};
} // namespace Game
