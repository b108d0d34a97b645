// The mesh's life: construction, copy-on-write of its shared record, upload to the GPU, users
// and listeners, and the end.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Mesh/MeshIDGenerator.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Finite on purpose: CreateMesh puts this in place of bounds whose centre fails its finiteness
// test, so the replaced value passes that same test.
const AABB kEmptyBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
// Quoted in the error text of GetVertexStreams. The limit itself is applied by
// AppendVertexStreams, so the two have to agree.
constexpr int kMaxCombinedStreams = 8;

// Quads a, b, c, d as triangles a, b, c and a, c, d.
template <class Index>
void AppendQuadTriangles(const Index* indices, uint32_t count, dynamic_array<Index>& out)
{
    // A trailing part of fewer than four indices is dropped: 10 indices give two quads, that is 12
    // triangle indices, and the last two are ignored.
    for (uint32_t q = 0; q + 4 <= count; q += 4)
    {
        const Index t[6] = {indices[q], indices[q + 1], indices[q + 2], indices[q], indices[q + 2], indices[q + 3]};
        out.insert(out.end(), t, t + 6);
    }
}

// Triangle j of a strip is s[j], s[j+1], s[j+2], the first two swapped for odd j; triangles with
// two equal indices are left out.
template <class Index>
void AppendStripTriangles(const Index* indices, uint32_t count, dynamic_array<Index>& out)
{
    // Written as j + 2 < count because count - 2 would wrap around for a count of 0 or 1 and run
    // far past the indices.
    for (uint32_t j = 0; j + 2 < count; ++j)
    {
        Index a = indices[j];
        Index b = indices[j + 1];
        const Index c = indices[j + 2];
        if (a == b || b == c || a == c)
            continue;
        // The parity is that of the position in the strip, not of the triangles written, so a
        // skipped degenerate triangle does not flip the winding of those after it. The strip 0, 1,
        // 2, 3 gives 0, 1, 2 and then 2, 1, 3.
        if ((j & 1) != 0)
            std::swap(a, b);
        const Index t[3] = {a, b, c};
        out.insert(out.end(), t, t + 3);
    }
}

// Converts one sub-mesh's quads or strip and appends the result to scratch as raw bytes of the
// same index size. The topology must be one of those two: whatever is not quads is read as a
// strip.
template <class Index>
void AppendTriangulated(const uint8_t* bytes, uint32_t count, int32_t topology, dynamic_array<uint8_t>& scratch)
{
    // The indices are copied into a typed array first, so the byte pointer needs no particular
    // alignment. The count test keeps memcpy from being handed the pointer of an empty array.
    dynamic_array<Index> indices(count, kMemTempAlloc);
    if (count > 0)
        std::memcpy(indices.data(), bytes, count * sizeof(Index));
    dynamic_array<Index> triangles(kMemTempAlloc);
    if (topology == kMeshTopologyQuads)
        AppendQuadTriangles(indices.data(), count, triangles);
    else
        AppendStripTriangles(indices.data(), count, triangles);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(triangles.data());
    scratch.insert(scratch.end(), begin, begin + triangles.size() * sizeof(Index));
}
} // namespace

// A mesh starts with a record of its own. m_SharedMeshData then stays non-null until
// CleanupBeforeDestroy, and most methods here dereference it without a test.
Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BonesAABB(label), m_ObjectUsers(label), m_MeshListeners(label), m_Shapes(label),
      m_BoneNameHashes(label)
{
    m_SharedMeshData = SharedMeshData::Create(label);
}

Mesh::~Mesh()
{
    // A mesh destroyed without its clean-up (never registered) still gives its record back.
    if (m_SharedMeshData != nullptr)
        m_SharedMeshData->Release();
    m_SharedMeshData = nullptr;
}

