/*
 * Keeps a renderer's place in the renderer scene in step with its game object and fills the
 * generic part of its render nodes. State changes lead to UpdateSceneRegistration, which adds or
 * removes the renderer; AddToScene and RemoveFromScene pair every registration that goes with it,
 * from the probe anchor to the count per game object. The scene entry repeats some renderer state,
 * so code that changes such state writes it there too. Bounds and matrices are brought up to date
 * by the update manager when they are asked for. Node filling takes references to materials and
 * passes property sheets on, with per-material sheets ahead of the common one.
 */
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include <cmath>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/2D/Sorting/SortingGroupManager.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/LightProbeProxyVolumeManager.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Graphics/LOD/LODGroupDescription.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Renderers/RenderNodeCallbacks.h"
#include "Runtime/Graphics/Renderers/RendererAnimationBinding.h"
#include "Runtime/Graphics/Renderers/RendererParentHierarchy.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Streaming/Textures/TextureStreamingManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kMetaHidden = 0x1;
constexpr uint32_t kMetaBooleanFlag = 0x100;
constexpr uint32_t kMetaHiddenDebug = 0x800001;

// A flag field of the renderer's flag word stored as one byte: written as the field's value, read
// into a byte preset with the current value and kept to the field's width.
template <class TransferFunction, class Get, class Set>
void TransferFlag(TransferFunction& transfer, Get get, Set set, const char* name, uint32_t meta)
{
    uint8_t stored = get();
    transfer.Transfer(stored, name, meta);
    if constexpr (TransferFunction::IsReading())
        set(stored);
}

// Stores the two batch fields as a structure of their own. The members are references, so a read
// writes straight into the renderer and nothing has to be copied back.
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

// How many of each game object's renderers are in the scene: the first gives the game object's
// transform the parent-hierarchy interest, the last takes it away.
RuntimeStatic<core::hash_map<int32_t, int32_t>> s_RenderersInScene(kMemRenderer, 16, "", "");
// Held as a reference by ID and resolved at each use, so it can be tested for null and the object
// made again.
PPtr<Transform> s_InternalIdentityTransform;

void OnRendererLayersChanged(Object* receiver, int, MessageData&)
{
    Renderer* renderer = static_cast<Renderer*>(receiver);
    // The scene entry keeps its own layer, which would go stale otherwise. A renderer outside the
    // scene has no entry to update.
    if (renderer->IsInScene())
        GetRendererScene().GetWritableEntry(renderer->GetSceneHandle()).layer = renderer->GetLayer();
}

void InitializeRendererClass()
{
    RegisterRendererParentHierarchySystem();
    RegisterRendererAnimationBindings();
    // A negative ID means the message was not registered; the two registrations above do not
    // depend on it and are done first.
    if (kOnLayersChanged.GetMessageID() < 0)
        return;
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<Renderer>(), kOnLayersChanged, &OnRendererLayersChanged, nullptr);
    if (handler.IsSupportTableBuilt())
        handler.BuildSupportTable();
}

// Statically batched renderers whose root is not loaded draw with this transform. Made after the
// class initialisation, or on first use where graphics (and so that step) never came up.
void CreateInternalIdentityTransform()
{
    // Makes repeated calls harmless: both the class start-up and each request for the transform
    // come through here.
    if (static_cast<Transform*>(s_InternalIdentityTransform) != nullptr)
        return;
    GameObject* identity = CreateGameObject("InternalIdentityTransform", "Transform", nullptr);
    if (identity == nullptr)
        return;
    identity->SetHideFlags(0x7D);
    s_InternalIdentityTransform = identity->QueryComponent<Transform>();
}

void PostInitializeRendererClass()
{
    CreateInternalIdentityTransform();
}

void CleanupRendererClass()
{
    // Undoes the start-up in reverse order: the transform made last is forgotten first, and the
    // hierarchy system registered first goes last.
    s_InternalIdentityTransform = PPtr<Transform>();
    UnregisterRendererAnimationBindings();
    UnregisterRendererParentHierarchySystem();
}
} // namespace

