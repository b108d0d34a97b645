/*
 * Streams the navigation asset and its nested records, and replaces some of its tiles after a
 * rebuild. One templated Transfer per record fixes the stored field order for each kind of stream,
 * and the asset's Transfer reaches the nested ones through its arrays. Two repairs happen only on
 * reads through the stored type tree: tile blobs are put into this machine's byte order, and old
 * agent sizes are moved into the build settings. Tile replacement works on the same tile array by
 * swapping blobs, and the manager is told to let go of the asset before it is destroyed.
 */
#include "Modules/AI/NavMesh/NavMeshData.h"
#include <type_traits>
#include <utility>
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"

namespace
{
// The node flag the stored tree gives to vector-valued fields.
constexpr uint32_t kMetaVectorValue = 0x200000;

// Guards the calls that belong to the type tree reader; other transfer types discard those
// branches at compile time and need not offer the functions.
template <class TransferFunction>
inline constexpr bool kIsTypeTreeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;

// The agent sizes older data kept apart from the build settings; only ever read.
struct NavMeshParams
{
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
    float walkableClimb = 0.0f;
    float cellSize = 0.0f;

    static const char* GetTypeString() { return "NavMeshParams"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(walkableHeight, "walkableHeight");
        transfer.Transfer(walkableRadius, "walkableRadius");
        transfer.Transfer(walkableClimb, "walkableClimb");
        transfer.Transfer(cellSize, "cellSize");
    }
};

template <class TransferFunction>
void SetVersion(TransferFunction& transfer, int16_t version)
{
    // The 2 only probes whether the transfer type has such a function; the version passed on is
    // the argument.
    if constexpr (requires { transfer.SetVersion(int16_t{2}); })
        transfer.SetVersion(version);
    else
        (void)transfer, (void)version;
}
} // namespace

template <class TransferFunction>
void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.Align();
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // A blob is opaque bytes to the stream, so a foreign-order blob is converted here. The body
        // conversion reads its counts from the header, so the header goes first; both always run.
        if (transfer.ConvertEndianess() && !m_MeshData.empty())
        {
            // Conversion is in place and must happen once per read, since swapping bytes again
            // would undo it.
            const int32_t size = static_cast<int32_t>(m_MeshData.size());
            if (!NavMeshHeaderSwapEndian(m_MeshData.data(), size))
                TEVRA_LOG_ERROR("!NavMeshHeaderSwapEndian(&data[0])");
            if (!NavMeshDataSwapEndian(m_MeshData.data(), size))
                TEVRA_LOG_ERROR("!NavMeshDataSwapEndian(&data[0], data.size())");
        }
    }
    // Taken as stored; it is not recomputed when the blob above was converted.
    transfer.Transfer(m_Hash, "m_Hash");
}

template <class TransferFunction>
void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", kMetaVectorValue);
    transfer.Transfer(terrainData, "terrainData");
}

template <class TransferFunction>
void HeightMeshBVNode::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", kMetaVectorValue);
    transfer.Transfer(max, "max", kMetaVectorValue);
    transfer.Transfer(i, "i");
    transfer.Transfer(n, "n");
}

template <class TransferFunction>
void HeightMeshData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Align();
    transfer.Transfer(m_Indices, "m_Indices");
    transfer.Align();
    // Stored before the nodes, unlike the declaration order.
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_Nodes, "m_Nodes");
    transfer.Align();
}

template <class TransferFunction>
void AutoOffMeshLinkData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start", kMetaVectorValue);
    transfer.Transfer(m_End, "m_End", kMetaVectorValue);
    transfer.Transfer(m_Radius, "m_Radius");
    // No alignment is needed after these last fields: 28 bytes of floats plus 2 + 1 + 1 make 32
    // per link.
    transfer.Transfer(m_LinkType, "m_LinkType");
    transfer.Transfer(m_Area, "m_Area");
    transfer.Transfer(m_LinkDirection, "m_LinkDirection");
}