// Users and listeners are told first, while the record and the GPU buffers still exist for them to
// look at. Afterwards the record pointer is null, so methods that read geometry must not be called
// any more.
void Mesh::CleanupBeforeDestroy()
{
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    m_ObjectUsers.clear();
    // The member list is emptied before the calls, so a listener that removes itself from inside
    // OnMeshDestroyed finds nothing to erase and does not disturb this loop.
    dynamic_array<MeshListener*> listeners(m_MeshListeners, kMemTempAlloc);
    m_MeshListeners.clear();
    for (MeshListener* listener : listeners)
        listener->OnMeshDestroyed(*this);
    UnloadGPUBuffers();
    m_CollisionMesh.Release();
    ReleaseMeshUploadCommand(m_AsyncUploadCommand);
    m_AsyncUploadCommand = nullptr;
    if (m_SharedMeshData != nullptr)
        m_SharedMeshData->Release();
    m_SharedMeshData = nullptr;
    // An ID of 0 means none was allocated; resetting it afterwards keeps a second clean-up from
    // freeing the same ID twice.
    if (m_MeshID != 0)
        FreeMeshID(m_MeshID);
    m_MeshID = 0;
    Super::CleanupBeforeDestroy();
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_StreamData.path.empty())
    {
        // Streamed vertex bytes reach the GPU only through the loading thread's command; a mesh
        // whose loading-thread step did not run has nothing to upload.
        if (m_AsyncUploadCommand != nullptr)
            CompleteAsyncUpload();
    }
    else
    {
        // The kit collision meshes the usage flags ask for and the file did not carry are made
        // while the vertices are still here: the upload may drop them.
        m_CollisionMesh.CreateIfNeeded(*this);
        // The argument repeats what m_IsReadable already says, so the flag does not change here.
        // For an unreadable mesh the upload may go on to drop the CPU copies.
        UploadMeshData(!m_IsReadable);
    }
    // Awaking again keeps the ID the mesh already has; it is given back in CleanupBeforeDestroy.
    if (m_MeshID == 0)
        m_MeshID = AllocateMeshID();
}

void Mesh::AwakeOnLoadingThread()
{
    Super::AwakeOnLoadingThread();
    AwakeFromLoadThreaded();
}

void Mesh::AwakeFromLoadThreaded()
{
    // Without a stream nothing happens here: the kit collision meshes the usage flags ask for are
    // made by the main-thread awake step, because the physics module's cooking object serves
    // one thread only.
    if (m_StreamData.path.empty() || m_AsyncUploadCommand != nullptr)
        return;
    // This pointer is the mark AwakeFromLoad looks for to know that a streamed upload is pending,
    // and it also keeps a second call from starting another one.
    m_AsyncUploadCommand = AcquireMeshUploadCommand();
    PrepareAsyncUpload(*m_AsyncUploadCommand);
    // Submitted last, once the paths, layouts and index bytes are all filled in.
    SubmitMeshUploadCommand(*m_AsyncUploadCommand);
}

// Fills the command with the place of the vertex bytes in the file, the layout they have there,
// the layout the device needs, and the indices if they can go up unchanged. It also switches the
// mesh to the device layout, although no vertex bytes have been read yet.
void Mesh::PrepareAsyncUpload(MeshUploadCommand& command)
{
    command.fileOffset = m_StreamData.offset;
    command.byteSize = m_StreamData.size;
    command.path = m_StreamData.path;
    command.name = GetName();
    const int32_t collision = kMeshUsageConvexCollision | kMeshUsageTriangleCollision;
    // Asks for the vertex bytes to be kept after the upload. CompleteAsyncUpload finds them in
    // collisionBytes and makes the collision meshes from them on the main thread.
    command.keepBytesForCollision = (m_MeshUsageFlags & collision) != 0;
    VertexData& data = GetWritableSharedMeshData().m_VertexData;
    // The file's layout has to be saved before the mesh's own layout is overwritten below; it is
    // what describes the bytes as they are stored.
    data.CopyLayout(command.sourceLayout);
    command.sourceLayout.UpdateStreams();
    ChannelFormat formats[kShaderChannelCount];
    ShaderChannelMask changed = 0;
    AdjustChannelFormatsForDevice(VertexFormatSupport(), data, formats, changed);
    command.sourceLayout.CopyLayout(command.destinationLayout);
    if (changed != 0)
        command.destinationLayout.SetLayout(data.GetVertexCount(), changed, 0,
                                            GetDefaultChannelOrder(data.GetChannelMask()), formats);
    // From now on the mesh describes the bytes as the GPU will hold them.
    command.destinationLayout.CopyLayout(data);

    // Indices the device can take as they are travel with the command; quads, strips and indices
    // past the vertices are left to the mesh's own upload, which converts or refuses them.
    const SharedMeshData& shared = *m_SharedMeshData;
    // One quad or strip sub-mesh is enough to hold back the whole index buffer, since all
    // sub-meshes share it. A count of 0 then leaves the work to CreateMesh, started from
    // CompleteAsyncUpload.
    bool plain = !shared.m_IndexBuffer.empty() && AreIndicesInRange(data.GetVertexCount());
    for (const SubMesh& subMesh : shared.m_SubMeshes)
        plain = plain && subMesh.topology != kMeshTopologyQuads && subMesh.topology != kMeshTopologyTriangleStrip;
    command.indexStride = shared.m_IndexFormat == kIndexFormatUInt32 ? 4 : 2;
    command.indexBytes.clear();
    command.indexCount = 0;
    if (plain)
    {
        // The division drops an incomplete index at the end: 7 bytes of 16-bit indices give a
        // count of 3, and 6 bytes are copied.
        command.indexCount = static_cast<uint32_t>(shared.m_IndexBuffer.size() / command.indexStride);
        command.indexBytes.assign(shared.m_IndexBuffer.begin(),
                                  shared.m_IndexBuffer.begin() + size_t(command.indexCount) * command.indexStride);
    }
}