Transform* GetInternalIdentityTransform()
{
    CreateInternalIdentityTransform();
    // Null when the game object could not be created, so callers have to allow for that.
    return s_InternalIdentityTransform;
}

Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      BaseRenderer(type),
      m_Materials(kMemRenderer),
      m_PerMaterialCustomProperties(label),
      m_SceneHandle(kInvalidSceneHandle),
      m_LODGroup(nullptr),
      m_CachedLightProbeIndex(-1),
      m_PreviousProbeAnchor(0),
      m_TextureStreamingIndex(-1),
      m_Enabled(true),
      m_RenderingAllowed(true),
      m_LastTransformFrame(-1),
      m_SortingLayerID(0),
      m_SortingOrder(0),
      m_SortingLayer(0)
{
    // These two live in the packed flag word, so they are set through their setters and not in the
    // initialiser list.
    SetReflectionProbeUsage(1);
    SetLightProbeUsage(1);
}

// Gives back the references to property sheets and nothing else. The scene is not told here, so
// the renderer must have left it before, as Deactivate sees to.
Renderer::~Renderer()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = nullptr;
    for (ShaderPropertySheet* sheet : m_PerMaterialCustomProperties)
    {
        if (sheet != nullptr)
            sheet->Release();
    }
    m_PerMaterialCustomProperties.clear_dealloc();
}

void Renderer::Reset()
{
    Super::Reset();
    m_Enabled = true;
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Activation forces the sorting group look-up: without force, UpdateSorting passes over a
    // renderer that has no group yet and would not find the one above it.
    RefreshSceneState((mode & kAwakeFromLoadActivation) != 0);
    if (IsInScene())
    {
        m_PreviousProbeAnchor = 0;
        // A read may have named another anchor: move the reference to it.
        const int32_t anchor = m_ProbeAnchor.GetInstanceID();
        // A renderer added to the scene just now has referenced this anchor in AddToScene, so the
        // IDs agree. For one that was in the scene already, a read that changes the anchor from 40
        // to 52 releases 40 and references 52.
        if (anchor != m_ReferencedProbeAnchor)
        {
            RemoveProbeAnchorReference(m_ReferencedProbeAnchor);
            AddProbeAnchorReference(anchor);
            m_ReferencedProbeAnchor = anchor;
        }
    }
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // A batched renderer draws one sub-mesh per material slot, so a stored count of 5 with 3
    // materials becomes 3. With no materials it becomes 0, which means not batched.
    m_StaticBatchInfo.subMeshCount =
        std::min<uint16_t>(m_StaticBatchInfo.subMeshCount, static_cast<uint16_t>(m_Materials.size() & 0xFFFF));
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (!IsInScene())
    {
        // The renderer may still be queued from an add the scene put off. Left in the queue, it
        // would enter the scene after being deactivated.
        if (HasRendererScene())
            GetRendererScene().CancelPendingAdd(*this);
    }
    else
    {
        RemoveFromScene();
    }
    SortingGroupManager::ClearSortingGroup(*this);
}

void Renderer::SupportedMessagesDidChange(uint32_t supportedMessages)
{
    Super::SupportedMessagesDidChange(supportedMessages);
    // Nothing is lost outside the scene, because AddToScene works the bit out afresh.
    if (!IsInScene())
        return;
    RendererSceneEntry& entry = GetRendererScene().GetWritableEntry(m_SceneHandle);
    entry.packed = WantsWillRenderObject() ? (entry.packed | kSceneWantsWillRenderObject)
                                           : (entry.packed & ~kSceneWantsWillRenderObject);
}

void Renderer::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    UpdateSceneRegistration();
}

void Renderer::SetRenderingAllowed(bool allowed)
{
    m_RenderingAllowed = allowed;
    // No test for an unchanged value is needed: the registration acts only when the renderer is on
    // the wrong side.
    UpdateSceneRegistration();
}

