/*
 * Keeps the main-thread state that particle drawing starts from: settings, the stored vertex
 * stream list, usable meshes and the instance-data buffer. Changes that affect the vertex layout
 * set m_StreamHash to 0, which makes the next UpdateVertexStreams rebuild the effective stream
 * list from the stored one. Mesh references go through UpdateMeshes, which derives the cached
 * meshes, their triangle lists and their joint bounds; after loading, AwakeFromLoad makes that
 * call. Triangle lists are reference counted and buffers are retired instead of deleted, so jobs
 * and render nodes can go on using them after the renderer lets go.
 */
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Modules/ParticleSystem/ParticleInstanceDataRetirement.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ComputeBuffer.h"

namespace
{
// ResetDefaults passes this array's length as a literal 4, so a change in the number of entries
// has to be made there too.
constexpr uint8_t kDefaultStreams[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                                       kParticleStreamUV0};

// The list must have kParticleStreamListBytes bytes, since a full one puts its end marker at index
// kMaxParticleVertexStreams. Zero is itself a stream number (mask bit 0 maps to it), so the
// marker, not the zero fill, ends the list. A count of 0 or less never reads the source, which may
// then be null.
void WriteStreamList(uint8_t* list, const uint8_t* streams, int count)
{
    std::memset(list, 0, kParticleStreamListBytes);
    count = std::clamp(count, 0, kMaxParticleVertexStreams);
    if (count > 0)
        std::memcpy(list, streams, size_t(count));
    list[count] = kParticleVertexStreamEnd;
}

// The bound comes before the read, so a list without a marker still stops at
// kMaxParticleVertexStreams.
int StreamListLength(const uint8_t* list)
{
    int n = 0;
    while (n < kMaxParticleVertexStreams && list[n] != kParticleVertexStreamEnd)
        ++n;
    return n;
}

// The first stored forms kept the streams as a bit mask; each bit stands for these streams.
void StreamsFromMask(int32_t mask, uint8_t* list)
{
    // Rows are padded to three entries with 46, which the loop skips as the end marker. Mask 27
    // has bits 0, 1, 3 and 4 set and gives the streams 0, 1, 3, 4, 5, because bit 4 stands for two
    // of them. Streams come out in bit order, not in numeric order: bit 7 adds 14 before 12.
    static const uint8_t kBitStreams[14][3] = {{0, 46, 46},  {1, 46, 46},  {2, 46, 46},  {3, 46, 46},  {4, 5, 46},
                                               {5, 8, 9},    {10, 11, 46}, {14, 12, 46}, {16, 15, 46}, {19, 31, 46},
                                               {21, 22, 46}, {34, 46, 46}, {38, 46, 46}, {25, 27, 46}};
    uint8_t streams[kMaxParticleVertexStreams];
    int count = 0;
    for (int bit = 0; bit < 14; ++bit)
    {
        if ((mask & (1 << bit)) == 0)
            continue;
        for (uint8_t stream : kBitStreams[bit])
            if (stream != kParticleVertexStreamEnd && count < kMaxParticleVertexStreams)
                streams[count++] = stream;
    }
    WriteStreamList(list, streams, count);
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticleSystem, label, mode)
{
    // ResetDefaults releases whatever m_StripIndices holds, so it relies on the member
    // initialisers having made those pointers null first.
    ResetDefaults();
    // Geometry rebuilt every frame in world space has no motion of its own.
    SetMotionVectors(0);
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    for (ParticleStripIndices*& strip : m_StripIndices)
        if (strip != nullptr)
        {
            // Gives up only the renderer's own reference; a job that retained the list keeps it
            // alive until its own Release.
            strip->Release();
            strip = nullptr;
        }
    // Destroyed without the main-thread clean-up (a renderer never placed in a scene).
    ReleaseInstanceDataBuffer();
}

namespace
{
// Takes the slot by reference so that it is null afterwards and can't be released twice.
void DropParticleStrip(ParticleStripIndices*& strip)
{
    if (strip != nullptr)
        strip->Release();
    strip = nullptr;
}

// A strip's triangles as a list: for j = 0 .. count - 3 the triangle (s[j], s[j+1], s[j+2]),
// its first two corners swapped on odd j so that all face the same way; triangles with a repeated
// corner are left out.
ParticleStripIndices* ConvertParticleStrip(const SharedMeshData& data, const SubMesh& subMesh)
{
    const uint32_t bytes = data.GetSubMeshIndexBytes(subMesh);
    const uint32_t size = data.GetIndexSize();
    // The strip's length comes from its byte size: 12 bytes of 2-byte indices are 6 corners. Any
    // index size other than 4 is read as 2 bytes.
    const uint32_t count = bytes / size;
    const uint8_t* source = data.m_IndexBuffer.data() + subMesh.firstByte;
    auto at = [&](uint32_t i) -> uint32_t {
        if (size == 4)
        {
            uint32_t v;
            std::memcpy(&v, source + 4 * size_t(i), 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, source + 2 * size_t(i), 2);
        return v;
    };
    // The first pass only counts, so the list can be reserved at its exact size; both passes must
    // apply the same repeated-corner test. Writing j + 2 < count instead of j < count - 2 keeps
    // strips shorter than two corners from wrapping the unsigned subtraction.
    uint32_t kept = 0;
    for (uint32_t j = 0; j + 2 < count; ++j)
    {
        const uint32_t a = at(j), b = at(j + 1), c = at(j + 2);
        kept += (a != b && b != c && a != c) ? 1u : 0u;
    }
    dynamic_array<uint32_t> list(kMemTempAlloc);
    list.reserve(3 * size_t(kept));
    for (uint32_t j = 0; j + 2 < count; ++j)
    {
        const uint32_t a = at(j), b = at(j + 1), c = at(j + 2);
        if (a == b || b == c || a == c)
            continue;
        // The swap follows the position in the strip, not the number of triangles kept. For 0 1 2
        // 2 3 4, j = 0 gives (0, 1, 2), j = 1 and 2 are dropped, and j = 3 is odd, so (2, 3, 4) is
        // written as (3, 2, 4).
        const bool odd = (j & 1u) != 0;
        list.push_back(odd ? b : a);
        list.push_back(odd ? a : b);
        list.push_back(c);
    }
    return ParticleStripIndices::Create(list.data(), uint32_t(list.size()));
}
} // namespace

// The object and its indices share one allocation, with the indices after the header. The caller
// owns the single reference it starts with. A count of 0 still yields a valid object, so a
// non-null result may hold no triangles.
ParticleStripIndices* ParticleStripIndices::Create(const uint32_t* indices, uint32_t count)
{
    void* memory = TEVRA_MALLOC_ALIGNED(kMemDynamicArray, sizeof(ParticleStripIndices) + 4 * size_t(count), 16);
    auto* strip = new (memory) ParticleStripIndices();
    strip->refCount.store(1, std::memory_order_relaxed);
    strip->count = count;
    if (count > 0)
        std::memcpy(strip->Data(), indices, 4 * size_t(count));
    return strip;
}

void ParticleStripIndices::Retain()
{
    // Relaxed order is enough because the caller must already hold a reference, so the count can't
    // reach zero meanwhile.
    refCount.fetch_add(1, std::memory_order_relaxed);
}

void ParticleStripIndices::Release()
{
    // fetch_sub returns the value before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier use of the indices complete before
    // the memory goes. Placement new needs the explicit destructor call before the free.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        this->~ParticleStripIndices();
        TEVRA_FREE(kMemDynamicArray, this);
    }
}

void ParticleSystemRenderer::ResetDefaults()
{
    m_Settings = ParticleRendererSettings();
    std::memset(m_Settings.streams, 0, sizeof(m_Settings.streams));
    // Only the stored list gets the defaults; the effective one in m_Settings stays cleared until
    // UpdateVertexStreams fills it, which the zero hash below asks for.
    WriteStreamList(m_StoredStreams, kDefaultStreams, 4);
    m_Settings.stride = m_Settings.customBytes = m_Settings.uvChannelCount = 0;
    m_StreamHash = 0;
    // Inverted infinite bounds are the empty box: the first mesh's min and max replace them
    // outright. They remain inverted when no mesh is usable.
    m_MeshBoundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    m_MeshBoundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    for (int i = 0; i < 4; ++i)
    {
        m_Meshes[i] = PPtr<Mesh>();
        m_CachedMeshes[i] = nullptr;
        DropParticleStrip(m_StripIndices[i]);
    }
    m_MaskInteraction = kParticleMaskNone;
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    ResetDefaults();
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Slot 0 draws the particles, slot 1 the trails.
    if (GetMaterialCount() <= 1)
        SetMaterialCount(2);
    // Comes after the load because it resolves the mesh references that Transfer read.
    UpdateMeshes();
    UpdateMaskInteractionProperty();
    MarkTransformDirty();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleRendererSettings& s = m_Settings;
    // The negated comparisons also catch NaN, for which every ordered comparison is false. The
    // minimum is settled first because the maximum is held against it: a minimum of 0.3 with a
    // maximum of 0.1 becomes 0.3 and 0.3.
    if (!(s.minParticleSize > 0.0f))
        s.minParticleSize = 0.0f;
    if (!(s.maxParticleSize > s.minParticleSize))
        s.maxParticleSize = s.minParticleSize;
    // std::clamp would pass NaN through, so it is turned into 0 beforehand.
    s.normalDirection = std::isnan(s.normalDirection) ? 0.0f : std::clamp(s.normalDirection, 0.0f, 1.0f);
    for (float* component : {&s.flip.x, &s.flip.y, &s.flip.z})
        *component = std::isnan(*component) ? 0.0f : std::clamp(*component, 0.0f, 1.0f);
}

void ParticleSystemRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (ParticleSystem* system = GetParticleSystemOf(*this))
        system->Uncull();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (ParticleSystem* system = GetParticleSystemOf(*this))
    {
        ParticleSystem::SyncJobs(*system, false);
        system->ConsiderCulling();
    }
}