// Waits for the command, takes over its buffers, makes the collision meshes, and uploads the
// indices here if the command did not carry them. On success and on failure alike the command is
// released and the pointer cleared at the end.
void Mesh::CompleteAsyncUpload()
{
    MeshUploadCommand* command = m_AsyncUploadCommand;
    if (WaitForMeshUpload(*command) == kMeshUploadBuffersCreated && IsGfxDevice())
    {
        // The buffers become the mesh's; the bytes they were filled from never enter it.
        GfxDevice& device = GetGfxDevice();
        m_MeshBuffers.ReleaseAll(device);
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            // Ownership moves with the pointer: the command's copy is nulled so that releasing the
            // command cannot also give up a buffer the mesh now holds.
            m_MeshBuffers.vertexBuffers[s] = command->vertexBuffers[s];
            command->vertexBuffers[s] = nullptr;
        }
        m_MeshBuffers.indexBuffer = command->indexBuffer;
        command->indexBuffer = nullptr;
        m_VertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(GetVertexData().GetChannels());
        // The vertex flag must be clear before the CreateMesh call below. With it set,
        // UploadVertexBuffers would find no vertex bytes on the CPU and release the buffers just
        // taken over.
        m_DirtyFlags &= static_cast<uint8_t>(~(kDirtyVertexData | kDirtyIndexData));
        if (!command->collisionBytes.empty())
        {
            // The kit collision meshes the usage flags ask for, made from the uploaded bytes
            // lent to the mesh for the call.
            VertexData& data = GetWritableSharedMeshData().m_VertexData;
            data.SetExternalData(command->collisionBytes.data());
            m_CollisionMesh.CreateIfNeeded(*this);
            // Ends the loan before the bytes it points to are freed on the next line; the other
            // order would leave the mesh pointing at freed memory.
            data.Deallocate();
            command->collisionBytes.clear_dealloc();
        }
        if (m_MeshBuffers.indexBuffer == nullptr && !m_SharedMeshData->m_IndexBuffer.empty())
        {
            // The command left these indices to the mesh (see PrepareAsyncUpload).
            m_DirtyFlags |= kDirtyIndexData;
            CreateMesh();
        }
        else
            m_IndicesNeedRangeCheck = false;
        if (!m_KeepIndices)
        {
            // The record may be shared, so the indices are dropped from a copy of the mesh's own
            // and other holders keep theirs.
            UnshareMeshData();
            m_SharedMeshData->m_IndexBuffer.clear_dealloc();
        }
    }
    else
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Failed loading async data for mesh");
    m_AsyncUploadCommand = nullptr;
    ReleaseMeshUploadCommand(command);
}

// Gives a default handle when no upload is pending, which is the case before the loading-thread
// step and again after CompleteAsyncUpload.
AsyncUploadHandle Mesh::GetAsyncUploadRequest() const
{
    AsyncUploadHandle handle;
    if (m_AsyncUploadCommand != nullptr)
    {
        handle.command = m_AsyncUploadCommand->request;
        handle.version = m_AsyncUploadCommand->requestVersion;
    }
    return handle;
}

// Copy-on-write step to run before changing the record in place. It may replace m_SharedMeshData,
// so references and pointers into the old record taken earlier must be fetched again afterwards.
void Mesh::UnshareMeshData()
{
    if (m_SharedMeshData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = SharedMeshData::CreateCopy(*m_SharedMeshData, GetMemoryLabel());
    m_SharedMeshData->Release();
    m_SharedMeshData = copy;
}

// The caller owes one release for the reference it gets. While that is outstanding the count is
// above 1, so UnshareMeshData makes a copy instead of letting the record change under the holder.
SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_SharedMeshData->AddRef();
    return m_SharedMeshData;
}