int32_t Renderer::GetLayer() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int32_t>(gameObject->GetLayer()) : 0;
}

bool Renderer::WantsWillRenderObject() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const int32_t id = kOnWillRenderObject.GetMessageID();
    // The ID is used as a bit number in a 32-bit mask, so it must lie in 0 to 31; a wider shift
    // would be undefined. ID 5, for example, tests 0x20. The option tells whether the message has
    // a bit in the mask at all.
    if (gameObject == nullptr || id < 0 || id >= 32 ||
        !kOnWillRenderObject.HasOption(MessageIdentifier::kSupportedInMask))
        return false;
    return (gameObject->GetSupportedMessages() & (1u << id)) != 0;
}

// Compares where the renderer should be with where it is. It belongs in the scene while it is
// enabled, allowed to render and on an active game object; when both sides agree nothing happens,
// so it can be called after any change.
void Renderer::UpdateSceneRegistration()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Enabled && m_RenderingAllowed && gameObject != nullptr)
    {
        const bool active = gameObject->IsActive();
        if (active && !IsInScene())
            AddToScene();
        else if (!active && IsInScene())
            RemoveFromScene();
    }
    else if (IsInScene())
    {
        RemoveFromScene();
    }
}

void Renderer::AddToScene()
{
    RendererScene& scene = GetRendererScene();
    m_SceneHandle = scene.AddRenderer(*this);
    // Everything below needs a scene entry or must be paired with a removal, so a queued renderer
    // does none of it yet.
    if (m_SceneHandle == kInvalidSceneHandle)
        return; // queued: the scene hands the renderer back later
    RendererSceneEntry& entry = scene.GetWritableEntry(m_SceneHandle);
    entry.packed = WantsWillRenderObject() ? (entry.packed | kSceneWantsWillRenderObject)
                                           : (entry.packed & ~kSceneWantsWillRenderObject);
    // The old two bits are cleared before the new value goes in; merely combining 1 with 2 would
    // give 3.
    entry.packed =
        (entry.packed & ~(3u << kSceneCastShadowsShift)) | (uint32_t(GetCastShadows()) << kSceneCastShadowsShift);
    entry.occludee = GetDynamicOccludee();
    UpdateLODInScene();
    m_LastTransformFrame = -1;
    // The ID is remembered because m_ProbeAnchor may change while the renderer is in the scene,
    // and the removal must release the anchor that was referenced.
    m_ReferencedProbeAnchor = m_ProbeAnchor.GetInstanceID();
    AddProbeAnchorReference(m_ReferencedProbeAnchor);
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().RegisterRenderer(*this);
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->AddRenderer(*this);
    GameObject* gameObject = GetGameObjectPtr();
    // Renderers without a game object share key 0.
    const int32_t key = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    core::hash_map<int32_t, int32_t>& registry = *s_RenderersInScene;
    auto found = registry.find(key);
    if (found != registry.end())
    {
        // A second renderer on the same game object raises the count from 1 to 2 and leaves the
        // hierarchy interest alone.
        ++found->second;
    }
    else
    {
        registry.insert(key, 1);
        SetRendererParentHierarchyInterest(gameObject, true);
    }
}

void Renderer::RemoveFromScene()
{
    // The managers let go first, while the renderer's scene handle is still valid.
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UnregisterRenderer(*this);
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->RemoveRenderer(*this);
    RemoveProbeAnchorReference(m_ReferencedProbeAnchor);
    m_ReferencedProbeAnchor = 0;
    const SceneHandle handle = m_SceneHandle;
    // Read before the removal, since the handle is given up below and the flag decides whether the
    // invisible notice is due.
    const bool wasVisible = IsVisibleInSceneFlag();
    GetRendererScene().RemoveRenderer(handle);
    m_SceneHandle = kInvalidSceneHandle;
    // Sent after the handle has been reset, so whoever receives it finds the renderer out of the
    // scene.
    if (wasVisible && handle != kInvalidSceneHandle)
        BecameInvisible();
    GameObject* gameObject = GetGameObjectPtr();
    const int32_t key = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    core::hash_map<int32_t, int32_t>& registry = *s_RenderersInScene;
    auto found = registry.find(key);
    // The decrement runs only for a key that was found. A count of 2 becomes 1 and stays; a count
    // of 1 becomes 0, and the entry and the interest go together.
    if (found != registry.end() && --found->second <= 0)
    {
        registry.erase(found);
        SetRendererParentHierarchyInterest(gameObject, false);
    }
}