void ParticleSystemRenderer::SetRenderMode(ParticleRenderMode mode)
{
    // The layout is invalidated only on a real change, so setting the same mode every frame
    // doesn't force a rebuild.
    if (m_Settings.renderMode != mode)
        m_StreamHash = 0;
    m_Settings.renderMode = mode;
    MarkTransformDirty();
}

void ParticleSystemRenderer::SetEnableGPUInstancing(bool enable)
{
    if (m_Settings.enableGPUInstancing != enable)
        m_StreamHash = 0;
    m_Settings.enableGPUInstancing = enable;
}

void ParticleSystemRenderer::SetMaskInteraction(int32_t value)
{
    // Out-of-range values land on the nearest mode: -1 becomes kParticleMaskNone and 7 becomes
    // kParticleMaskOutside.
    m_MaskInteraction = std::clamp(value, 0, 2);
    UpdateMaskInteractionProperty();
}

void ParticleSystemRenderer::SetMaterialAt(Material* material, int index)
{
    if (index < 0)
        return;
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
    // The array has been grown to fit by now: index 5 on a renderer with two slots makes six. Only
    // slot 0 touches the hash, since CanUseGPUInstancing looks at material 0 alone.
    m_Materials[size_t(index)] = PPtr<Material>(material);
    if (index == 0)
        m_StreamHash = 0;
}

