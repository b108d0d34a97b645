// A mesh's indices: one range of the shared index buffer per sub-mesh, in 16- or 32-bit
// indices, set and read sub-mesh by sub-mesh with every argument checked.
#include <algorithm>
#include <cstring>
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Reads element i in its own width and widens it to 32 bits. memcpy is used because the bytes need
// not be aligned for a direct 16- or 32-bit read.
uint32_t ReadIndex(const void* indices, bool sixteenBit, uint32_t i)
{
    if (sixteenBit)
    {
        uint16_t value;
        std::memcpy(&value, static_cast<const uint8_t*>(indices) + i * 2u, sizeof(value));
        return value;
    }
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(indices) + i * 4u, sizeof(value));
    return value;
}

// The sub-mesh's stored indices (widened), cut at the end of the buffer.
void ReadSubMeshIndices(const SharedMeshData& shared, const SubMesh& subMesh, dynamic_array<uint32_t>& out)
{
    // The count follows from the bytes found for the range, not from indexCount, and the division
    // drops an incomplete last index: 10 bytes give five 16-bit indices but only two 32-bit ones.
    const uint32_t size = shared.GetIndexSize();
    const uint32_t count = shared.GetSubMeshIndexBytes(subMesh) / size;
    out.resize_uninitialized(count);
    const uint8_t* data = shared.m_IndexBuffer.data() + subMesh.firstByte;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = ReadIndex(data, size == 2, i);
}
} // namespace

// Stores the indices only after all checks have passed. The sub-mesh's vertex range is then worked
// out from the stored indices, so it has to come after SetIndicesUnchecked.
bool Mesh::SetIndices(const void* indices, uint32_t count, int subMesh, MeshTopology topology, int flags,
                      uint32_t baseVertex)
{
    UnshareMeshData();
    const bool reserveOnly = (flags & kSetIndicesReserveOnly) != 0;
    const bool sixteenBit = (flags & kSetIndices16Bit) != 0;
    // Null is accepted with a count of 0, which empties the sub-mesh, and when space is only being
    // reserved.
    if (indices == nullptr && count > 0 && !reserveOnly)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // Only plain triangles have their count checked. Seven indices fail here as triangles but pass
    // as quads, where reading triangles later ignores the last three.
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed setting triangles. The number of supplied triangle indices "
                                                "must be a multiple of 3.");
        return false;
    }
    if (!reserveOnly && (flags & kSetIndicesDontCheckRange) == 0)
    {
        const uint64_t vertexCount = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            // The sum is made in 64 bits so that a large index plus baseVertex cannot wrap round
            // to a small, valid-looking vertex. With 100 vertices and a baseVertex of 90, index 9
            // passes and index 10 fails.
            if (static_cast<uint64_t>(ReadIndex(indices, sixteenBit, i)) + baseVertex >= vertexCount)
            {
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                       "Failed setting triangles. Some indices are referencing out of bounds vertices. "
                                       "IndexCount: %d, VertexCount: %d",
                                       static_cast<int>(count), static_cast<int>(vertexCount));
                return false;
            }
        }
    }
    // A 16-bit buffer would keep only the low bits of a larger index: a different vertex that
    // still passes every range check.
    if (!reserveOnly && !sixteenBit && GetIndexFormat() == kIndexFormatUInt16)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = ReadIndex(indices, false, i);
            // baseVertex is left out because the buffer stores indices without it. 65535 still
            // fits; 65536 would be stored as 0.
            if (index > 0xFFFFu)
            {
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                       "Failed setting triangles. Index %u does not fit the 16-bit index format of "
                                       "mesh '%s'; set the index format to 32 bits first.",
                                       index, GetName());
                return false;
            }
        }
    }

    SetIndicesUnchecked(subMesh, count, indices, topology, flags);
    // SetIndicesUnchecked leaves baseVertex, the vertex range and the bounds alone, so they are
    // filled in here.
    SubMesh& target = m_SharedMeshData->m_SubMeshes[static_cast<size_t>(subMesh)];
    if ((flags & kSetIndicesWholeMesh) != 0)
    {
        // The range and the box are copied from the whole mesh, with no scan of the indices.
        target.baseVertex = baseVertex;
        target.firstVertex = 0;
        target.vertexCount = GetVertexCount();
        target.localAABB = m_LocalAABB;
    }
    else
    {
        // Set before the recalculation, which keeps it for a sub-mesh with indices but resets it
        // to 0 when indexCount is 0.
        target.baseVertex = baseVertex;
        RecalculateSubMeshVertexRange(subMesh);
        if ((flags & kSetIndicesDontRecalculateBounds) == 0)
            RecalculateSubMeshBoundsAndNotify(subMesh);
    }
    // On these paths no index was compared with the vertex count, so the flag records that the
    // check is still to be done.
    if (reserveOnly || (flags & kSetIndicesDontCheckRange) != 0)
        m_IndicesNeedRangeCheck = true;
    SetChannelsDirty(0, true);
    return true;
}