int32_t Renderer::GetRenderersInSceneOfGameObject(int32_t gameObjectID)
{
    const core::hash_map<int32_t, int32_t>& registry = *s_RenderersInScene;
    const auto found = registry.find(gameObjectID);
    // Zero counts are erased on removal, so a missing key and no renderers mean the same.
    return found != registry.end() ? found->second : 0;
}

void Renderer::RefreshSceneState(bool forceGroupLookup)
{
    // Registration comes first, because the flags below are written into the scene entry it may
    // create or remove.
    UpdateSceneRegistration();
    UpdateSorting(forceGroupLookup);
    if (!IsInScene())
        return;
    // A renderer that was in the scene before a read still has the old flags in its entry; they
    // are written again here, since AddToScene does not run for it.
    RendererSceneEntry& entry = GetRendererScene().GetWritableEntry(m_SceneHandle);
    entry.packed =
        (entry.packed & ~(3u << kSceneCastShadowsShift)) | (uint32_t(GetCastShadows()) << kSceneCastShadowsShift);
    entry.occludee = GetDynamicOccludee();
}

void Renderer::UpdateLODInScene()
{
    if (!IsInScene())
        return;
    // Without a group both the index and the mask stay 0, which also wipes what an earlier group
    // left in the entry.
    uint32_t groupIndex = 0;
    uint8_t mask = 0;
    if (m_LODGroup != nullptr)
        mask = LODGroupManager::GetLODGroupMask(*m_LODGroup, GetInstanceID(), groupIndex);
    RendererSceneEntry& entry = GetRendererScene().GetWritableEntry(m_SceneHandle);
    entry.lodDataIndex = 0;
    // The group index shares its word with the flag bits, so it is masked going in and the
    // remaining bits are kept.
    entry.packed = (entry.packed & ~kSceneLODGroupIndexMask) | (groupIndex & kSceneLODGroupIndexMask);
    entry.lodMask = mask;
}

void Renderer::SetLODGroup(LODGroupDescription* group)
{
    // A plain pointer that the renderer does not own and follows at later fills, so the group's
    // owner must pass null before the group goes away.
    m_LODGroup = group;
    UpdateLODInScene();
}

void Renderer::BecameVisible()
{
    // The flag changes before the event and the message go out, so a handler that asks sees the
    // new state.
    SetVisibleInSceneFlag(true);
    InvokeEvent(kObjectEventBecameVisible);
    MessageData data;
    SendMessage(kOnBecameVisible, data);
}

void Renderer::BecameInvisible()
{
    SetVisibleInSceneFlag(false);
    MessageData data;
    SendMessage(kOnBecameInvisible, data);
    InvokeEvent(kObjectEventBecameInvisible);
}

void Renderer::UpdateSorting(bool forceGroupLookup)
{
    // The key is worked out again on each call; the manager is involved only when the renderer has
    // a group or the caller forces a look-up.
    m_SortingKey = ComputeSortingKey(m_SortingLayer, m_SortingOrder);
    SortingGroupManager* manager = GetSortingGroupManager();
    if (manager != nullptr && (forceGroupLookup || GetSortingGroupID(0) != kNoSortingGroup))
        manager->UpdateRendererSortingGroup(*this);
}

