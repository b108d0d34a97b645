#pragma once
// The baked navigation of one agent type as an asset: the tile blobs of the mesh, the build
// settings they were baked with, height meshes and terrain heightmaps for exact ground heights,
// the bake's off-mesh links, the bounds of the source geometry and the pose at which the data is
// placed. Loading it does nothing by itself: the navigation manager builds a surface from the data
// a scene's navigation settings refer to.
//
// Stored form ("NavMeshData", version 2), after the name: "m_NavMeshTiles" (per tile the blob
// "m_MeshData", aligned, and "m_Hash"), "m_NavMeshBuildSettings", "m_Heightmaps",
// "m_HeightMeshes" (vertices, indices, "m_Bounds", then "m_Nodes"), "m_OffMeshLinks",
// "m_SourceBounds", "m_Rotation", "m_Position", "m_AgentTypeID"; every array aligned after it.
// Version-1 data may carry "m_NavMeshParams", whose sizes replace the build settings' agent
// height, radius, climb and cell size. Read through its stored tree from a stream of the other
// byte order, each tile blob is converted to this machine's order (a failure is logged and the
// blob kept as read: the mesh's own tile check refuses it later).
//
//   NavMeshData* data = ...;                                  // loaded with a scene
//   data->UpdateTiles(removeIndices, addTiles, addedIndices); // a finished rebuild of some tiles
#include <cstdint>
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Hash128.h"

struct NavMeshTileData
{
    dynamic_array<uint8_t> m_MeshData{kMemAI}; // one tile blob; empty stands for no tile
    Hash128 m_Hash;

    static const char* GetTypeString() { return "NavMeshTileData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HeightmapData
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A node of a height mesh's bounding-volume tree: a leaf's first triangle and count, or (i < 0)
// the number of nodes to skip past an inner node's subtree.
struct HeightMeshBVNode
{
    Vector3f min{0.0f, 0.0f, 0.0f};
    Vector3f max{0.0f, 0.0f, 0.0f};
    int32_t i = 0;
    int32_t n = 0;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HeightMeshData
{
    dynamic_array<Vector3f> m_Vertices{kMemAI};
    dynamic_array<int32_t> m_Indices{kMemAI}; // three per triangle
    dynamic_array<HeightMeshBVNode> m_Nodes{kMemAI};
    AABB m_Bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};

    static const char* GetTypeString() { return "HeightMeshData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AutoOffMeshLinkData
{
    Vector3f m_Start{0.0f, 0.0f, 0.0f};
    Vector3f m_End{0.0f, 0.0f, 0.0f};
    float m_Radius = 0.0f;
    uint16_t m_LinkType = 0;
    uint8_t m_Area = 0; // area number 0..31
    uint8_t m_LinkDirection = 0;

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct OffMeshLinkParams;

// The mesh parameters of the asset's link number linkIndex (counted from 0), as the navigation
// manager adds it. False, with an error naming the link, when the stored link cannot be one (an
// area beyond 31, an end that is not finite): such a link is skipped, the others still load.
bool MakeAutoOffMeshLinkParams(const AutoOffMeshLinkData& link, int32_t agentTypeID, int linkIndex,
                               OffMeshLinkParams& out);

class NavMeshData : public NamedObject
{
    DECLARE_OBJECT_CLASS(NavMeshData, NamedObject)

public:
    static constexpr int16_t kStoredVersion = 2;

    NavMeshData(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshData() override;

    // Takes every surface built from this data out of the navigation before the data goes.
    void CleanupBeforeDestroy() override;

    const NavMeshBuildSettings& GetNavMeshBuildSettings() const { return m_NavMeshBuildSettings; }
    void SetNavMeshBuildSettings(const NavMeshBuildSettings& settings) { m_NavMeshBuildSettings = settings; }
    const dynamic_array<NavMeshTileData>& GetNavMeshTiles() const { return m_NavMeshTiles; }
    dynamic_array<NavMeshTileData>& GetNavMeshTiles() { return m_NavMeshTiles; }
    const dynamic_array<HeightmapData>& GetHeightmaps() const { return m_Heightmaps; }
    dynamic_array<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }
    const dynamic_array<HeightMeshData>& GetHeightMeshes() const { return m_HeightMeshes; }
    dynamic_array<HeightMeshData>& GetHeightMeshes() { return m_HeightMeshes; }
    const dynamic_array<AutoOffMeshLinkData>& GetOffMeshLinks() const { return m_OffMeshLinks; }
    dynamic_array<AutoOffMeshLinkData>& GetOffMeshLinks() { return m_OffMeshLinks; }
    const AABB& GetSourceBounds() const { return m_SourceBounds; }
    void SetSourceBounds(const AABB& bounds) { m_SourceBounds = bounds; }
    const Quaternionf& GetRotation() const { return m_Rotation; }
    void SetRotation(const Quaternionf& rotation) { m_Rotation = rotation; }
    const Vector3f& GetPosition() const { return m_Position; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t id) { m_AgentTypeID = id; }

    // Replaces tiles after a rebuild: drops the tiles at removeIndices (valid indices of the
    // current tiles) and every empty tile, keeps the others in their order at the front, then
    // appends addTiles (their blobs taken over, addTiles left empty) and reports the index of each
    // added tile in outAddedIndices. Blobs change hands, their bytes are never copied.
    void UpdateTiles(const dynamic_array<int32_t>& removeIndices, dynamic_array<NavMeshTileData>& addTiles,
                     dynamic_array<int32_t>& outAddedIndices);

private:
    NavMeshBuildSettings m_NavMeshBuildSettings;
    dynamic_array<NavMeshTileData> m_NavMeshTiles{kMemAI};
    dynamic_array<HeightmapData> m_Heightmaps{kMemDynamicArray};
    dynamic_array<HeightMeshData> m_HeightMeshes{kMemAI};
    dynamic_array<AutoOffMeshLinkData> m_OffMeshLinks{kMemAI};
    AABB m_SourceBounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    Quaternionf m_Rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f m_Position{0.0f, 0.0f, 0.0f};
    int32_t m_AgentTypeID = 0;
};
