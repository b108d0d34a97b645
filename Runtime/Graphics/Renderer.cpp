/*
 * Implements the state shared by renderers: materials, lighting and sorting settings, their
 * serialization, and a visibility test. IsVisible checks the world bounds against the enabled
 * cameras through BoxInView. Transfer walks the fields either for storage or only for their object
 * references. Material slot 0 has a special role: SetMaterial writes it, and GetMaterialInstance
 * replaces a shared material there with the renderer's own instance.
 */
#include "Runtime/Graphics/Renderer.h"
#include <cmath>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kMetaHidden = 0x1;
constexpr uint32_t kMetaBooleanFlag = 0x100;
constexpr uint32_t kMetaHiddenDebug = 0x800001;

// A flag field stored as one byte and kept to its width in memory.
template <class TransferFunction>
void TransferFlag(TransferFunction& transfer, uint8_t& value, uint8_t mask, const char* name, uint32_t meta)
{
    // Goes through a local byte so that stray high bits in stored data never reach the field: with
    // mask 3 a stored 7 is read as 3. When writing, the value goes out unmasked.
    uint8_t stored = value;
    transfer.Transfer(stored, name, meta);
    if constexpr (TransferFunction::IsReading())
        value = static_cast<uint8_t>(stored & mask);
}

// Groups two fields of the renderer into one nested record. The members are references, so reading
// fills the renderer directly and nothing has to be copied back.
struct StoredStaticBatchInfo
{
    uint16_t& firstSubMesh;
    uint16_t& subMeshCount;
    static const char* GetTypeString() { return "StaticBatchInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSubMesh, "firstSubMesh");
        transfer.Transfer(subMeshCount, "subMeshCount");
    }
};

// Whether the box lies at least partly inside the clip volume of the matrix (a box outside any
// one of the six planes is outside).
bool BoxInView(const Matrix4x4f& clip, const AABB& box)
{
    const float r[4][4] = {{clip.Get(0, 0), clip.Get(0, 1), clip.Get(0, 2), clip.Get(0, 3)},
                           {clip.Get(1, 0), clip.Get(1, 1), clip.Get(1, 2), clip.Get(1, 3)},
                           {clip.Get(2, 0), clip.Get(2, 1), clip.Get(2, 2), clip.Get(2, 3)},
                           {clip.Get(3, 0), clip.Get(3, 1), clip.Get(3, 2), clip.Get(3, 3)}};
    // Clip space keeps -w <= x <= w, and likewise for y and z. Row 3 plus or minus an axis row
    // therefore gives one plane per sign, positive on the inner side, six in all.
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const float a = r[3][0] + sign * r[axis][0];
            const float b = r[3][1] + sign * r[axis][1];
            const float c = r[3][2] + sign * r[axis][2];
            const float d = r[3][3] + sign * r[axis][3];
            const float distance = a * box.m_Center.x + b * box.m_Center.y + c * box.m_Center.z + d;
            // How far the box extends towards the plane's inner side from its centre. A centre at
            // -2 with a reach of 3 still crosses the plane, as -2 + 3 is not below 0; with a reach
            // of 1 the box is rejected.
            const float reach = std::fabs(a) * box.m_Extent.x + std::fabs(b) * box.m_Extent.y +
                                std::fabs(c) * box.m_Extent.z;
            if (distance + reach < 0.0f)
                return false;
        }
    }
    // Errs towards visible: a box near a corner of the volume can pass all six planes without
    // touching it.
    return true;
}
} // namespace

Renderer::Renderer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Materials(kMemRenderer), m_Enabled(true), m_CastShadows(1), m_ReceiveShadows(1),
      m_DynamicOccludee(1), m_MotionVectors(1), m_LightProbeUsage(1), m_ReflectionProbeUsage(1),
      m_RenderingLayerMask(1), m_RendererPriority(0), m_LightmapIndex(0xFFFF), m_LightmapIndexDynamic(0xFFFF),
      m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_LightmapTilingOffsetDynamic(1.0f, 1.0f, 0.0f, 0.0f),
      m_StaticBatchFirstSubMesh(0), m_StaticBatchSubMeshCount(0), m_SortingLayerID(0), m_SortingLayer(0),
      m_SortingOrder(0)
{
}

Renderer::~Renderer() = default;

void Renderer::Reset()
{
    Super::Reset();
    m_Enabled = true;
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
}

// An index outside the material list gives null, so callers need not check the count first.
Material* Renderer::GetMaterial(int index) const
{
    return index >= 0 && index < GetMaterialCount() ? static_cast<Material*>(m_Materials[static_cast<size_t>(index)])
                                                    : nullptr;
}

// Makes slot 0 if the list is empty and leaves further slots as they are.
void Renderer::SetMaterial(Material* material)
{
    if (m_Materials.empty())
        m_Materials.push_back(PPtr<Material>());
    m_Materials[0] = PPtr<Material>(material);
}