void Renderer::SetSortingOrder(int16_t order)
{
    // An unchanged order leaves the key as it is, and the group update is saved.
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSorting(false);
}

void Renderer::SetSortingLayer(int16_t layerValue)
{
    if (layerValue == m_SortingLayer)
        return;
    m_SortingLayer = layerValue;
    UpdateSorting(false);
}

int32_t Renderer::GetMaterialID(int index) const
{
    // An index out of range gives 0, the same answer as an empty slot.
    return index >= 0 && index < GetMaterialCount() ? m_Materials[size_t(index)].GetInstanceID() : 0;
}

void Renderer::SetMaterialID(int32_t id, int index)
{
    // The index is not checked: the slot must exist. GetMaterialInstance grows the list before it
    // comes here.
    m_Materials[size_t(index)] = PPtr<Material>::FromInstanceID(id);
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    m_Materials.resize_initialized(size_t(count));
    if (!m_PerMaterialCustomProperties.empty() && m_PerMaterialCustomProperties.size() != size_t(count))
    {
        // Resizing drops the pointers but not the references, so those beyond the new end are
        // released first. Going from 4 slots to 2 releases sheets 2 and 3; when growing, the loop
        // does not run and the new slots start as null.
        for (size_t i = size_t(count); i < m_PerMaterialCustomProperties.size(); ++i)
        {
            if (m_PerMaterialCustomProperties[i] != nullptr)
                m_PerMaterialCustomProperties[i]->Release();
        }
        m_PerMaterialCustomProperties.resize_initialized(size_t(count), nullptr);
    }
    // Fewer slots can cut the batched range, which changes the local bounds; hence the dirty mark
    // that follows.
    m_StaticBatchInfo.subMeshCount = std::min<uint16_t>(m_StaticBatchInfo.subMeshCount, uint16_t(count & 0xFFFF));
    MarkTransformDirty();
}

void Renderer::ClearStaticBatchInfo()
{
    m_StaticBatchInfo.firstSubMesh = 0;
    m_StaticBatchInfo.subMeshCount = 0;
    MarkTransformDirty();
}

void Renderer::MarkTransformDirty()
{
    // Outside the scene there is no registration to mark, and the call does nothing.
    if (IsInScene() && HasRendererUpdateManager())
        GetRendererUpdateManager().MarkTransformDirty(*this);
}

void Renderer::UpdateTransformInfo()
{
    // Without a manager the stored values stay as they are, and the getters below return those.
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UpdateRenderer(*this, GetRendererScene());
}

AABB Renderer::GetWorldAABB()
{
    UpdateTransformInfo();
    return m_TransformInfo.worldAABB;
}

AABB Renderer::GetLocalAABB()
{
    UpdateTransformInfo();
    return m_TransformInfo.localAABB;
}

const Matrix4x4f& Renderer::GetWorldMatrix()
{
    UpdateTransformInfo();
    // Refers to the renderer's own storage, so a later update changes what the caller sees; copy
    // it to keep a value.
    return m_TransformInfo.worldMatrix;
}

Transform* Renderer::GetTransformForRendering() const
{
    if (m_StaticBatchInfo.subMeshCount != 0)
    {
        const int32_t rootID = m_StaticBatchRoot.GetInstanceID();
        // The root is looked up among the loaded objects. One that is not loaded, or is not a
        // transform, is replaced by the identity transform, and the renderer's own transform is
        // not used while it is batched.
        Object* root = rootID != 0 ? Object::IDToPointer(rootID) : nullptr;
        if (root != nullptr && root->Is<Transform>())
            return static_cast<Transform*>(root);
        return GetInternalIdentityTransform();
    }
    return QueryComponent<Transform>();
}

Material* Renderer::GetMaterial(int index) const
{
    return index >= 0 && index < GetMaterialCount() ? static_cast<Material*>(m_Materials[static_cast<size_t>(index)])
                                                    : nullptr;
}