// Resizes one sub-mesh's part of the buffer, moves the later sub-meshes along and copies the
// indices in. It tests only the sub-mesh number, and it writes to the shared data without
// unsharing it, so the caller must do both the other checks and the unsharing first, as SetIndices
// does.
void Mesh::SetIndicesUnchecked(int subMesh, uint32_t count, const void* indices, MeshTopology topology, int flags)
{
    SharedMeshData& shared = *m_SharedMeshData;
    if (subMesh < 0 || static_cast<size_t>(subMesh) >= shared.m_SubMeshes.size())
        return;
    const uint32_t size = shared.GetIndexSize();
    SubMesh& target = shared.m_SubMeshes[static_cast<size_t>(subMesh)];
    // A range that starts beyond the buffer (a damaged record) is moved to its end.
    const size_t first = std::min<size_t>(target.firstByte, shared.m_IndexBuffer.size());
    // Limited to the bytes that exist after first, so that the erase or insert below stays inside
    // the buffer even if indexCount claims more.
    const size_t oldBytes = std::min<size_t>(static_cast<size_t>(size) * target.indexCount,
                                             shared.m_IndexBuffer.size() - first);
    // Only the difference is removed or added, at the end of the old range, which carries the
    // later sub-meshes' bytes along unchanged. Growing from 6 to 9 16-bit indices inserts 6 zero
    // bytes, 12 bytes after first.
    const size_t newBytes = static_cast<size_t>(size) * count;
    if (newBytes < oldBytes)
        shared.m_IndexBuffer.erase(shared.m_IndexBuffer.begin() + first + newBytes,
                                   shared.m_IndexBuffer.begin() + first + oldBytes);
    else if (newBytes > oldBytes)
        shared.m_IndexBuffer.insert(shared.m_IndexBuffer.begin() + first + oldBytes, newBytes - oldBytes, uint8_t(0));
    target.firstByte = static_cast<uint32_t>(first);
    target.indexCount = count;
    target.topology = topology;
    // Each later sub-mesh starts where the one before it ends, so the loop must run upwards. A
    // 16-bit sub-mesh at byte 0 with 9 indices puts the next at byte 18.
    for (size_t j = static_cast<size_t>(subMesh) + 1; j < shared.m_SubMeshes.size(); ++j)
        shared.m_SubMeshes[j].firstByte = shared.m_SubMeshes[j - 1].firstByte + size * shared.m_SubMeshes[j - 1].indexCount;
    // When only reserving, newly added space stays zero and old indices that still fit keep their
    // values.
    if ((flags & kSetIndicesReserveOnly) != 0 || indices == nullptr)
        return;
    const bool sixteenBit = (flags & kSetIndices16Bit) != 0;
    uint8_t* destination = shared.m_IndexBuffer.data() + first;
    if (size == 2)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // The input width and the stored width are independent, so 16-bit input can fill a
            // 32-bit buffer and the reverse. Narrowing keeps only the low 16 bits, hence the test
            // in SetIndices.
            const uint16_t value = static_cast<uint16_t>(ReadIndex(indices, sixteenBit, i));
            std::memcpy(destination + i * 2u, &value, sizeof(value));
        }
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t value = ReadIndex(indices, sixteenBit, i);
            std::memcpy(destination + i * 4u, &value, sizeof(value));
        }
    }
}