void ParticleSystemRenderer::SetVertexStreams(const uint8_t* streams, int count)
{
    WriteStreamList(m_StoredStreams, streams, count);
    m_StreamHash = 0;
}

void ParticleSystemRenderer::UpdateMaskInteractionProperty()
{
    static const int kName = FastPropertyName::FromName("_MaskInteractionEnabled").index;
    // The property only says whether masking is on; inside and outside both give 1.
    const float value = m_MaskInteraction != kParticleMaskNone ? 1.0f : 0.0f;
    ShaderPropertySheet& sheet = GetOrCreateCustomProperties();
    sheet.SetFloat(kName, 0, value);
    // The hash is recomputed after the write so that it covers the new value.
    sheet.ComputeHash();
}

void ParticleSystemRenderer::SetMeshReference(int index, PPtr<Mesh> mesh)
{
    if (index < 0 || index >= 4)
        return;
    m_Meshes[index] = mesh;
    // One changed reference repacks all four, so cached indices obtained earlier may now name
    // other meshes.
    UpdateMeshes();
    m_StreamHash = 0;
}

// Counts references that resolve to a mesh, usable or not. A mesh with two sub-meshes counts here
// but gets no cached slot, so this can exceed the number of cached meshes.
int ParticleSystemRenderer::GetMeshCount() const
{
    int count = 0;
    for (const PPtr<Mesh>& mesh : m_Meshes)
        count += static_cast<Mesh*>(mesh) != nullptr ? 1 : 0;
    return count;
}

