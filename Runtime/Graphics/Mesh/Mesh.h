#pragma once
// The mesh asset: vertex data in typed channels over up to four streams, an index buffer cut
// into sub-meshes, bind poses and skin weights, local bounds and the GPU buffers made from them.
// The geometry lives in a reference-counted SharedMeshData that render nodes, device commands
// and jobs hold their own references to; every edit first makes the mesh's record private
// (copy-on-write), so a frame in flight keeps reading what it started with. Edits only set dirty
// bits and tell the mesh's users ("OnDidModifyMesh"); the GPU buffers are rebuilt the next time
// someone asks for the vertex streams.
//
//   Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
//   mesh->SetVertices(positions, 4);
//   mesh->SetSubMeshCount(1, true);
//   mesh->SetIndices(indices, 6, 0, kMeshTopologyTriangles, Mesh::kSetIndicesKeepPhysics, 0);
//   mesh->RecalculateNormals();
//   VertexStreamSet streams;
//   mesh->GetVertexStreams(streams, nullptr);      // uploads what changed
//
// Main thread only, except the reference counting of the shared record.
#include <cstdint>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/CollisionMeshData.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/StreamingInfo.h"

class Mesh;
class MeshVertexFormat;
struct CompressedMesh;
struct MeshUploadCommand;
class MessageIdentifier;


// Told when a mesh it watches goes away or changes its bounds.
class MeshListener
{
public:
    virtual ~MeshListener() = default;
    virtual void OnMeshDestroyed(Mesh& mesh) = 0;
    virtual void OnMeshBoundsChanged(Mesh& mesh) = 0;
};

// What one sub-mesh draws.
struct MeshDrawRange
{
    int32_t topology = kMeshTopologyTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject)

