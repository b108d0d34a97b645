#pragma once
// Game.VertexColourFadePart: the colour fade written into the vertex colours of a mesh instead
// of a material: every vertex gets the frame's blend, so a mesh that shares its material with
// others fades on its own.
#include "Game/Units/Mechs/FadePart.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/MeshFilter.h"

namespace Game
{
struct VertexColourFadePart : FadePart
{
    OSK_CLASS(FadePart);

    osk::Ref<TevraEngine::MeshFilter> meshFilter;
    osk::Ref<osk::Array> vertexColours; // Color[], one per vertex of the filter's mesh

    void Ctor();

    void Tick();

    // Engine messages.
    void Awake();
    void Update();
};
} // namespace Game