// Swaps the shared material in slot 0 for this renderer's instance. The instance is looked up by
// the renderer's instance ID and then stored in the slot, so changes to it show on this renderer.
// Further slots are not touched.
Material* Renderer::GetMaterialInstance()
{
    Material* shared = GetMaterial(0);
    Material* instance = Material::GetInstanceForRenderer(shared, GetInstanceID(), false);
    // Nothing to store when there is no instance or the slot already holds it.
    if (instance == nullptr || instance == shared)
        return instance;
    m_MaterialInstance = instance;
    SetMaterial(instance);
    return instance;
}

// A box of zero size at the transform's position, or at the origin without a transform. BoxInView
// then tests a single point.
AABB Renderer::GetWorldBounds() const
{
    const Transform* transform = QueryComponent<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
}

// Reports that there are no local bounds; the caller's box is left unwritten, so the result must
// be checked before using it.
bool Renderer::GetLocalBounds(AABB&) const
{
    return false;
}

// Computed anew on each call, by looping over the cameras until one sees the bounds. It tests the
// view volume only, so an object hidden behind another one still counts as visible.
bool Renderer::IsVisible() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (!m_Enabled || gameObject == nullptr || !gameObject->IsActive())
        return false;
    // The mask keeps the shift within 32 bits. Layer 5 gives 0x20, which is compared with each
    // camera's culling mask.
    const uint32_t layerBit = 1u << (gameObject->GetLayer() & 31);
    const AABB bounds = GetWorldBounds();
    for (const Camera* camera : Camera::GetAllCameras())
    {
        // The game object pointer is checked before GetGameObject is used, so the order of these
        // conditions matters.
        if (!camera->GetEnabled() || camera->GetGameObjectPtr() == nullptr || !camera->GetGameObject().IsActive() ||
            (camera->GetCullingMask() & layerBit) == 0)
            continue;
        if (BoxInView(camera->GetWorldToClipMatrix(), bounds))
            return true;
    }
    return false;
}

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping pass needs object references only, so plain values are skipped. A new reference
    // field has to be added to both branches, or remapping will miss it.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaHidden);
        transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
        transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    }
    else
    {
        // The order and names of the calls from here on define the stored layout, so moving a line
        // or an Align changes how existing data is read.
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden);
        TransferFlag(transfer, m_CastShadows, 3, "m_CastShadows", 0);
        TransferFlag(transfer, m_ReceiveShadows, 1, "m_ReceiveShadows", kMetaBooleanFlag);
        TransferFlag(transfer, m_DynamicOccludee, 1, "m_DynamicOccludee", kMetaBooleanFlag);
        TransferFlag(transfer, m_MotionVectors, 3, "m_MotionVectors", 0);
        TransferFlag(transfer, m_LightProbeUsage, 7, "m_LightProbeUsage", 0);
        TransferFlag(transfer, m_ReflectionProbeUsage, 3, "m_ReflectionProbeUsage", 0);
        // Closes the run of small flag fields before the wider values that follow.
        transfer.Align();
        transfer.Transfer(m_RenderingLayerMask, "m_RenderingLayerMask");
        transfer.Transfer(m_RendererPriority, "m_RendererPriority");
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kMetaHiddenDebug);
        transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kMetaHiddenDebug);
        transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kMetaHiddenDebug);
        transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kMetaHiddenDebug);
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Align();
        // A temporary wrapper around the two fields; they are stored as one record under a single
        // name.
        StoredStaticBatchInfo batch{m_StaticBatchFirstSubMesh, m_StaticBatchSubMeshCount};
        transfer.Transfer(batch, "m_StaticBatchInfo", kMetaHidden);
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaHidden);
        transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
        transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaHiddenDebug);
        transfer.Transfer(m_SortingLayer, "m_SortingLayer", kMetaHidden);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaHidden);
        transfer.Align();
    }
}

// Reports references by instance ID, so the objects need not be resolved to pointers here.
void MarkRendererReferencesAsLive(const Renderer& renderer, GarbageCollectorThreadState& collector)
{
    for (const PPtr<Material>& material : renderer.m_Materials)
        MarkObjectAsLive(material.GetInstanceID(), collector);
    MarkObjectAsLive(renderer.m_ProbeAnchor.GetInstanceID(), collector);
}

IMPLEMENT_OBJECT_CLASS(Renderer, kClassIDRenderer, kTypeIsAbstract)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

void Renderer::ApplyCustomProperties(GfxDevice& device, const RenderNode& node, int materialIndex)
{
    // Without a record for this material, or with a record that has no sheet, nothing is sent and
    // the device keeps the properties set before.
    const RendererPropertyRecord* record = GetRenderNodeProperties(node, materialIndex);
    if (record != nullptr && record->sheet != nullptr)
        device.SetShaderPropertiesCopied(*record->sheet);
}