void Renderer::SetMaterial(Material* material)
{
    // Sets slot 0 alone: an empty list grows to one slot, and further slots keep their materials.
    if (m_Materials.empty())
        m_Materials.push_back(PPtr<Material>());
    m_Materials[0] = PPtr<Material>(material);
}

Material* Renderer::GetMaterialInstance(int index)
{
    if (index < 0)
        return nullptr;
    Material* shared = index < GetMaterialCount() ? GetMaterial(index) : nullptr;
    Material* instance = Material::GetInstanceForRenderer(shared, GetInstanceID(), false);
    // When the shared material is already this renderer's instance, the slot holds it and needs no
    // write.
    if (instance == nullptr || (shared != nullptr && instance == shared))
        return instance;
    // With one slot and index 2 the list grows to three, and slot 1 stays empty. An instance is
    // made even where the slot had no material.
    SetMaterialCount(std::max(GetMaterialCount(), index + 1));
    SetMaterialID(instance->GetInstanceID(), index);
    return instance;
}

AABB Renderer::GetWorldBounds() const
{
    const Transform* transform = QueryComponent<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // A renderer kind with no shape of its own is a point: a box of no size at its position.
    return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
}

bool Renderer::GetLocalBounds(AABB&) const
{
    // False tells callers that there are no local bounds; the argument is left untouched.
    return false;
}

bool Renderer::IsVisible() const
{
    return IsVisibleInScene();
}

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping concerns references to other objects, so the plain values are passed over.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaHidden);
        transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
        transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    }
    else
    {
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaHidden);
        TransferFlag(
            transfer, [this] { return GetCastShadows(); }, [this](uint8_t v) { SetCastShadows(v); }, "m_CastShadows",
            0);
        TransferFlag(
            transfer, [this] { return GetReceiveShadows(); }, [this](uint8_t v) { SetReceiveShadows(v); },
            "m_ReceiveShadows", kMetaBooleanFlag);
        TransferFlag(
            transfer, [this] { return GetDynamicOccludee(); }, [this](uint8_t v) { SetDynamicOccludee(v); },
            "m_DynamicOccludee", kMetaBooleanFlag);
        TransferFlag(
            transfer, [this] { return GetMotionVectors(); }, [this](uint8_t v) { SetMotionVectors(v); },
            "m_MotionVectors", 0);
        TransferFlag(
            transfer, [this] { return GetLightProbeUsage(); }, [this](uint8_t v) { SetLightProbeUsage(v); },
            "m_LightProbeUsage", 0);
        TransferFlag(
            transfer, [this] { return GetReflectionProbeUsage(); }, [this](uint8_t v) { SetReflectionProbeUsage(v); },
            "m_ReflectionProbeUsage", 0);
        // The fields above take one byte each; the alignment lets the wider ones start on a
        // boundary. The order of the calls is the stored layout, so moving one changes the format.
        transfer.Align();
        transfer.Transfer(m_RenderingLayerMask, "m_RenderingLayerMask");
        transfer.Transfer(m_RendererPriority, "m_RendererPriority");
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kMetaHiddenDebug);
        transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kMetaHiddenDebug);
        transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kMetaHiddenDebug);
        transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kMetaHiddenDebug);
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Align();
        StoredStaticBatchInfo batch{m_StaticBatchInfo.firstSubMesh, m_StaticBatchInfo.subMeshCount};
        transfer.Transfer(batch, "m_StaticBatchInfo", kMetaHidden);
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaHidden);
        // The anchor registered before this read moves to the new one at the next awake.
        if constexpr (TransferFunction::IsReading())
            m_PreviousProbeAnchor = m_ProbeAnchor.GetInstanceID();
        transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
        transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaHiddenDebug);
        transfer.Transfer(m_SortingLayer, "m_SortingLayer", kMetaHidden);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaHidden);
        transfer.Align();
    }
}