void Mesh::ReleaseSkinningBuffers()
{
    // No skinning buffers are made on this platform's devices; nothing to release.
}

void Mesh::ClearSkinCache()
{
    m_BonesAABB.clear();
    // The converted bone weights live in the shared record, so they are freed only when no one
    // else holds it; another holder could still be reading them.
    if (m_SharedMeshData->GetRefCount() == 1)
    {
        m_SharedMeshData->m_BoneWeights1.clear_dealloc();
        m_SharedMeshData->m_BoneWeights2.clear_dealloc();
        m_SharedMeshData->m_BoneWeights4.clear_dealloc();
    }
    // Back to "not computed", so the next GetMaxBoneIndex scans the vertices again.
    m_MaxBoneIndex = -1;
    ReleaseSkinningBuffers();
}

// Scans the blend indices once and caches the result. -1 means not computed or nothing to scan,
// and is tried again on the next call; -2 means a negative index was met, and is cached like a
// real result.
int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    const VertexData& data = GetVertexData();
    if (!data.HasChannel(kShaderChannelBlendIndices) || data.GetDataPtr() == nullptr)
        return -1;
    const ChannelInfo& info = data.GetChannel(kShaderChannelBlendIndices);
    // Room for four integers per vertex whatever the channel's own dimension, because the data is
    // converted to a four-component format. Component 1 of vertex 3 is therefore at 3 * 4 + 1 =
    // 13.
    dynamic_array<int32_t> indices(static_cast<size_t>(GetVertexCount()) * 4, kMemTempAlloc);
    GetChannelData(kShaderChannelBlendIndices, ChannelFormat{kVertexFormatSInt32, 4}, indices.data());
    int result = -1;
    for (size_t v = 0; v < GetVertexCount(); ++v)
    {
        // Goes by the dimension of the stored channel, so components that exist only in the
        // converted copy do not count towards the maximum.
        for (int k = 0; k < info.GetDimension(); ++k)
        {
            const int32_t index = indices[v * 4 + static_cast<size_t>(k)];
            if (index < 0)
            {
                m_MaxBoneIndex = -2;
                return m_MaxBoneIndex;
            }
            result = std::max(result, index);
        }
    }
    m_MaxBoneIndex = result;
    return result;
}

// Tests the original indices of the sub-meshes and stops at the first bad one, so one call logs at
// most one error. The triangles made for quads and strips reuse these same indices and need no
// test of their own.
bool Mesh::CheckIndexRanges() const
{
    const SharedMeshData& shared = *m_SharedMeshData;
    const uint64_t vertexCount = GetVertexCount();
    const uint32_t size = shared.GetIndexSize();
    for (size_t s = 0; s < shared.m_SubMeshes.size(); ++s)
    {
        const SubMesh& subMesh = shared.m_SubMeshes[s];
        const uint32_t bytes = shared.GetSubMeshIndexBytes(subMesh);
        const uint8_t* data = shared.m_IndexBuffer.data() + subMesh.firstByte;
        for (uint32_t at = 0; at < bytes; at += size)
        {
            uint32_t index = 0;
            if (size == 2)
            {
                uint16_t value;
                std::memcpy(&value, data + at, sizeof(value));
                index = value;
            }
            else
            {
                std::memcpy(&index, data + at, sizeof(index));
            }
            // Added in 64 bits, since a large index plus the base vertex could wrap in 32 bits and
            // look valid. With 100 vertices and base vertex 90, index 9 reaches vertex 99 and
            // passes, while index 10 reaches 100 and is refused.
            if (static_cast<uint64_t>(index) + subMesh.baseVertex >= vertexCount)
            {
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                       "Mesh '%s': sub-mesh %d has index %u (base vertex %u) beyond its %u vertices; "
                                       "its index buffer is not uploaded and the mesh is not drawn",
                                       GetName(), static_cast<int>(s), index, subMesh.baseVertex,
                                       static_cast<unsigned>(vertexCount));
                return false;
            }
        }
    }
    return true;
}

