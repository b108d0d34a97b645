#pragma once
// The renderer component: what draws its game object, with which materials, and its stored
// settings (shadows, probes, lightmaps, static batching, sorting). Mesh, line, trail and particle
// renderers derive from it. Its render-facing part (BaseRenderer) caches what culling and drawing
// read. A renderer is in the renderer scene exactly while it is enabled, allowed to render and on
// an active game object; entering registers it with the update manager, the probe managers and
// texture streaming.
//
//   Material* own = renderer->GetMaterialInstance();   // copied from the shared one once
//   // A renderer class's tracing step of the unused-asset collection:
//   MarkRendererReferencesAsLive(*renderer, collector);
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
class PageAllocatorCursor;
class ShaderPropertySheet;
struct RenderNode;
struct RenderNodeLightingData;
struct LODGroupDescription;

class GameObject;
class Material;
class Transform;
struct GarbageCollectorThreadState;

class Renderer : public Component, public BaseRenderer
{
    DECLARE_OBJECT_CLASS(Renderer, Component)

    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);
    ~Renderer() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Deactivate(DeactivateOperation operation) override;
    void SupportedMessagesDidChange(uint32_t supportedMessages) override;
    bool HasEnabledState() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    // Nothing when unchanged; otherwise the scene membership follows.
    void SetEnabled(bool enabled) override;
    void SetRenderingAllowed(bool allowed);
    bool GetRenderingAllowed() const { return m_RenderingAllowed; }

    // --- Scene membership ---
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    // The renderer scene rewrites the handle when it moves the entry.
    void SetSceneHandle(SceneHandle handle) { m_SceneHandle = handle; }
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }
    // Adds or removes the renderer so that it is in the scene exactly while it is enabled, allowed
    // to render and on an active game object.
    void UpdateSceneRegistration();
    // UpdateSceneRegistration, the sorting key, and the scene entry's shadow and occluder fields.
    void RefreshSceneState(bool forceGroupLookup);
    // The LOD group's index and this renderer's LOD mask into the scene entry.
    void UpdateLODInScene();
    void SetLODGroup(LODGroupDescription* group);
    LODGroupDescription* GetLODGroup() const { return m_LODGroup; }
    // Sent by the renderer scene: the object's event callbacks and "OnBecameVisible" /
    // "OnBecameInvisible" to the game object.
    virtual void BecameVisible();
    virtual void BecameInvisible();
    // True while a camera sees it (between the two notices) and it is in the scene.
    bool IsVisibleInScene() const { return IsVisibleInSceneFlag() && IsInScene(); }
    // The renderer's record in texture streaming (-1: none), kept by the streaming manager.
    int32_t GetTextureStreamingIndex() const { return m_TextureStreamingIndex; }
    void SetTextureStreamingIndex(int32_t index) { m_TextureStreamingIndex = index; }
    // Game objects that carry renderers in the scene, by instance ID (for tests).
    static int32_t GetRenderersInSceneOfGameObject(int32_t gameObjectID);

    // --- BaseRenderer ---
    int32_t GetLayer() const override;
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    // Asks for the material list's memory ahead of a loop over many renderers reading it.
    void PrefetchMaterialList() const { __builtin_prefetch(m_Materials.data()); }
    int32_t GetMaterialID(int index) const override;
    void SetMaterialID(int32_t id, int index);
    // Resizes the list (new slots empty); the static batch range never passes the count.
    void SetMaterialCount(int count);

    // --- Sorting ---
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    void SetSortingLayer(int16_t layerValue);
    // The sorting layer's unique ID as stored (the layer value above is what sorting uses).
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int32_t id) { m_SortingLayerID = id; }
    virtual void UpdateSorting(bool forceGroupLookup);
    Material* GetMaterial(int index) const;
    // Slot 0 holds the material (null allowed); the list grows to one slot when empty.
    void SetMaterial(Material* material);
    // The renderer's own instance of the material of a slot: on first use the shared material is
    // copied (a new material when there is none) and the copy takes the slot. A slot beyond the
    // count grows the list to it, the slots between staying empty.
    Material* GetMaterialInstance(int index = 0);

    // The range of the combined mesh's sub-meshes a statically batched renderer draws.
    uint16_t GetStaticBatchFirstSubMesh() const { return m_StaticBatchInfo.firstSubMesh; }
    uint16_t GetStaticBatchSubMeshCount() const { return m_StaticBatchInfo.subMeshCount; }
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount)
    {
        m_StaticBatchInfo.firstSubMesh = firstSubMesh;
        m_StaticBatchInfo.subMeshCount = subMeshCount;
    }
    void ClearStaticBatchInfo();
    // The cached world data is recomputed at the next update (nothing while out of the scene).
    void MarkTransformDirty();
    // Brings the cached transform info up to date now when the transform changed.
    void UpdateTransformInfo();
    AABB GetWorldAABB();
    AABB GetLocalAABB();
    const Matrix4x4f& GetWorldMatrix();
    int32_t GetLastTransformFrame() const { return m_LastTransformFrame; }
    void SetLastTransformFrame(int32_t frame) { m_LastTransformFrame = frame; }
    // The static batch root while statically batched (the hidden identity transform when the root
    // is not loaded); otherwise the game object's transform.
    Transform* GetTransformForRendering() const;

    // True while a camera sees the renderer: from the culling pass after which it became visible
    // to the frame after the last pass that saw it.
    bool IsVisible() const;
    // Hands the properties the node keeps for that material to the device (nothing when it has
    // none).
    static void ApplyCustomProperties(GfxDevice& device, const RenderNode& node, int materialIndex);

    // --- Render nodes ---
    // The generic fill: node data, custom properties (per material when there are per-material
    // sheets), the LOD mask and instance ID, probes when lighting data is given, and the materials;
    // no type data and no callbacks. Returns info.nodeIndex.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    // The node's material count and one entry per slot from the cursor's pages: the slot material's
    // shared data with a reference held for the frame and its custom render queue (the default
    // material's data and -1 for an empty or unresolvable slot). Loads slot materials when needed.
    static void ExtractMaterialsForRenderNode(const Renderer& renderer, PageAllocatorCursor& pageCursor,
                                              RenderNode& node);
    // The custom properties of the generic fill: per material when there are per-material sheets.
    void FillRendererCustomProperties(PageAllocatorCursor& pageCursor, RenderNode& node) const;
    // The node's probe data from the lighting data, through the renderer's probe anchor and its
    // cached light probe.
    void FillRendererProbeData(const RenderNodeLightingData& lightingData, RenderNode& node);
    // The renderer's own property sheet, made on first use; a shared one is copied first.
    ShaderPropertySheet& GetOrCreateCustomProperties();
    // The sheet of one material slot (null: the renderer's own sheet applies). Setting one makes
    // the per-material list as long as the material list; the renderer takes a reference.
    ShaderPropertySheet* GetPerMaterialCustomProperties(int index) const;
    void SetPerMaterialCustomProperties(int index, ShaderPropertySheet* sheet);
    size_t GetPerMaterialCustomPropertiesCount() const { return m_PerMaterialCustomProperties.size(); }
    // The renderer's bounds in world space: its own geometry's when it has one, else a point at
    // its transform.
    virtual AABB GetWorldBounds() const;
    // The bounds of the renderer's own geometry in its transform's space; false when it has none.
    virtual bool GetLocalBounds(AABB& outBounds) const;
    // A scale and offset of the renderer's own inside its real-time lightmap system, applied over
    // the one the scene mapping records; no renderer type here keeps one.
    virtual bool GetDynamicLightmapScaleOffset(Vector2f& /*scale*/, Vector2f& /*offset*/) const { return false; }

    // The probe anchor before the last read replaced it; the next awake moves its registration.
    int32_t GetPreviousProbeAnchor() const { return m_PreviousProbeAnchor; }

    dynamic_array<PPtr<Material>> m_Materials;
    PPtr<Transform> m_ProbeAnchor;
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<GameObject> m_LightProbeVolumeOverride;