void MarkRendererReferencesAsLive(const Renderer& renderer, GarbageCollectorThreadState& collector)
{
    // Works on IDs, so marking does not resolve a material just to keep it alive.
    for (const PPtr<Material>& material : renderer.m_Materials)
        MarkObjectAsLive(material.GetInstanceID(), collector);
    MarkObjectAsLive(renderer.m_ProbeAnchor.GetInstanceID(), collector);
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Renderer, kClassIDRenderer, kTypeIsAbstract, &InitializeRendererClass,
                                      &PostInitializeRendererClass, &CleanupRendererClass)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

void Renderer::ApplyCustomProperties(GfxDevice& device, const RenderNode& node, int materialIndex)
{
    const RenderNodePropertyEntry* entry = GetRenderNodeProperties(node, materialIndex);
    // A slot without a sheet leaves the device's properties as they are.
    if (entry != nullptr && entry->sheet != nullptr)
        device.SetShaderPropertiesCopied(*entry->sheet);
}

int32_t Renderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    RenderNode& node = queue.GetNode(uint32_t(info.nodeIndex));
    uint32_t groupIndex = 0;
    const uint8_t mask =
        m_LODGroup != nullptr ? LODGroupManager::GetLODGroupMask(*m_LODGroup, GetInstanceID(), groupIndex) : 0;
    // Must come before the probe data, which takes its flags from the node and not from the
    // renderer.
    FillRenderNodeData(uint32_t(info.lodValue), node);
    FillRendererCustomProperties(*info.pageCursor, node);
    node.lodMask = mask;
    node.rendererInstanceID = GetInstanceID();
    if (info.lightingData != nullptr)
        FillRendererProbeData(*info.lightingData, node);
    ExtractMaterialsForRenderNode(*this, *info.pageCursor, node);
    // A plain renderer has nothing to draw by itself. Derived classes call this first and then put
    // in their own data and callbacks, as MeshRenderer does.
    node.customData = nullptr;
    node.drawCallback = nullptr;
    node.secondDrawCallback = nullptr;
    node.batchDrawCallback = nullptr;
    node.cleanupCallback = nullptr;
    node.nodeFlags = 0;
    return info.nodeIndex;
}

void Renderer::FillRendererProbeData(const RenderNodeLightingData& lightingData, RenderNode& node)
{
    const int32_t proxyVolumeIndex = GetRendererProxyVolumeIndex(GetGameObjectPtr(), m_ProbeAnchor.GetInstanceID(),
                                                                 (node.rendererData.rendererFlags >> 15) & 7u);
    FillProbeData(m_ProbeAnchor.GetInstanceID(), m_CachedLightProbeIndex, proxyVolumeIndex, lightingData, node);
}

void Renderer::FillRendererCustomProperties(PageAllocatorCursor& pageCursor, RenderNode& node) const
{
    if (!m_PerMaterialCustomProperties.empty())
    {
        const int count = GetMaterialCount();
        constexpr int kStackSheets = 249;
        ShaderPropertySheet* stackSheets[kStackSheets];
        ShaderPropertySheet** sheets = stackSheets;
        // Up to 249 slots fit on the stack; 250 or more take a temporary block, which is freed
        // below after the sheets have been passed on.
        if (count > kStackSheets)
            sheets = static_cast<ShaderPropertySheet**>(TEVRA_MALLOC(kMemTempAlloc, sizeof(void*) * size_t(count)));
        for (int i = 0; i < count; ++i)
        {
            ShaderPropertySheet* own = size_t(i) < m_PerMaterialCustomProperties.size()
                                           ? m_PerMaterialCustomProperties[size_t(i)]
                                           : nullptr;
            // A slot's own sheet replaces the common one and is not merged with it. With a sheet
            // in slot 1 of three, slots 0 and 2 get the common sheet.
            sheets[i] = own != nullptr ? own : m_CustomProperties;
        }
        FillCustomProperties(sheets, count, pageCursor, node);
        if (sheets != stackSheets)
            TEVRA_FREE(kMemTempAlloc, sheets);
    }
    else
    {
        ShaderPropertySheet* own = m_CustomProperties;
        // With no per-material sheets, one entry stands for all slots; it may be null.
        FillCustomProperties(&own, 1, pageCursor, node);
    }
}