public:
    // SetIndices flags.
    enum SetIndicesFlags : int
    {
        kSetIndices16Bit = 0x1,
        kSetIndicesKeepPhysics = 0x4,
        kSetIndicesReserveOnly = 0x8,
        kSetIndicesWholeMesh = 0x10,
        kSetIndicesDontRecalculateBounds = 0x20,
        kSetIndicesDontCheckRange = 0x40,
    };
    enum DirtyFlags : uint8_t
    {
        kDirtyVertexData = 0x1,
        kDirtyIndexData = 0x2,
    };

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    // Before destruction: tells users and listeners, releases GPU buffers, the shared record and
    // the mesh ID.
    void CleanupBeforeDestroy() override;
    // Makes the kit collision meshes the usage flags ask for, uploads (and, unless readable,
    // drops the CPU copy), then takes a mesh ID; a streamed mesh takes over its upload instead.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // On the loading thread: a mesh whose vertex bytes lie in their own file starts reading them.
    void AwakeOnLoadingThread() override;
    void AwakeFromLoadThreaded();
    // Fills the command with the mesh's file range, layouts, index bytes and name; the mesh takes
    // the device's layout (still without bytes).
    void PrepareAsyncUpload(MeshUploadCommand& command);
    // Main thread: takes over the buffers the upload made (or logs "Failed loading async data
    // for mesh") and lets the command go.
    void CompleteAsyncUpload();
    bool HasPendingAsyncUpload() const { return m_AsyncUploadCommand != nullptr; }
    // The pending upload's request and version in the upload manager; zero without one.
    AsyncUploadHandle GetAsyncUploadRequest() const;
    size_t GetRuntimeMemorySize() const { return static_cast<size_t>(m_MeshBuffers.GetMemorySize()); }

    // Shared record ---------------------------------------------------------------------------
    // Makes the record private (a copy when another holder has a reference).
    void UnshareMeshData();
    // A reference of the current record for the caller, who releases it.
    SharedMeshData* AcquireSharedMeshData() const;
    const SharedMeshData& GetSharedMeshData() const { return *m_SharedMeshData; }
    const VertexData& GetVertexData() const { return m_SharedMeshData->m_VertexData; }
    // The record made private, for the readers of stored forms that fill it wholesale; the
    // caller marks what it changed (SetChannelsDirty).
    SharedMeshData& GetWritableSharedMeshData()
    {
        UnshareMeshData();
        return *m_SharedMeshData;
    }

    // Upload ----------------------------------------------------------------------------------
    // The index buffer and vertex buffers (uploading first when CPU data is there and something
    // changed), followed by the additional mesh's buffers. False with an error when the
    // combination exceeds 8 streams, and false when the index buffer was refused at upload.
    bool GetVertexStreams(VertexStreamSet& streams, Mesh* additional);
    // Uploads what the dirty bits say.
    void CreateMesh();
    void UploadMeshData(bool markNoLongerReadable);
    // Converts the channels the device cannot fetch into formats it can.
    void AdjustVertexFormatForDevice();
    void UnloadGPUBuffers();
    const MeshBuffers& GetMeshBuffers() const { return m_MeshBuffers; }
    MeshVertexFormat* GetVertexFormat() const { return m_VertexFormat; }
    uint8_t GetDirtyFlags() const { return m_DirtyFlags; }
    // What to draw for a sub-mesh: with the flag a strip, without it quads, draw their
    // triangle-list form.
    MeshDrawRange GetSubMeshDrawRange(int subMesh, bool stripsAsTriangles) const;

    // Notification --------------------------------------------------------------------------
    void SetChannelsDirty(ShaderChannelMask changed, bool indicesChanged);
    void NotifyObjectUsers(const MessageIdentifier& message);
    void AddObjectUser(Object* user);
    void RemoveObjectUser(Object* user);
    void AddMeshListener(MeshListener* listener);
    void RemoveMeshListener(MeshListener* listener);
    void RecalculateBoundsAndNotify();
    void RecalculateSubMeshBoundsAndNotify(int subMesh);

    // Vertex count and channels -------------------------------------------------------------
    void ResizeVertices(uint32_t vertexCount, ShaderChannelMask mask);
    void ResizeVertices(uint32_t vertexCount, ShaderChannelMask mask, ShaderChannelMask reformatMask,
                        const ChannelFormat* formats);
    void AddChannels(ShaderChannelMask mask);
    void AddChannels(ShaderChannelMask mask, const ChannelFormat* formats);
    void RemoveChannels(ShaderChannelMask mask);
    VertexChannelOrder GetDefaultChannelOrder(ShaderChannelMask mask) const;
    uint32_t GetVertexCount() const { return m_SharedMeshData->m_VertexData.GetVertexCount(); }
    bool HasChannel(int channel) const { return m_SharedMeshData->m_VertexData.HasChannel(channel); }
    ShaderChannelMask GetAvailableChannels() const { return m_SharedMeshData->m_VertexData.GetChannelMask(); }

    // Channel arrays --------------------------------------------------------------------------
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    // Set 0 to 7 of 1 to 4 floats; anything else does nothing.
    void SetUV(int set, const float* values, int dimension, uint32_t count);
    // Getters into the caller's array of GetVertexCount() elements: any stored format is
    // converted, an absent channel reads as zeros.
    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetTangents(Vector4f* out) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColors(ColorRGBAf* out) const;
    void GetUV(int set, int dimension, float* out) const;
    // Any channel converted to dimension (1 to 4) floats per vertex; nothing for other values.
    void GetChannelAsFloats(int channel, int dimension, float* out) const;
    // Typed views (null when the channel is not in that form).
    StrideIterator<Vector3f> GetPositionBegin() const;
    StrideIterator<Vector3f> GetPositionEnd() const;
    StrideIterator<Vector3f> GetNormalBegin() const;
    StrideIterator<Vector4f> GetTangentBegin() const;
    StrideIterator<ColorRGBA32> GetColorBegin() const;
    StrideIterator<ColorRGBA32> GetColorEnd() const;

    bool SetBoneWeights(const BoneWeights4* weights, uint32_t count);
    void SetBoneWeightsRaw(const BoneWeights4* weights, uint32_t count);
    int GetBonesPerVertex() const;

    // Indices and sub-meshes ------------------------------------------------------------------
    // UInt32 indices unless kSetIndices16Bit. Refused (false, with an error) for a null array, a
    // sub-mesh out of range, a triangle list whose count is not a multiple of 3, an index that
    // reaches past the vertices (unless reserve-only or unchecked) and a 32-bit index that a
    // 16-bit index buffer cannot hold.
    bool SetIndices(const void* indices, uint32_t count, int subMesh, MeshTopology topology, int flags,
                    uint32_t baseVertex);
    void SetIndicesUnchecked(int subMesh, uint32_t count, const void* indices, MeshTopology topology, int flags);
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    int GetSubMeshCount() const { return static_cast<int>(m_SharedMeshData->m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SharedMeshData->m_SubMeshes[static_cast<size_t>(index)]; }
    void SetIndexFormat(IndexFormat format);
    IndexFormat GetIndexFormat() const { return static_cast<IndexFormat>(m_SharedMeshData->m_IndexFormat); }
    // The sub-mesh as a triangle list (quads and strips turned into triangles); an error and
    // nothing for a sub-mesh out of range or of lines or points.
    void GetTriangles(dynamic_array<uint32_t>& out, int subMesh, bool addBaseVertex) const;
    void GetAllTriangles(dynamic_array<uint32_t>& out) const;
    // The sub-mesh's indices as stored (widened to 32 bits), with its base vertex when asked.
    void GetIndices(dynamic_array<uint32_t>& out, int subMesh, bool addBaseVertex) const;
    void RecalculateSubMeshVertexRange(int subMesh);
    bool AreIndicesInRange(uint32_t vertexCount) const;
    // The sub-mesh's bytes in the index buffer (null with no indices).
    const uint8_t* GetSubMeshIndexData(int subMesh) const;
    void SwapIndicesEndianess();

    // Whole mesh ------------------------------------------------------------------------------
    void RecalculateBounds();
    void RecalculateSubMeshBounds(int subMesh);
    void RecalculateNormals();
    void Clear(bool keepVertexLayout);
    float GetMeshMetric(int uvSet) const;

    const AABB& GetBounds() const { return m_LocalAABB; }
    void SetBounds(const AABB& bounds) { m_LocalAABB = bounds; }
    bool GetIsReadable() const { return m_IsReadable; }
    // Whether the vertex bytes are still on the CPU: an upload that marks the mesh no longer
    // readable drops them (unless asked to keep them), and a streamed mesh never has them.
    bool HasVertexData() const { return m_SharedMeshData->m_VertexData.GetDataPtr() != nullptr; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    uint32_t GetMeshID() const { return m_MeshID; }
    int GetMaxBoneIndex();
    void ClearSkinCache();
    int32_t GetInstantiatedFrom() const { return m_InstantiatedFrom; }
    void SetInstantiatedFrom(int32_t filterInstanceID) { m_InstantiatedFrom = filterInstanceID; }

    // Stored settings -------------------------------------------------------------------------
    // 0 stores the mesh as it is; 1 to 3 the lossy packed form of that level.
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = static_cast<uint8_t>(level); }
    bool GetKeepVertices() const { return m_KeepVertices; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    // The kit collision meshes the usage flags ask for, made on first use.
    CollisionMeshData& GetCollisionMesh() { return m_CollisionMesh; }
    const CollisionMeshData& GetCollisionMesh() const { return m_CollisionMesh; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    void SetBlendShapeData(const BlendShapeData& shapes) { m_Shapes = shapes; }
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    dynamic_array<uint32_t>& GetBoneNameHashesForWrite() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_SharedMeshData->m_BindPose; }
    void SetBindPoses(const Matrix4x4f* poses, size_t count);
    const dynamic_array<MinMaxAABB>& GetBonesAABB() const { return m_BonesAABB; }
    // The per-bone bounds of the skinned vertices in each bone's bind space; cleared with
    // "Bone index is not within the number of bones." when a weight names a bone past the
    // bind poses.
    void UpdateBonesAABB();
    // Where the vertex bytes lie when they are kept outside the stored object (empty path: inside).
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    void SetStreamData(const StreamingInfo& info) { m_StreamData = info; }

    // Copies the other mesh's geometry, bounds and readability (the name stays).
    void CopyGeometryFrom(const Mesh& other);

private:
    enum class TriangleStatus
    {
        kOk,
        kSubMeshOutOfRange,
        kLinesOrPoints,
    };
    TriangleStatus AppendSubMeshTriangles(dynamic_array<uint32_t>& out, int subMesh, bool addBaseVertex) const;
    // Adds the channel in the format (converting one that is there) and copies count elements of
    // elementSize bytes from values through the channel's iterator.
    void SetChannelData(int channel, ChannelFormat format, const void* values, uint32_t count, uint32_t elementSize);
    // The body of the normal, tangent and colour setters: a null array or a count of 0 removes the
    // channel, a count other than the vertex count is refused with an error.
    void SetChannelArray(int channel, ChannelFormat format, const void* values, uint32_t count, uint32_t elementSize);
    // Reads the channel into a flat array of the format.
    void GetChannelData(int channel, ChannelFormat format, void* out) const;
    // The index check of upload: false (logged) when an index reaches past the vertices.
    bool CheckIndexRanges() const;
    void TriangulateForUpload(dynamic_array<uint8_t>& scratch);
    // After a read: the checks of the stored geometry and the decompression of the packed form.
    void FinishReading(bool compressed, const CompressedMesh& packed);
    // Logs why and empties the geometry read so far.
    void RefuseStoredGeometry(const char* reason);
    void UploadVertexBuffers();
    void ReleaseSkinningBuffers();

    SharedMeshData* m_SharedMeshData = nullptr;
    MeshVertexFormat* m_VertexFormat = nullptr;
    MeshBuffers m_MeshBuffers;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_DirtyFlags = kDirtyVertexData | kDirtyIndexData;
    // Indices were stored without their range check (reserved or unchecked) or read from a
    // file: the next upload checks them once.
    bool m_IndicesNeedRangeCheck = false;
    // The last upload refused the index buffer: nothing is drawn until the indices change.
    bool m_IndexBufferRefused = false;
    AABB m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    dynamic_array<MinMaxAABB> m_BonesAABB;
    int32_t m_MaxBoneIndex = -1;
    bool m_CollisionDataOutOfDate = false;
    CollisionMeshData m_CollisionMesh;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    dynamic_array<Object*> m_ObjectUsers;
    dynamic_array<MeshListener*> m_MeshListeners;
    int32_t m_InstantiatedFrom = 0;
    float m_MeshMetrics[2] = {1.0f, 1.0f};
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    StreamingInfo m_StreamData;
    MeshUploadCommand* m_AsyncUploadCommand = nullptr;
};