// Growing adds sub-meshes at the end and shrinking drops the last ones with their indices.
// Shrinking relies on sub-meshes lying in the buffer in order, as SetIndicesUnchecked lays them
// out.
void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    UnshareMeshData();
    SharedMeshData& shared = *m_SharedMeshData;
    if (count == 0)
    {
        shared.m_IndexBuffer.clear();
        shared.m_SubMeshes.clear();
        return;
    }
    if (count < shared.m_SubMeshes.size())
    {
        // With sub-meshes at bytes 0, 12 and 30, a count of 2 leaves 30 bytes. The limit stops a
        // start beyond the end from growing the buffer with uninitialized bytes.
        const size_t cut = std::min<size_t>(shared.m_SubMeshes[count].firstByte, shared.m_IndexBuffer.size());
        shared.m_IndexBuffer.resize_uninitialized(cut);
        shared.m_SubMeshes.resize_uninitialized(count);
        return;
    }
    if (count > shared.m_SubMeshes.size())
    {
        while (shared.m_SubMeshes.size() < count)
        {
            SubMesh added;
            // The loop adds no bytes, so all new sub-meshes share this start until
            // SetIndicesUnchecked fills an earlier one and moves those behind it.
            added.firstByte = static_cast<uint32_t>(shared.m_IndexBuffer.size());
            shared.m_SubMeshes.push_back(added);
        }
        if (recalculateBounds)
            RecalculateBoundsAndNotify();
    }
}

// A real change of format drops all indices and sub-meshes instead of converting them, so both
// must be set again afterwards. Setting the current format keeps everything.
void Mesh::SetIndexFormat(IndexFormat format)
{
    if (format == GetIndexFormat())
        return;
    UnshareMeshData();
    m_SharedMeshData->m_SubMeshes.clear();
    m_SharedMeshData->m_IndexBuffer.clear();
    m_SharedMeshData->m_IndexFormat = format;
}

// Gives the indices as stored, without turning quads or strips into triangles. A sub-mesh number
// out of range gives an empty result and no log entry.
void Mesh::GetIndices(dynamic_array<uint32_t>& out, int subMesh, bool addBaseVertex) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
        return;
    const SubMesh& range = GetSubMesh(subMesh);
    ReadSubMeshIndices(*m_SharedMeshData, range, out);
    if (addBaseVertex && range.baseVertex != 0)
        for (uint32_t& index : out)
            index += range.baseVertex;
}

// Appends without clearing, so that GetAllTriangles can gather several sub-meshes in one array,
// and reports failure by status so that each caller decides what to log.
Mesh::TriangleStatus Mesh::AppendSubMeshTriangles(dynamic_array<uint32_t>& out, int subMesh, bool addBaseVertex) const
{
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
        return TriangleStatus::kSubMeshOutOfRange;
    const SubMesh& range = GetSubMesh(subMesh);
    if (range.topology != kMeshTopologyTriangles && range.topology != kMeshTopologyQuads &&
        range.topology != kMeshTopologyTriangleStrip)
        return TriangleStatus::kLinesOrPoints;
    dynamic_array<uint32_t> s(kMemTempAlloc);
    ReadSubMeshIndices(*m_SharedMeshData, range, s);
    const uint32_t base = addBaseVertex ? range.baseVertex : 0;
    const size_t n = s.size();
    if (range.topology == kMeshTopologyTriangles)
    {
        for (size_t i = 0; i < n; ++i)
            out.push_back(s[i] + base);
    }
    else if (range.topology == kMeshTopologyQuads)
    {
        // Quad 0 1 2 3 becomes triangles 0 1 2 and 0 2 3, which keep its winding. Up to three
        // indices left at the end are ignored.
        for (size_t q = 0; q + 4 <= n; q += 4)
        {
            const uint32_t t[6] = {s[q], s[q + 1], s[q + 2], s[q], s[q + 2], s[q + 3]};
            for (uint32_t index : t)
                out.push_back(index + base);
        }
    }
    else
    {
        // Each index from the third on forms a triangle with the two before it. The test adds to j
        // because n - 2 would wrap for a strip of fewer than two indices.
        for (size_t j = 0; j + 2 < n; ++j)
        {
            uint32_t a = s[j];
            uint32_t b = s[j + 1];
            const uint32_t c = s[j + 2];
            // A repeated index gives a triangle with no area, commonly used to join strips. It is
            // skipped, but j still advances, so later triangles keep their odd or even place.
            if (a == b || b == c || a == c)
                continue;
            // Every second triangle of a strip winds the other way, and the swap turns it back:
            // strip 0 1 2 3 gives 0 1 2 and then 2 1 3.
            if ((j & 1) != 0)
                std::swap(a, b);
            out.push_back(a + base);
            out.push_back(b + base);
            out.push_back(c + base);
        }
    }
    return TriangleStatus::kOk;
}