void ParticleSystemRenderer::CleanupBeforeDestroy()
{
    // Unregisters from each mesh while this object is still whole, so no mesh keeps a destroyed
    // renderer in its user list.
    for (Mesh*& mesh : m_CachedMeshes)
    {
        if (mesh != nullptr)
            mesh->RemoveObjectUser(this);
        mesh = nullptr;
    }
    ReleaseInstanceDataBuffer();
    Super::CleanupBeforeDestroy();
}

ComputeBuffer* ParticleSystemRenderer::PrepareInstanceDataBuffer(uint32_t count, uint32_t stride)
{
    // A larger buffer of the same stride is kept, so the capacity doesn't shrink with the particle
    // count. A count of 0 with a matching stride also returns the kept buffer; null comes back
    // only once that test has failed.
    if (m_InstanceDataBuffer != nullptr && m_InstanceDataBuffer->GetCount() >= count &&
        m_InstanceDataBuffer->GetStride() == stride)
        return m_InstanceDataBuffer;
    ReleaseInstanceDataBuffer();
    if (count == 0 || stride == 0)
        return nullptr;
    // Rounding up lets small growth reuse the buffer: 33 records allocate 64, and a later request
    // for 50 fits. The 64-bit sum can't wrap for counts near the 32-bit limit.
    const uint64_t elements = (uint64_t(count) + 31u) & ~uint64_t(31);
    m_InstanceDataBuffer =
        TEVRA_NEW(ComputeBuffer, kMemParticles)(elements, stride, ComputeBuffer::kTypeStructured, 0);
    NoteParticleInstanceDataOwner(this, true);
    return m_InstanceDataBuffer;
}

void ParticleSystemRenderer::ReleaseInstanceDataBuffer()
{
    if (m_InstanceDataBuffer == nullptr)
        return;
    NoteParticleInstanceDataOwner(this, false);
    // This frame's nodes may still draw from it and an instanced job's upload may still be due.
    RetireParticleInstanceDataBuffer(m_InstanceDataBuffer);
    m_InstanceDataBuffer = nullptr;
}

// Empties slots without repacking, so a null may sit before a filled slot, and the triangle lists
// and bounds stay as they were until the next UpdateMeshes.
void ParticleSystemRenderer::OnMeshChanged(const Mesh* deleted)
{
    // The deleting mesh empties its user list itself.
    for (Mesh*& mesh : m_CachedMeshes)
        if (mesh == deleted)
            mesh = nullptr;
}