// Appends the triangles of quad and strip sub-meshes to scratch, which already holds the original
// indices, and notes in each sub-mesh where its triangles lie. It writes to the shared record, so
// the caller must have unshared it first.
void Mesh::TriangulateForUpload(dynamic_array<uint8_t>& scratch)
{
    SharedMeshData& shared = *m_SharedMeshData;
    const uint32_t size = shared.GetIndexSize();
    for (SubMesh& subMesh : shared.m_SubMeshes)
    {
        // Reset for all sub-meshes, so one that is no longer a quad or strip, or has too few
        // indices, does not keep a range from an earlier upload.
        subMesh.triangulatedFirstByte = 0;
        subMesh.triangulatedIndexCount = 0;
        const bool quads = subMesh.topology == kMeshTopologyQuads && subMesh.indexCount >= 4;
        const bool strip = subMesh.topology == kMeshTopologyTriangleStrip && subMesh.indexCount >= 3;
        if (!quads && !strip)
            continue;
        const uint32_t bytes = shared.GetSubMeshIndexBytes(subMesh);
        const size_t before = scratch.size();
        // The offset counts from the start of the whole index buffer. With 16 bytes of original
        // 16-bit indices forming two quads, the triangles start at byte 16 and number 12.
        subMesh.triangulatedFirstByte = static_cast<uint32_t>(before);
        if (size == 2)
            AppendTriangulated<uint16_t>(shared.m_IndexBuffer.data() + subMesh.firstByte, bytes / 2, subMesh.topology,
                                         scratch);
        else
            AppendTriangulated<uint32_t>(shared.m_IndexBuffer.data() + subMesh.firstByte, bytes / 4, subMesh.topology,
                                         scratch);
        subMesh.triangulatedIndexCount = static_cast<uint32_t>((scratch.size() - before) / size);
    }
}

// Brings the GPU's vertex streams in line with the CPU data: a stream with bytes is uploaded, and
// a buffer whose stream has none is released. Calling it after the CPU copy was dropped would
// therefore throw the GPU copy away.
void Mesh::UploadVertexBuffers()
{
    GfxDevice& device = GetGfxDevice();
    const VertexData& data = GetVertexData();
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = data.GetStream(s);
        if (stream.channelMask != 0 && data.GetVertexCount() > 0 && data.GetDataPtr() != nullptr)
        {
            GfxBufferDesc desc;
            // Widened before the multiplication so that a large vertex count times the stride does
            // not wrap in 32 bits.
            desc.size = static_cast<uint64_t>(data.GetVertexCount()) * stream.stride;
            desc.stride = stream.stride;
            desc.target = kGfxBufferTargetVertex;
            desc.usage = kGfxBufferUsageStatic;
            m_MeshBuffers.UpdateVertexBuffer(device, s, desc, data.GetDataPtr() + stream.offset, GetName());
        }
        else if (m_MeshBuffers.vertexBuffers[s] != nullptr)
        {
            m_MeshBuffers.ReleaseVertexBuffer(device, s);
        }
        else
        {
            break;
        }
    }
    // Looked up again on each upload because the channels may have changed since the last one.
    m_VertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(data.GetChannels());
}