void Renderer::ExtractMaterialsForRenderNode(const Renderer& renderer, PageAllocatorCursor& pageCursor,
                                             RenderNode& node)
{
    const int count = renderer.GetMaterialCount();
    RenderNodeMaterialEntry* entries = RenderNodeCallbacks::AllocateMaterialEntries(count, pageCursor, node);
    if (entries == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // The cast may load the material, which is why this extraction belongs to the main thread.
        // An ID that yields no material ends up with the default one, like an empty slot.
        Material* material = renderer.m_Materials[size_t(i)].GetInstanceID() != 0
                                 ? static_cast<Material*>(renderer.m_Materials[size_t(i)])
                                 : nullptr;
        if (material != nullptr)
        {
            entries[i].sharedMaterialData = material->AcquireSharedMaterialData();
            entries[i].customRenderQueue = material->GetCustomRenderQueue();
            continue;
        }
        Material* fallback = Material::GetDefaultMaterialForEmptySlots();
        entries[i].sharedMaterialData = fallback != nullptr ? fallback->AcquireSharedMaterialData() : nullptr;
        entries[i].customRenderQueue = -1;
    }
    // Stored last, when every entry has been written.
    node.materials = entries;
}

bool GetRendererLocalBounds(GameObject& gameObject, Vector3f& center, Vector3f& extents)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    if (renderer == nullptr)
        return false;
    const AABB bounds = renderer->GetLocalAABB();
    // A box without size in any direction counts as no bounds, while a flat one with extents 5, 0,
    // 5 is accepted. The outputs are not written when this returns false.
    if (bounds.m_Extent.x == 0.0f && bounds.m_Extent.y == 0.0f && bounds.m_Extent.z == 0.0f)
        return false;
    center = bounds.m_Center;
    extents = bounds.m_Extent;
    return true;
}

bool IsStaticBatched(const Renderer& renderer)
{
    // The range is kept by every renderer, but it counts as batching for the mesh kind alone.
    return renderer.GetRendererType() == kRendererMesh && renderer.GetStaticBatchSubMeshCount() != 0;
}

ShaderPropertySheet& Renderer::GetOrCreateCustomProperties()
{
    if (m_CustomProperties == nullptr)
    {
        m_CustomProperties = ShaderPropertySheet::Create(kMemShader);
    }
    else if (m_CustomProperties->GetRefCount() > 1)
    {
        ShaderPropertySheet* copy =
            TEVRA_NEW(ShaderPropertySheet, kMemShader)(*m_CustomProperties, kMemShader);
        m_CustomProperties->Release();
        m_CustomProperties = copy;
    }
    return *m_CustomProperties;
}

ShaderPropertySheet* Renderer::GetPerMaterialCustomProperties(int index) const
{
    // Null means the slot has no sheet of its own, not that it is drawn without one. No reference
    // is added for the caller.
    return index >= 0 && size_t(index) < m_PerMaterialCustomProperties.size()
               ? m_PerMaterialCustomProperties[size_t(index)]
               : nullptr;
}

void Renderer::SetPerMaterialCustomProperties(int index, ShaderPropertySheet* sheet)
{
    if (index < 0 || index >= GetMaterialCount())
        return;
    // The list is made on first use with one entry per material slot, because the fill treats an
    // empty list as the common case.
    if (m_PerMaterialCustomProperties.empty())
        m_PerMaterialCustomProperties.resize_initialized(m_Materials.size(), nullptr);
    ShaderPropertySheet*& slot = m_PerMaterialCustomProperties[size_t(index)];
    // The new reference is taken before the old one is released: setting the same sheet again
    // could otherwise destroy it in between.
    if (sheet != nullptr)
        sheet->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = sheet;
}
