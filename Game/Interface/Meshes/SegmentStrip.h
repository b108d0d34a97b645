#pragma once
// Game.SegmentStrip: a flat four-vertex strip mesh between two world points (a beam or a link
// drawn between two objects). The mesh is made on the first SetEnds; later calls only move its
// four vertices.
#include "Game/Units/Common/BehaviourBase.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct SegmentStrip : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    // The edges lie width / 4 from the centre line: the offset is halved once for each side and
    // once more by EdgePoint, so the drawn strip is half as wide as this setting.
    float width;
    TevraEngine::Vector3 axis; // kept with the prefab; the strip uses its transform's up instead
    osk::Ref<TevraEngine::MeshFilter> meshFilter;
    osk::Ref<TevraEngine::Mesh> mesh;
    osk::Ref<osk::Array> vertices; // Vector3[4]

    void Ctor();
    TevraEngine::MeshFilter* GetMeshFilter();
    void SetEnds(TevraEngine::Vector3 start, TevraEngine::Vector3 end);
    TevraEngine::Mesh* CreateMesh(TevraEngine::Vector3 start, TevraEngine::Vector3 end);
    void UpdateMesh(TevraEngine::Mesh* target, TevraEngine::Vector3 start, TevraEngine::Vector3 end);
    // point + (the rotation of Euler angles up × 90° applied to direction) × offset / 2: with up
    // (0, 1, 0) the direction turns a quarter turn about the vertical.
    static TevraEngine::Vector3 EdgePoint(TevraEngine::Vector3 point, TevraEngine::Vector3 direction, float offset,
                                          TevraEngine::Vector3 up);

private:
    // Fills the four vertices, in the strip's local space, for the ends.
    void FillVertices(TevraEngine::Vector3 start, TevraEngine::Vector3 end);
};
} // namespace Game