// Uploads what the dirty flags name. Indices of quads and strips go up twice over, as they are and
// as triangles behind them, so that GetSubMeshDrawRange can pick either form.
void Mesh::CreateMesh()
{
    const Vector3f& c = m_LocalAABB.m_Center;
    // One number stands for all three coordinates: a NaN or infinity in one of them carries
    // through the sum. Very large finite centres fail as well, since 2e19 squared is about 4e38,
    // beyond the range of a float.
    const float squared = c.x * c.x + c.y * c.y + c.z * c.z;
    if (!std::isfinite(squared))
    {
        const Vector3f& e = m_LocalAABB.m_Extent;
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity "
                               "or NANs) due to errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, "
                               "%.2f). Please make sure the mesh is exported without any errors.",
                               GetName(), c.x - e.x, c.y - e.y, c.z - e.z, c.x + e.x, c.y + e.y, c.z + e.z);
        m_LocalAABB = kEmptyBounds;
        Clear(true);
        return;
    }
    // Without a device the data waits, dirty, for one.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();

    const bool indicesDirty = (m_DirtyFlags & kDirtyIndexData) != 0;
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    bool useScratch = false;
    if (indicesDirty && !m_SharedMeshData->m_IndexBuffer.empty())
    {
        bool needsTriangles = false;
        for (const SubMesh& subMesh : m_SharedMeshData->m_SubMeshes)
            needsTriangles = needsTriangles || subMesh.topology == kMeshTopologyQuads ||
                             subMesh.topology == kMeshTopologyTriangleStrip;
        if (needsTriangles)
        {
            scratch = m_SharedMeshData->m_IndexBuffer;
            // TriangulateForUpload records its ranges in the sub-meshes, so the record has to be
            // the mesh's own by then. This must also come before the reference taken below, which
            // would force a copy on its own.
            UnshareMeshData();
            TriangulateForUpload(scratch);
            useScratch = true;
        }
    }

    // Keeps the record alive and unchanged while the device is given pointers into it; the
    // reference is handed to the device at the end for release.
    SharedMeshData* handed = AcquireSharedMeshData();
    if ((m_DirtyFlags & kDirtyVertexData) != 0)
        UploadVertexBuffers();
    if (indicesDirty)
    {
        const SharedMeshData& shared = *m_SharedMeshData;
        const uint32_t size = shared.GetIndexSize();
        const uint8_t* bytes = useScratch ? scratch.data() : shared.m_IndexBuffer.data();
        const size_t byteCount = useScratch ? scratch.size() : shared.m_IndexBuffer.size();
        const uint64_t count = byteCount / size;
        // Cleared on each index upload, so corrected indices lift an earlier refusal. While it is
        // set, GetVertexStreams returns false.
        m_IndexBufferRefused = false;
        if (m_IndicesNeedRangeCheck && !CheckIndexRanges())
        {
            m_IndexBufferRefused = true;
            m_MeshBuffers.ReleaseIndexBuffer(device);
        }
        else if (count > 0)
        {
            GfxBufferDesc desc;
            desc.size = count * size;
            desc.stride = size;
            desc.target = kGfxBufferTargetIndex;
            desc.usage = kGfxBufferUsageStatic;
            m_MeshBuffers.UpdateIndexBuffer(device, desc, bytes, GetName());
        }
        else
        {
            m_MeshBuffers.ReleaseIndexBuffer(device);
        }
        m_IndicesNeedRangeCheck = false;
    }
    device.ReleaseSharedGeometryData(handed);
    // Cleared even when the indices were refused, so the check and its error are not repeated on
    // each draw; new changes have to mark the data dirty again.
    m_DirtyFlags = 0;
    ReleaseSkinningBuffers();
}

// Rewrites the CPU vertices where the device lacks a channel's format. The dirty flag set at the
// end makes the new bytes go up, so this has to run before UploadMeshData tests the flags.
void Mesh::AdjustVertexFormatForDevice()
{
    ChannelFormat formats[kShaderChannelCount];
    ShaderChannelMask changed = 0;
    AdjustChannelFormatsForDevice(VertexFormatSupport(), GetVertexData(), formats, changed);
    if (changed == 0)
        return;
    UnshareMeshData();
    m_SharedMeshData->m_VertexData.Resize(GetVertexCount(), changed, 0, GetDefaultChannelOrder(GetAvailableChannels()),
                                          formats);
    m_DirtyFlags |= kDirtyVertexData;
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCache();
    AdjustVertexFormatForDevice();
    if (m_DirtyFlags != 0)
        CreateMesh();
    if (m_IsReadable)
        return;
    // A skinned mesh keeps its CPU vertices and indices even when it is not readable.
    if (HasChannel(kShaderChannelBlendIndices) || !m_SharedMeshData->m_VariableBoneCountWeights.empty())
        return;
    // The GPU has what it needs: the CPU copies go, unless asked to stay.
    UnshareMeshData();
    if (!m_KeepVertices)
        m_SharedMeshData->m_VertexData.Deallocate();
    if (!m_KeepIndices)
        m_SharedMeshData->m_IndexBuffer.clear_dealloc();
}

// Marks everything dirty after the release, so the next CreateMesh uploads it all again from
// whatever CPU data the mesh still has.
void Mesh::UnloadGPUBuffers()
{
    if (IsGfxDevice())
        m_MeshBuffers.ReleaseAll(GetGfxDevice());
    ReleaseSkinningBuffers();
    m_VertexFormat = nullptr;
    m_DirtyFlags = kDirtyVertexData | kDirtyIndexData;
}

bool Mesh::GetVertexStreams(VertexStreamSet& streams, Mesh* additional)
{
    // Changes go up lazily, on the first request for the streams. A mesh that kept no vertices is
    // left out, because CreateMesh would find no bytes and release its GPU buffers.
    if ((m_IsReadable || m_KeepVertices) && m_DirtyFlags != 0)
        CreateMesh();
    m_MeshBuffers.GetVertexStreams(streams);
    if (m_IndexBufferRefused)
        return false;
    if (additional == nullptr)
        return true;
    // When the additional mesh is this one, the upload above has already taken care of it.
    if (additional != this && (additional->m_IsReadable || additional->m_KeepVertices) && additional->m_DirtyFlags != 0)
        additional->CreateMesh();
    if (!additional->m_MeshBuffers.AppendVertexStreams(streams))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Meshes '%s' and '%s' combined use too many vertex streams (maximum is %d).",
                               GetName(), additional->GetName(), kMaxCombinedStreams);
        return false;
    }
    return true;
}