protected:
    void AddToScene();
    void RemoveFromScene();
    // Whether the game object wants "OnWillRenderObject", for the scene entry's packed word.
    bool WantsWillRenderObject() const;

    dynamic_array<ShaderPropertySheet*> m_PerMaterialCustomProperties;
    SceneHandle m_SceneHandle;
    LODGroupDescription* m_LODGroup;
    int32_t m_CachedLightProbeIndex;
    int32_t m_PreviousProbeAnchor;
    // The anchor this renderer holds a reference on while it is in the scene.
    int32_t m_ReferencedProbeAnchor = 0;
    int32_t m_TextureStreamingIndex;
    bool m_Enabled;
    bool m_RenderingAllowed;
    int32_t m_LastTransformFrame;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayer;
};

// Marks every material of the list (in list order), then the probe anchor. The static batch root
// and the probe volume override are not marked here. Empty slots, unknown and already marked
// objects are ignored by the marking itself.
void MarkRendererReferencesAsLive(const Renderer& renderer, GarbageCollectorThreadState& collector);

// The game object's renderer bounds in the game object's local space (centre and extents); false
// without a renderer or when the bounds have zero extents. Colliders fit themselves to them.
bool GetRendererLocalBounds(GameObject& gameObject, Vector3f& center, Vector3f& extents);
// Whether the renderer draws from a statically combined mesh; only mesh renderers can.
bool IsStaticBatched(const Renderer& renderer);

// The transform a statically batched renderer uses when its root is not loaded: the hidden game
// object "InternalIdentityTransform", made after graphics start or on first use.
Transform* GetInternalIdentityTransform();
