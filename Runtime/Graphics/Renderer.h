#pragma once
// The renderer component: what draws its game object, with which materials, and its stored
// settings (shadows, probes, lightmaps, static batching, sorting). Mesh, line, trail and particle
// renderers derive from it. Until the render loops exist nothing is drawn: a renderer keeps its
// settings and materials, gives out its own material instance, and answers whether it is visible
// from what can be known without culling (see IsVisible).
//
//   Material* own = renderer->GetMaterialInstance();   // copied from the shared one once
//   // A renderer class's tracing step of the unused-asset collection:
//   MarkRendererReferencesAsLive(*renderer, collector);
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;
struct RenderNode;

class GameObject;
class Material;
class Transform;
struct GarbageCollectorThreadState;

class Renderer : public Component
{
    DECLARE_OBJECT_CLASS(Renderer, Component)

    Renderer(MemLabelId label, ObjectCreationMode mode);
    ~Renderer() override;

    void Reset() override;
    bool HasEnabledState() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    Material* GetMaterial(int index) const;
    // Slot 0 holds the material (null allowed); the list grows to one slot when empty.
    void SetMaterial(Material* material);
    // The renderer's own instance of its first material: on first use the shared material of slot
    // 0 is copied (a new material when there is none) and the copy takes the slot.
    Material* GetMaterialInstance();

    // The range of the combined mesh's sub-meshes a statically batched renderer draws.
    uint16_t GetStaticBatchFirstSubMesh() const { return m_StaticBatchFirstSubMesh; }
    uint16_t GetStaticBatchSubMeshCount() const { return m_StaticBatchSubMeshCount; }
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount)
    {
        m_StaticBatchFirstSubMesh = firstSubMesh;
        m_StaticBatchSubMeshCount = subMeshCount;
    }

    // True while the renderer is enabled on an active game object and an enabled camera that
    // renders its layer has its world bounds inside its view. The render loops' culling sets the
    // flag instead when they land.
    bool IsVisible() const;
    // Hands the property record the node keeps for that material to the device (nothing when it
    // has none).
    static void ApplyCustomProperties(GfxDevice& device, const RenderNode& node, int materialIndex);
    // The renderer's bounds in world space: its own geometry's when it has one, else a point at
    // its transform.
    virtual AABB GetWorldBounds() const;
    // The bounds of the renderer's own geometry in its transform's space; false when it has none.
    virtual bool GetLocalBounds(AABB& outBounds) const;

    dynamic_array<PPtr<Material>> m_Materials;
    PPtr<Transform> m_ProbeAnchor;
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<GameObject> m_LightProbeVolumeOverride;

protected:
    bool m_Enabled;
    uint8_t m_CastShadows;
    uint8_t m_ReceiveShadows;
    uint8_t m_DynamicOccludee;
    uint8_t m_MotionVectors;
    uint8_t m_LightProbeUsage;
    uint8_t m_ReflectionProbeUsage;
    uint32_t m_RenderingLayerMask;
    int32_t m_RendererPriority;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    uint16_t m_StaticBatchFirstSubMesh;
    uint16_t m_StaticBatchSubMeshCount;
    int32_t m_SortingLayerID;
    int16_t m_SortingLayer;
    int16_t m_SortingOrder;
    // The copy GetMaterialInstance made, so that it is not copied again.
    PPtr<Material> m_MaterialInstance;
};

// Marks every material of the list (in list order), then the probe anchor. The static batch root
// and the probe volume override are not marked here. Empty slots, unknown and already marked
// objects are ignored by the marking itself.
void MarkRendererReferencesAsLive(const Renderer& renderer, GarbageCollectorThreadState& collector);