void ParticleSystemRenderer::UpdateMeshes()
{
    // Old registrations go before the slots are overwritten, as the pointers are lost afterwards.
    // The loop unregisters once per slot, matching the one AddObjectUser per slot below.
    for (Mesh* mesh : m_CachedMeshes)
        if (mesh != nullptr)
            mesh->RemoveObjectUser(this);
    m_MeshBoundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    m_MeshBoundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    int k = 0;
    for (int i = 0; i < 4; ++i)
    {
        m_CachedMeshes[i] = nullptr;
        DropParticleStrip(m_StripIndices[i]);
    }
    for (int i = 0; i < 4; ++i)
    {
        Mesh* mesh = m_Meshes[i];
        if (mesh == nullptr)
        {
            continue;
        }
        if (!mesh->GetIsReadable() && !mesh->GetKeepVertices())
        {
            const GameObject* go = GetGameObjectPtr();
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                    "No mesh data available for mesh %s on particle system %s. Make sure Read/Write "
                                    "Enabled is set in the importer to work on the particle system renderer",
                                    mesh->GetName(), go != nullptr ? go->GetName() : "");
            // The reference itself is dropped, so GetMeshCount no longer counts it and a later
            // save writes it as empty. The sub-mesh error below keeps its reference and is logged
            // again on each update.
            m_Meshes[i] = PPtr<Mesh>();
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                    "Particle system meshes will only work with exactly one (1) sub mesh");
            continue;
        }
        // k advances only for accepted meshes. With slot 0 empty, slot 2 rejected and slots 1 and
        // 3 usable, those two become cached meshes 0 and 1. The triangle list uses the same k, so
        // both arrays share an index.
        m_CachedMeshes[k] = mesh;
        mesh->AddObjectUser(this);
        const SharedMeshData& data = mesh->GetSharedMeshData();
        if (data.m_SubMeshes[0].topology == kMeshTopologyTriangleStrip)
            m_StripIndices[k] = ConvertParticleStrip(data, data.m_SubMeshes[0]);
        const AABB box = mesh->GetBounds();
        const Vector3f lo = box.m_Center - box.m_Extent, hi = box.m_Center + box.m_Extent;
        m_MeshBoundsMin = Vector3f(std::min(m_MeshBoundsMin.x, lo.x), std::min(m_MeshBoundsMin.y, lo.y),
                                   std::min(m_MeshBoundsMin.z, lo.z));
        m_MeshBoundsMax = Vector3f(std::max(m_MeshBoundsMax.x, hi.x), std::max(m_MeshBoundsMax.y, hi.y),
                                   std::max(m_MeshBoundsMax.z, hi.z));
        ++k;
    }
}

bool ParticleSystemRenderer::CanUseGPUInstancing() const
{
    // The instance records live in a compute buffer, which exists only with compute shaders.
    if (!m_Settings.enableGPUInstancing || !IsGfxDevice() || !GetGraphicsCaps().hasInstancing ||
        (GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) == 0)
        return false;
    // Only the device, the setting and material 0 are examined; the render mode and the meshes are
    // not, so a true result doesn't mean that mesh particles are drawn.
    const Material* material = GetMaterialCount() > 0 ? GetMaterial(0) : nullptr;
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return false;
    const int active = runtime->GetActiveSubShaderIndex();
    if (active < 0 || active >= runtime->GetSubShaderCount())
        return false;
    const SubShader& sub = runtime->GetSubShader(active);
    // One pass with the variant is enough; the others may lack it.
    for (int i = 0; i < sub.GetPassCount(); ++i)
        if (sub.GetPass(i) != nullptr && sub.GetPass(i)->m_HasProceduralInstancingVariant)
            return true;
    return false;
}

ParticleSystem* GetParticleSystemOf(const ParticleSystemRenderer& renderer)
{
    return const_cast<ParticleSystemRenderer&>(renderer).QueryComponent<ParticleSystem>();
}

ParticleSystemRenderer* GetParticleRendererOf(const ParticleSystem& system)
{
    return const_cast<ParticleSystem&>(system).QueryComponent<ParticleSystemRenderer>();
}

AABB ParticleSystemRenderer::GetWorldBounds() const
{
    const ParticleSystem* system = GetParticleSystemOf(*this);
    // Without a particle system on the object the base class's bounds stand in.
    if (system == nullptr)
        return Super::GetWorldBounds();
    Vector3f center, extents;
    system->GetWorldBounds(center, extents);
    return AABB(center, extents);
}