void Mesh::GetTriangles(dynamic_array<uint32_t>& out, int subMesh, bool addBaseVertex) const
{
    out.clear();
    switch (AppendSubMeshTriangles(out, subMesh, addBaseVertex))
    {
        case TriangleStatus::kSubMeshOutOfRange:
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed getting triangles. Submesh index is out of bounds.");
            break;
        case TriangleStatus::kLinesOrPoints:
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed getting triangles. Submesh topology is lines or points.");
            break;
        case TriangleStatus::kOk: break;
    }
}

// The base vertex is added so that triangles from all sub-meshes count vertices from the same
// start. Sub-meshes of lines or points are logged and skipped, and the rest are still gathered.
void Mesh::GetAllTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    for (int s = 0; s < GetSubMeshCount(); ++s)
        if (AppendSubMeshTriangles(out, s, true) == TriangleStatus::kLinesOrPoints)
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed getting triangles. Submesh topology is lines or points.");
}

// Keeps the lowest index and the span up to the highest, both without baseVertex: indices 5, 9 and
// 7 give firstVertex 5 and vertexCount 5.
void Mesh::RecalculateSubMeshVertexRange(int subMesh)
{
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
        return;
    UnshareMeshData();
    SubMesh& range = m_SharedMeshData->m_SubMeshes[static_cast<size_t>(subMesh)];
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    ReadSubMeshIndices(*m_SharedMeshData, range, indices);
    if (range.indexCount == 0 || indices.empty())
    {
        // baseVertex is reset only if the sub-mesh has no indices by its own count; one whose
        // indices are merely absent from the buffer keeps it.
        range.baseVertex = range.indexCount == 0 ? 0 : range.baseVertex;
        range.firstVertex = 0;
        range.vertexCount = 0;
        return;
    }
    const auto [low, high] = std::minmax_element(indices.begin(), indices.end());
    range.firstVertex = *low;
    range.vertexCount = *high - *low + 1;
}

// Checks against a vertex count given by the caller, which need not be the mesh's present one.
// Sub-meshes without indices pass.
bool Mesh::AreIndicesInRange(uint32_t vertexCount) const
{
    const SharedMeshData& shared = *m_SharedMeshData;
    if (shared.m_IndexBuffer.empty())
        return true;
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    for (const SubMesh& subMesh : shared.m_SubMeshes)
    {
        ReadSubMeshIndices(shared, subMesh, indices);
        for (uint32_t index : indices)
            if (static_cast<uint64_t>(index) + subMesh.baseVertex >= vertexCount)
                return false;
    }
    return true;
}

// The pointer leads into the shared buffer itself, so a later call that resizes the buffer, such
// as SetIndices, can leave it dangling. The elements are as wide as GetIndexSize says.
const uint8_t* Mesh::GetSubMeshIndexData(int subMesh) const
{
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
        return nullptr;
    const SubMesh& range = GetSubMesh(subMesh);
    if (m_SharedMeshData->GetSubMeshIndexBytes(range) == 0)
        return nullptr;
    return m_SharedMeshData->m_IndexBuffer.data() + range.firstByte;
}

// Reverses the bytes of each index in place, so a second call undoes the first. The width comes
// from the current index format, which must therefore match the buffer's contents.
void Mesh::SwapIndicesEndianess()
{
    UnshareMeshData();
    dynamic_array<uint8_t>& bytes = m_SharedMeshData->m_IndexBuffer;
    const uint32_t size = m_SharedMeshData->GetIndexSize();
    for (size_t at = 0; at + size <= bytes.size(); at += size)
        std::reverse(bytes.begin() + at, bytes.begin() + at + size);
}
