#pragma once
// The renderer beside a particle system: how its particles are drawn (camera-facing, stretched,
// flat or upright quads, meshes, or not at all), in which order, with which vertex streams. Every
// culling pass that sees it builds its geometry in a job on the job workers
// (ParticleSystemGeometryJob.h); its render node draws the result. Material slot 0 draws the
// particles, slot 1 the trails.
//
//   renderer->SetRenderMode(kParticleRenderBillboard);
//   renderer->SetSortMode(kParticleSortDistance);
//
// Main thread only; the jobs read a copy of the settings.
#include <cstdint>
#include "Modules/ParticleSystem/ParticleMeshInfo.h"
#include "Modules/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/SharedGeometryBuffers.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Math/Vector3.h"

class ComputeBuffer;
class Mesh;
struct MeshRenderingData;
class ParticleSystem;
class VertexDeclaration;
struct RenderNodeBatch;
struct RenderNodePrepareRow;
class RenderNodeQueue;

enum ParticleRenderMode : uint16_t
{
    kParticleRenderBillboard = 0,
    kParticleRenderStretched = 1,
    kParticleRenderHorizontalQuad = 2,
    kParticleRenderVerticalQuad = 3,
    kParticleRenderMesh = 4,
    kParticleRenderNone = 5,
};

enum ParticleSortMode : uint16_t
{
    kParticleSortUnsorted = 0,
    kParticleSortDistance = 1,
    kParticleSortOldestOnTop = 2,
    kParticleSortYoungestOnTop = 3,
};

enum ParticleRenderAlignment : int32_t
{
    kParticleAlignView = 0,
    kParticleAlignWorld = 1,
    kParticleAlignLocal = 2,
    kParticleAlignFacing = 3,
    kParticleAlignVelocity = 4,
};

enum ParticleMaskInteraction : int32_t
{
    kParticleMaskNone = 0,
    kParticleMaskInside = 1,
    kParticleMaskOutside = 2,
};

// The vertex channels of a stream list: per channel (position, normal, tangent, colour, texture
// coordinates 0-7) the component count in the high byte and the format in the low byte (0 float,
// 2 8-bit unsigned normalised), and the mask of the channels present.
struct ParticleChannelLayout
{
    uint16_t words[12] = {};
    uint32_t mask = 0;
};

// The settings the generators read, copied from the renderer when a job is filled.
struct ParticleRendererSettings
{
    uint16_t renderMode = kParticleRenderBillboard;
    uint16_t sortMode = kParticleSortUnsorted;
    float minParticleSize = 0.0f;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
    float shadowBias = 0.0f;
    int32_t renderAlignment = kParticleAlignView;
    Vector3f pivot{0.0f, 0.0f, 0.0f};
    Vector3f flip{0.0f, 0.0f, 0.0f};
    bool useCustomVertexStreams = false;
    bool enableGPUInstancing = true;
    bool applyActiveColorSpace = true;
    bool allowRoll = true;
    uint8_t streams[kParticleStreamListBytes] = {};
    uint16_t stride = 0;
    uint16_t customBytes = 0;
    uint16_t uvChannelCount = 0;
};

// Where one pass's geometry of a renderer lies; copied whole into its render node.
struct ParticleRendererRenderData
{
    uint32_t vertexOffset = 0; // bytes into the vertex range
    uint32_t indexOffset = 0;  // bytes into the index range
    uint32_t particleCount = 0;
    uint32_t quadCount = 0; // quads written (the count rounded up to four)
    // Mesh particles: the meshes drawn (a mesh count of 0 for quads), the indices written (the
    // vertices and indices the mesh info totals) and whether instances are drawn instead.
    ParticleMeshInfo meshInfo;
    uint32_t indexCount = 0;
    bool instanced = false;
    // Instanced: the renderer's instance-data buffer and the slot of the job that writes its
    // records (uploaded into the buffer when the slot ends, before the draw).
    ComputeBuffer* instanceBuffer = nullptr;
    uint32_t instancedJobSlot = uint32_t(-1);
    VertexDeclaration* declaration = nullptr;
    uint32_t stride = 0;
    uint32_t trailVertexCount = 0;
    uint32_t trailVertexOffset = 0;
    bool trailLit = false;
    uint32_t particleJobSlot = uint32_t(-1);
    uint32_t trailJobSlot = uint32_t(-1);
    DynamicVBOBufferDesc vertexRange;
    DynamicVBOBufferDesc indexRange;
    DynamicVBOBufferDesc trailRange;
    int32_t renderMode = kParticleRenderBillboard;
    uint32_t spriteTexture = 0; // the texture of the sheet's sprite frames, bound as "_MainTex"; 0 for none
};

// What a render node of a particle renderer carries for its draw callbacks; instanced mesh
// particles also carry their meshes' draw records (references held until the node's clean-up).
struct ParticleRenderNodeData
{
    ParticleRendererRenderData render;
    int32_t maskInteraction;
    MeshRenderingData* meshes[4] = {};
};

class ParticleSystemRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ParticleSystemRenderer, Renderer)

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    void Reset() override;
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    AABB GetWorldBounds() const override;
    bool GetLocalBounds(AABB& outBounds) const override;

    // The stored fields' defaults; both stream lists and the cached layout cleared.
    void ResetDefaults();

    ParticleRenderMode GetRenderMode() const { return ParticleRenderMode(m_Settings.renderMode); }
    void SetRenderMode(ParticleRenderMode mode);
    ParticleSortMode GetSortMode() const { return ParticleSortMode(m_Settings.sortMode); }
    void SetSortMode(ParticleSortMode mode) { m_Settings.sortMode = mode; }
    int32_t GetRenderAlignment() const { return m_Settings.renderAlignment; }
    void SetRenderAlignment(int32_t alignment) { m_Settings.renderAlignment = alignment; }
    ParticleRendererSettings& GetSettings() { return m_Settings; }
    const ParticleRendererSettings& GetSettings() const { return m_Settings; }
    void SetEnableGPUInstancing(bool enable);
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(int32_t value);
    // Setting slot 0 asks for the layout again.
    void SetMaterialAt(Material* material, int index);

    // The stored stream list (up to 46 numbers; the end marker written after them).
    void SetVertexStreams(const uint8_t* streams, int count);
    const uint8_t* GetStoredStreams() const { return m_StoredStreams; }
    const uint8_t* GetEffectiveStreams() const { return m_Settings.streams; }

    // Rebuilds the effective list, stride, custom bytes, channel layout, declaration and hash when
    // the hash is 0 or force is set; returns the hash.
    uint32_t UpdateVertexStreams(bool force, ParticleChannelLayout* outLayout = nullptr);
    uint32_t GetStreamHash() const { return m_StreamHash; }
    void ClearStreamHash() { m_StreamHash = 0; }
    bool UsesNoiseAccumulated() const { return m_NoiseAccumulated; }
    bool UsesNoiseCurrent() const { return m_NoiseCurrent; }
    VertexDeclaration* GetVertexDeclaration() const { return m_Declaration; }
    const ParticleChannelLayout& GetChannelLayout() const { return m_Layout; }

    // Validates the four mesh references and packs the usable meshes to the front.
    void UpdateMeshes();
    // A mesh in use is going away: its cached slot is emptied.
    void OnMeshChanged(const Mesh* deleted);
    int GetMeshCount() const;
    Mesh* GetCachedMesh(int index) const { return index >= 0 && index < 4 ? m_CachedMeshes[index] : nullptr; }
    PPtr<Mesh> GetMeshReference(int index) const { return index >= 0 && index < 4 ? m_Meshes[index] : PPtr<Mesh>(); }
    void SetMeshReference(int index, PPtr<Mesh> mesh);
    // Instancing enabled, a device with instancing and compute buffers, and a procedural-instancing
    // variant in a pass of material 0's active sub-shader.
    bool CanUseGPUInstancing() const;
    // Whether the current layout was built for instanced mesh particles.
    bool IsLayoutInstanced() const { return m_LayoutInstanced; }
    // The instance-data buffer for count records of stride bytes: the one kept when it holds as
    // many of that stride, else a new one (the old released first) of count rounded up to 32.
    ComputeBuffer* PrepareInstanceDataBuffer(uint32_t count, uint32_t stride);
    ComputeBuffer* GetInstanceDataBuffer() const { return m_InstanceDataBuffer; }
    // Gives it up: released once the frame's nodes and uploads are done with it.
    void ReleaseInstanceDataBuffer();
    // The triangle list of cached mesh index when it is a strip, else null.
    ParticleStripIndices* GetStripIndices(int index) const { return index >= 0 && index < 4 ? m_StripIndices[index] : nullptr; }
    const Vector3f& GetMeshBoundsMin() const { return m_MeshBoundsMin; }
    const Vector3f& GetMeshBoundsMax() const { return m_MeshBoundsMax; }

    // The geometry of the last pass that saw the renderer.
    ParticleRendererRenderData& GetRenderData() { return m_RenderData; }
    const ParticleRendererRenderData& GetRenderData() const { return m_RenderData; }
    int32_t GetTrailLightingWord() const { return m_TrailLighting; }
    void SetTrailLightingWord(int32_t word) { m_TrailLighting = word; }

    // The draw callbacks of its render nodes: the particles of material slot 0 (slot 1 draws
    // trails); the batch form draws the ranges of nodes that share a buffer, layout and mask in
    // one device call.
    static void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMeshIndex);
    static void DrawNodeBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask);
    // The render node fills of the kind (main thread, and in the preparation jobs).
    static void PrepareOnMainThread(RenderNodePrepareRow& row);
    static void PrepareInJob(RenderNodePrepareRow& row);

private:
    void UpdateMaskInteractionProperty();

    ParticleRendererSettings m_Settings;
    bool m_NoiseAccumulated = false;
    bool m_NoiseCurrent = false;
    bool m_LayoutInstanced = false;
    uint32_t m_StreamHash = 0;
    int32_t m_TrailLighting = 0;
    uint8_t m_StoredStreams[kParticleStreamListBytes] = {};
    ParticleChannelLayout m_Layout;
    VertexDeclaration* m_Declaration = nullptr;
    Vector3f m_MeshBoundsMin;
    Vector3f m_MeshBoundsMax;
    Mesh* m_CachedMeshes[4] = {};
    // Strip meshes as triangle lists, by cached mesh; the jobs that draw them hold references.
    ParticleStripIndices* m_StripIndices[4] = {};
    PPtr<Mesh> m_Meshes[4];
    ParticleRendererRenderData m_RenderData;
    ComputeBuffer* m_InstanceDataBuffer = nullptr;
    int32_t m_MaskInteraction = kParticleMaskNone;
};

// The particle system on the renderer's game object, or null.
ParticleSystem* GetParticleSystemOf(const ParticleSystemRenderer& renderer);
// The particle renderer on the system's game object, or null.
ParticleSystemRenderer* GetParticleRendererOf(const ParticleSystem& system);