bool ParticleSystemRenderer::GetLocalBounds(AABB& outBounds) const
{
    const ParticleSystem* system = GetParticleSystemOf(*this);
    if (system == nullptr)
        return false;
    const ParticleRuntimeState& state = system->GetRuntimeState();
    // Turns corners into centre and half size: -1 to 3 on an axis gives centre 1 and extent 2.
    // When false is returned, outBounds is left untouched.
    outBounds = AABB((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    return true;
}

template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, 6);
    constexpr bool kReading = TransferFunction::IsReading();
    // Kept from before the fields are overwritten, to tell at the end whether the layout depends
    // on something that changed.
    const uint16_t modeBefore = m_Settings.renderMode;
    const bool instancingBefore = m_Settings.enableGPUInstancing;
    ParticleRendererSettings& s = m_Settings;
    transfer.Transfer(s.renderMode, "m_RenderMode");
    transfer.Transfer(s.sortMode, "m_SortMode");
    transfer.Transfer(s.minParticleSize, "m_MinParticleSize");
    transfer.Transfer(s.maxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(s.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(s.velocityScale, "m_VelocityScale");
    transfer.Transfer(s.lengthScale, "m_LengthScale");
    transfer.Transfer(s.sortingFudge, "m_SortingFudge");
    transfer.Transfer(s.normalDirection, "m_NormalDirection");
    transfer.Transfer(s.shadowBias, "m_ShadowBias");
    transfer.Transfer(s.renderAlignment, "m_RenderAlignment", 0x800000);
    transfer.Transfer(s.pivot, "m_Pivot", 0x200000);
    transfer.Transfer(s.flip, "m_Flip", 0x200000);
    transfer.Transfer(s.useCustomVertexStreams, "m_UseCustomVertexStreams", 0x800000);
    transfer.Transfer(s.enableGPUInstancing, "m_EnableGPUInstancing", 0x800000);
    transfer.Transfer(s.applyActiveColorSpace, "m_ApplyActiveColorSpace", 0x800000);
    transfer.Transfer(s.allowRoll, "m_AllowRoll", 0x800000);
    transfer.Align();
    dynamic_array<uint8_t> streams(kMemTempAlloc);
    // Only the streams before the end marker are stored; the marker and padding are rebuilt by
    // WriteStreamList on reading.
    if constexpr (!kReading)
        streams.assign(m_StoredStreams, m_StoredStreams + StreamListLength(m_StoredStreams));
    transfer.Transfer(streams, "m_VertexStreams");
    transfer.Align();
    if constexpr (kReading)
    {
        // The in-object list holds 46 numbers: a longer stored list is cut there.
        WriteStreamList(m_StoredStreams, streams.data(), int(std::min<size_t>(streams.size(), kMaxParticleVertexStreams)));
        m_StreamHash = 0;
    }
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    if constexpr (settings_transfer::kIsTypeTreeRead<TransferFunction>)
    {
        // Each test covers its version and all older ones, so version 1 data passes through every
        // step. Data of version 5 or lower gets false here, and of version 4 or lower false for
        // instancing, instead of the defaults of true.
        if (transfer.IsVersionSmallerOrEqual(5))
            s.applyActiveColorSpace = false;
        if (transfer.IsVersionSmallerOrEqual(4))
            s.enableGPUInstancing = false;
        if (transfer.IsVersionSmallerOrEqual(3) && s.renderMode == kParticleRenderMesh)
            s.renderAlignment = kParticleAlignLocal;
        // Pivots of stretched particles in this older data are halved, so a stored 0.5 becomes
        // 0.25.
        if (transfer.IsVersionSmallerOrEqual(3) && s.renderMode == kParticleRenderStretched)
            s.pivot = s.pivot * 0.5f;
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            // 27 stays in place if the data has no mask. The result replaces the list read above,
            // whose reading has already cleared the hash. In version 1 a mask other than 27 also
            // switches custom streams on; version 2 keeps its flag as read.
            int32_t mask = 27;
            transfer.Transfer(mask, "m_VertexStreamMask");
            StreamsFromMask(mask, m_StoredStreams);
            if (transfer.IsVersionSmallerOrEqual(1) && mask != 27)
                s.useCustomVertexStreams = true;
        }
    }
    if constexpr (kReading || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        if (s.renderMode != modeBefore || s.enableGPUInstancing != instancingBefore)
            m_StreamHash = 0;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)