NavMeshData::NavMeshData(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NavMeshData::~NavMeshData() = default;

void NavMeshData::CleanupBeforeDestroy()
{
    // Runs while the tile blobs still exist, so the manager can drop what it built from them.
    // Without a manager there is nothing to undo.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RemoveData(this);
    Super::CleanupBeforeDestroy();
}

template <class TransferFunction>
void NavMeshData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    SetVersion(transfer, kStoredVersion);
    if constexpr (TransferFunction::IsRemapping())
    {
        // The terrains of the heightmaps are the only references.
        transfer.Transfer(m_Heightmaps, "m_Heightmaps");
        return;
    }
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Align();
    transfer.Transfer(m_NavMeshBuildSettings, "m_NavMeshBuildSettings");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Align();
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Align();
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
    transfer.Align();
    transfer.Transfer(m_SourceBounds, "m_SourceBounds");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Position, "m_Position", kMetaVectorValue);
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID");
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // Version-1 data kept the agent sizes in a record of their own.
        if (transfer.IsOldVersion(1))
        {
            NavMeshParams params;
            // Must come after the build settings were read, or that read would overwrite these
            // sizes. If the record is absent, the settings stay as read.
            if (transfer.TransferIfStored(params, "m_NavMeshParams", false))
            {
                m_NavMeshBuildSettings.agentHeight = params.walkableHeight;
                m_NavMeshBuildSettings.agentRadius = params.walkableRadius;
                m_NavMeshBuildSettings.agentClimb = params.walkableClimb;
                m_NavMeshBuildSettings.cellSize = params.cellSize;
            }
        }
    }
}

void NavMeshData::UpdateTiles(const dynamic_array<int32_t>& removeIndices, dynamic_array<NavMeshTileData>& addTiles,
                              dynamic_array<int32_t>& outAddedIndices)
{
    // Emptied before removeIndices is read, so the two must not be the same array.
    outAddedIndices.clear();
    const size_t oldCount = m_NavMeshTiles.size();
    dynamic_array<NavMeshTileData> scratch(kMemTempAlloc);
    scratch.resize_initialized(oldCount, true);
    // Moves all old tiles aside without shifting them, so each remove index keeps meaning a
    // position in the array as it was on entry.
    for (size_t i = 0; i < oldCount; ++i)
    {
        scratch[i].m_MeshData.swap(m_NavMeshTiles[i].m_MeshData);
        scratch[i].m_Hash = m_NavMeshTiles[i].m_Hash;
    }
    for (const int32_t index : removeIndices)
    {
        if (index < 0 || static_cast<size_t>(index) >= oldCount)
        {
            TEVRA_LOG_ERROR("NavMeshData::UpdateTiles: tile index %d out of range (%d tiles)", index,
                            static_cast<int>(oldCount));
            continue;
        }
        // Marks the tile as removed by emptying it; a repeated index does no further harm.
        scratch[static_cast<size_t>(index)].m_MeshData.clear_dealloc();
        scratch[static_cast<size_t>(index)].m_Hash = Hash128();
    }

    // Room for every survivor and every added tile; the count is trimmed to what was filled.
    m_NavMeshTiles.resize_initialized(oldCount + addTiles.size());
    // Next slot to fill. With tiles A B C D, remove index 1 and one added tile X, the array is
    // sized to 5, filled as A C D X, and trimmed to 4; X is reported as index 3. C and D have
    // moved down by one, so indices held from before the call no longer fit.
    size_t next = 0;
    for (NavMeshTileData& tile : scratch)
    {
        if (tile.m_MeshData.empty())
            continue;
        m_NavMeshTiles[next].m_MeshData.swap(tile.m_MeshData);
        m_NavMeshTiles[next].m_Hash = tile.m_Hash;
        ++next;
    }
    // Added tiles are not tested for being empty, so outAddedIndices has one entry per added tile,
    // in the same order.
    for (NavMeshTileData& tile : addTiles)
    {
        m_NavMeshTiles[next].m_MeshData.swap(tile.m_MeshData);
        m_NavMeshTiles[next].m_Hash = tile.m_Hash;
        outAddedIndices.push_back(static_cast<int32_t>(next));
        ++next;
    }
    m_NavMeshTiles.resize_initialized(next);
    addTiles.clear();
}

IMPLEMENT_OBJECT_CLASS(NavMeshData, 238, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshData)