// An index outside the sub-meshes gives a default range. Converted sub-meshes keep their base
// vertex and vertex range, because the triangles reuse the same indices; only the topology, the
// first byte and the count change.
MeshDrawRange Mesh::GetSubMeshDrawRange(int subMeshIndex, bool stripsAsTriangles) const
{
    MeshDrawRange range;
    if (subMeshIndex < 0 || subMeshIndex >= GetSubMeshCount())
        return range;
    const SubMesh& subMesh = GetSubMesh(subMeshIndex);
    range.topology = subMesh.topology;
    range.firstByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    range.baseVertex = subMesh.baseVertex;
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    // The flag works in opposite ways for the two topologies: strips use their triangles when it
    // is set, quads when it is not.
    if ((subMesh.topology == kMeshTopologyTriangleStrip && stripsAsTriangles) ||
        (subMesh.topology == kMeshTopologyQuads && !stripsAsTriangles))
    {
        range.topology = kMeshTopologyTriangles;
        range.firstByte = subMesh.triangulatedFirstByte;
        range.indexCount = subMesh.triangulatedIndexCount;
    }
    return range;
}

void Mesh::SetChannelsDirty(ShaderChannelMask changed, bool indicesChanged)
{
    if (changed != 0)
        m_DirtyFlags |= kDirtyVertexData;
    if (indicesChanged)
        m_DirtyFlags |= kDirtyIndexData;
    // The collision data and the bone boxes are built from positions, and collision from indices
    // too, so a change of colours or texture coordinates alone leaves them valid.
    if (indicesChanged || (changed & ChannelBit(kShaderChannelVertex)) != 0)
    {
        m_CollisionDataOutOfDate = true;
        m_CollisionMesh.MarkDirty();
        m_BonesAABB.clear();
    }
    NotifyObjectUsers(kOnDidModifyMesh);
}

// Sends the message to the users whose class handles it; the others are skipped. A negative
// message ID is not looked up.
void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    if (m_ObjectUsers.empty() || message.GetMessageID() < 0)
        return;
    MessageHandler& handler = GetMessageHandler();
    MessageData data;
    data.SetObject(this, TypeOf<Mesh>());
    // Works on a copy, since a handler may add or remove users of this mesh while the loop runs.
    dynamic_array<Object*> users(m_ObjectUsers, kMemTempAlloc);
    for (Object* user : users)
    {
        const uint32_t index = user->GetRuntimeTypeIndex();
        if (!handler.IsSupported(index, message.GetMessageID()))
            continue;
        if (const MessageHandler::ClassTable* table = handler.GetClassTable(index))
            MessageHandler::Dispatch(*table, user, message.GetMessageID(), data);
    }
}

// Null and duplicates are ignored, so one RemoveObjectUser undoes any number of adds. The pointer
// is kept without ownership, and a user has to be removed before it is destroyed.
void Mesh::AddObjectUser(Object* user)
{
    if (user != nullptr && std::find(m_ObjectUsers.begin(), m_ObjectUsers.end(), user) == m_ObjectUsers.end())
        m_ObjectUsers.push_back(user);
}

void Mesh::RemoveObjectUser(Object* user)
{
    auto found = std::find(m_ObjectUsers.begin(), m_ObjectUsers.end(), user);
    if (found != m_ObjectUsers.end())
        m_ObjectUsers.erase(found);
}

void Mesh::AddMeshListener(MeshListener* listener)
{
    if (listener != nullptr &&
        std::find(m_MeshListeners.begin(), m_MeshListeners.end(), listener) == m_MeshListeners.end())
        m_MeshListeners.push_back(listener);
}

void Mesh::RemoveMeshListener(MeshListener* listener)
{
    auto found = std::find(m_MeshListeners.begin(), m_MeshListeners.end(), listener);
    if (found != m_MeshListeners.end())
        m_MeshListeners.erase(found);
}

void Mesh::RecalculateBoundsAndNotify()
{
    // Recomputed before anyone is told, so the receivers read the new bounds from the mesh.
    RecalculateBounds();
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    dynamic_array<MeshListener*> listeners(m_MeshListeners, kMemTempAlloc);
    for (MeshListener* listener : listeners)
        listener->OnMeshBoundsChanged(*this);
}

