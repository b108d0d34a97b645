#pragma once
// Game.PathStrip: a flat ribbon mesh laid along the curve through the control points under its
// object: slices at even parameter steps, each coloured with the base colour or (the two ends and
// randomly chosen inner slices) the accent colour, joined by two triangles each. Building and
// editing serve the scene's editing; the built mesh is stored with the scene.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct PathControlPoint;

struct PathStrip : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    // More slices than this are refused: the strip's polygon is far too long for its spacing.
    static constexpr int32_t kMaxSlices = 32768;

    TevraEngine::Vector3 up;
    float width;
    float spacing; // polyline length per slice
    float accentChance;
    TevraEngine::Color baseColour;
    TevraEngine::Color accentColour;
    bool showGizmos;

    void Ctor();
    // PathControlPoint[] of the object and its children, in hierarchy order.
    osk::Array* GetControlPoints();
    void Build();
    // A new mesh (empty for fewer than two slices) with vertices in the space transform's local
    // space.
    TevraEngine::Mesh* BuildMesh(osk::Array* points, TevraEngine::Transform* space);
    void SetShowGizmos(bool value);
    void DrawGizmos();
    PathControlPoint* AddPointAt(TevraEngine::Vector3 position);
    void RemovePoint(PathControlPoint* point);
    void Clear();

    // Engine messages.
    void OnDrawGizmos();
};
} // namespace Game
