#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/ParticleSystem.h"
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
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr uint8_t kDefaultStreams[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                                       kParticleStreamUV0};

void WriteStreamList(uint8_t* list, const uint8_t* streams, int count)
{
    std::memset(list, 0, kParticleStreamListBytes);
    count = std::clamp(count, 0, kMaxParticleVertexStreams);
    if (count > 0)
        std::memcpy(list, streams, size_t(count));
    list[count] = kParticleVertexStreamEnd;
}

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
    for (auto& strip : m_StripIndices)
        strip.set_memory_label(kMemDynamicArray);
    ResetDefaults();
    // Geometry rebuilt every frame in world space has no motion of its own.
    SetMotionVectors(0);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::ResetDefaults()
{
    m_Settings = ParticleRendererSettings();
    std::memset(m_Settings.streams, 0, sizeof(m_Settings.streams));
    WriteStreamList(m_StoredStreams, kDefaultStreams, 4);
    m_Settings.stride = m_Settings.customBytes = m_Settings.uvChannelCount = 0;
    m_StreamHash = 0;
    m_MeshBoundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    m_MeshBoundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    for (int i = 0; i < 4; ++i)
    {
        m_Meshes[i] = PPtr<Mesh>();
        m_CachedMeshes[i] = nullptr;
        m_StripIndices[i].clear();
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
    UpdateMeshes();
    UpdateMaskInteractionProperty();
    MarkTransformDirty();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleRendererSettings& s = m_Settings;
    if (!(s.minParticleSize > 0.0f))
        s.minParticleSize = 0.0f;
    if (!(s.maxParticleSize > s.minParticleSize))
        s.maxParticleSize = s.minParticleSize;
    s.normalDirection = std::isnan(s.normalDirection) ? 0.0f : std::clamp(s.normalDirection, 0.0f, 1.0f);
    for (float* component : {&s.flip.x, &s.flip.y, &s.flip.z})
        *component = std::isnan(*component) ? 0.0f : std::clamp(*component, 0.0f, 1.0f);
}

void ParticleSystemRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (ParticleSystem* system = GetParticleSystemOf(*this))
        system->OnRendererBecameVisible();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (ParticleSystem* system = GetParticleSystemOf(*this))
        system->OnRendererBecameInvisible();
}

void ParticleSystemRenderer::SetRenderMode(ParticleRenderMode mode)
{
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
    m_MaskInteraction = std::clamp(value, 0, 2);
    UpdateMaskInteractionProperty();
}

void ParticleSystemRenderer::SetMaterialAt(Material* material, int index)
{
    if (index < 0)
        return;
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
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
    const float value = m_MaskInteraction != kParticleMaskNone ? 1.0f : 0.0f;
    ShaderPropertySheet& sheet = GetOrCreateCustomProperties();
    sheet.SetFloat(kName, 0, value);
    sheet.ComputeHash();
}

void ParticleSystemRenderer::SetMeshReference(int index, PPtr<Mesh> mesh)
{
    if (index < 0 || index >= 4)
        return;
    m_Meshes[index] = mesh;
    UpdateMeshes();
    m_StreamHash = 0;
}

int ParticleSystemRenderer::GetMeshCount() const
{
    int count = 0;
    for (const PPtr<Mesh>& mesh : m_Meshes)
        count += mesh.IsValid() ? 1 : 0;
    return count;
}

void ParticleSystemRenderer::UpdateMeshes()
{
    m_MeshBoundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    m_MeshBoundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    int k = 0;
    for (int i = 0; i < 4; ++i)
        m_CachedMeshes[i] = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        Mesh* mesh = m_Meshes[i];
        if (mesh == nullptr)
        {
            m_StripIndices[i].clear();
            continue;
        }
        if (!mesh->GetIsReadable() && !mesh->GetKeepVertices())
        {
            const GameObject* go = GetGameObjectPtr();
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                    "No mesh data available for mesh %s on particle system %s. Make sure Read/Write "
                                    "Enabled is set in the importer to work on the particle system renderer",
                                    mesh->GetName(), go != nullptr ? go->GetName() : "");
            m_Meshes[i] = PPtr<Mesh>();
            m_StripIndices[i].clear();
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                    "Particle system meshes will only work with exactly one (1) sub mesh");
            m_StripIndices[i].clear();
            continue;
        }
        m_CachedMeshes[k] = mesh;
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
    // No particle shader carries a procedural-instancing variant, so mesh particles are copied.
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
    outBounds = AABB((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    return true;
}

template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, 6);
    constexpr bool kReading = TransferFunction::IsReading();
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
        if (transfer.IsVersionSmallerOrEqual(5))
            s.applyActiveColorSpace = false;
        if (transfer.IsVersionSmallerOrEqual(4))
            s.enableGPUInstancing = false;
        if (transfer.IsVersionSmallerOrEqual(3) && s.renderMode == kParticleRenderMesh)
            s.renderAlignment = kParticleAlignLocal;
        if (transfer.IsVersionSmallerOrEqual(3) && s.renderMode == kParticleRenderStretched)
            s.pivot = s.pivot * 0.5f;
        if (transfer.IsVersionSmallerOrEqual(2))
        {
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