void Mesh::RecalculateSubMeshBoundsAndNotify(int subMesh)
{
    RecalculateSubMeshBounds(subMesh);
    // Receivers get the same notice as for the whole mesh and are not told which sub-mesh it was.
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    dynamic_array<MeshListener*> listeners(m_MeshListeners, kMemTempAlloc);
    for (MeshListener* listener : listeners)
        listener->OnMeshBoundsChanged(*this);
}

float Mesh::GetMeshMetric(int uvSet) const
{
    if (uvSet == 0 || uvSet == 1)
        return m_MeshMetrics[uvSet];
    TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Invalid uvSetIndex %d for GetMeshMetric on %s", uvSet, GetName());
    return 1.0f;
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, size_t count)
{
    UnshareMeshData();
    m_SharedMeshData->m_BindPose.assign(poses, poses + count);
    // The bone boxes were computed with the old poses and would be wrong with the new ones.
    ClearSkinCache();
}

// Builds one box per bind pose, around the vertices the bone influences, as seen in the bone's own
// space. The list stays empty when the poses, weights or CPU vertices are missing.
void Mesh::UpdateBonesAABB()
{
    m_BonesAABB.clear();
    const dynamic_array<Matrix4x4f>& poses = m_SharedMeshData->m_BindPose;
    if (poses.empty() || !m_SharedMeshData->HasBoneWeights() || GetVertexData().GetDataPtr() == nullptr)
        return;
    const auto* weights = static_cast<const BoneWeights4*>(m_SharedMeshData->GetBoneWeights(4));
    if (weights == nullptr)
        return;
    const uint32_t n = GetVertexCount();
    dynamic_array<Vector3f> positions(n, kMemTempAlloc);
    GetVertices(positions.data());
    const Vector3f kEmptyMin(INFINITY, INFINITY, INFINITY);
    const Vector3f kEmptyMax(-INFINITY, -INFINITY, -INFINITY);
    // Boxes start inverted so that the first point sets both corners. A bone without a weighted
    // vertex keeps min at +infinity and max at -infinity, which readers have to recognise as
    // empty.
    m_BonesAABB.resize_initialized(poses.size(), MinMaxAABB{kEmptyMin, kEmptyMax});
    for (uint32_t v = 0; v < n; ++v)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (weights[v].weight[k] <= 0.0f)
                continue;
            const int32_t bone = weights[v].boneIndex[k];
            if (bone < 0 || static_cast<size_t>(bone) >= poses.size())
            {
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Bone index is not within the number of bones.");
                // One bad index discards all boxes, so callers see either a complete set or none.
                m_BonesAABB.clear();
                return;
            }
            const Vector3f p = poses[static_cast<size_t>(bone)].MultiplyPoint3(positions[v]);
            MinMaxAABB& box = m_BonesAABB[static_cast<size_t>(bone)];
            box.min = Vector3f(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
            box.max = Vector3f(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
        }
    }
}

void Mesh::CopyGeometryFrom(const Mesh& other)
{
    if (&other == this)
        return;
    // Takes a copy of the record instead of a reference, so later changes to either mesh do not
    // reach the other.
    SharedMeshData* copy = SharedMeshData::CreateCopy(*other.m_SharedMeshData, GetMemoryLabel());
    m_SharedMeshData->Release();
    m_SharedMeshData = copy;
    m_LocalAABB = other.m_LocalAABB;
    m_IsReadable = other.m_IsReadable;
    m_KeepVertices = other.m_KeepVertices;
    m_KeepIndices = other.m_KeepIndices;
    m_MeshMetrics[0] = other.m_MeshMetrics[0];
    m_MeshMetrics[1] = other.m_MeshMetrics[1];
    m_MeshCompression = other.m_MeshCompression;
    m_MeshUsageFlags = other.m_MeshUsageFlags;
    m_Shapes = other.m_Shapes;
    m_BoneNameHashes = other.m_BoneNameHashes;
    m_RootBoneNameHash = other.m_RootBoneNameHash;
    m_IndicesNeedRangeCheck = other.m_IndicesNeedRangeCheck;
    ClearSkinCache();
    // The position bit is added even if the source has no channels. The vertex data is then still
    // marked dirty, and the next upload releases buffers left from the old geometry.
    SetChannelsDirty(GetAvailableChannels() | ChannelBit(kShaderChannelVertex), true);
}

IMPLEMENT_OBJECT_CLASS(Mesh, 43, kTypeNoFlags)

