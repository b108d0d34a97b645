/*
 * Tracks the light probe proxy volumes and, in UpdateAll, works out each one's bounds and grid
 * resolution and builds one GPU record per volume. Records are rebuilt in list order, so a
 * volume's index is also the position of its record. UpdateVolume runs before the record is
 * written, because the record reads the bounds and resolution it stores. Renderers find their
 * volume through the index lookups at the end, which answer -1 when there is none or the feature
 * is off. One manager exists between initialisation and cleanup.
 */
#include "Runtime/Camera/Lights/LightProbeProxyVolumeManager.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/LightProbes/LightProbesAccess.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
LightProbeProxyVolumeManager* s_ProxyVolumeManager = nullptr;
constexpr uint32_t kProxyVolumeMaxResolution = 32;
// GetRendererProxyVolumeIndex tests the same value as a plain 2, so the two must change together.
constexpr uint8_t kProxyVolumeProbeUsage = 2;

void ProxyVolumeMarkAllDirtyCallback()
{
    if (s_ProxyVolumeManager != nullptr)
        s_ProxyVolumeManager->MarkAllDirty();
}

void CreateProxyVolumeManager(void*)
{
    InitializeLightProbeProxyVolumeManager();
}

void DestroyProxyVolumeManager(void*)
{
    CleanupLightProbeProxyVolumeManager();
}

StaticCallbackNode s_ProxyVolumeManagerNode(&CreateProxyVolumeManager, &DestroyProxyVolumeManager,
                                            kStaticCallbackOrderDefault);

void ProxyVolumeExpand(Vector3f& lo, Vector3f& hi, const Vector3f& p)
{
    lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
}

// The union of the qualifying renderers' boxes under the transform, in world space or in the
// space of `toLocal`; false when none qualifies.
bool ProxyVolumeCollectBounds(const Transform& transform, const Matrix4x4f* toLocal, Vector3f& lo, Vector3f& hi)
{
    bool any = false;
    const GameObject* gameObject = transform.GetGameObjectPtr();
    const Renderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<Renderer>() : nullptr;
    // An object that fails this test adds no box of its own, but its children are still visited
    // below.
    if (renderer != nullptr && gameObject->IsActive() && renderer->GetEnabled() &&
        renderer->GetLightProbeUsage() == kProxyVolumeProbeUsage)
    {
        const AABB box = renderer->GetWorldBounds();
        // Skips boxes that are practically points, with an extent vector shorter than about
        // 0.00035.
        if (SqrMagnitude(box.m_Extent) > 1.1920929e-7f)
        {
            any = true;
            // Bits 0, 1 and 2 of corner pick the sign on x, y and z: corner 5 (binary 101) is +x,
            // -y, +z. All eight corners are transformed because toLocal may rotate the box.
            for (int corner = 0; corner < 8; ++corner)
            {
                const Vector3f p(box.m_Center.x + ((corner & 1) ? box.m_Extent.x : -box.m_Extent.x),
                                 box.m_Center.y + ((corner & 2) ? box.m_Extent.y : -box.m_Extent.y),
                                 box.m_Center.z + ((corner & 4) ? box.m_Extent.z : -box.m_Extent.z));
                ProxyVolumeExpand(lo, hi, toLocal != nullptr ? toLocal->MultiplyPoint3(p) : p);
            }
        }
    }
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        if (const Transform* child = transform.GetChild(i))
            any = ProxyVolumeCollectBounds(*child, toLocal, lo, hi) || any;
    }
    return any;
}

// Fits a box around the renderers at and below the volume's object, in local or world space. When
// none qualifies it falls back to a box one unit wide, at the local origin or at the object's
// world position.
void ProxyVolumeAutomaticBox(const LightProbeProxyVolume& volume, bool local, Vector3f& centre, Vector3f& extents)
{
    const Transform* transform = volume.gameObject != nullptr ? volume.gameObject->QueryTransform() : nullptr;
    const float inf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first point expanded into it sets both corners.
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    const Matrix4x4f toLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f().SetIdentity();
    if (transform != nullptr && ProxyVolumeCollectBounds(*transform, local ? &toLocal : nullptr, lo, hi))
    {
        centre = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
        return;
    }
    centre = local || transform == nullptr ? Vector3f::zero : transform->GetPosition();
    extents = Vector3f(0.5f, 0.5f, 0.5f);
}
} // namespace

// Rounds density times size to a whole number, then to the nearest power of two, with ties going
// up. With density 0.5, a size of 10 gives 5, which is 1 from 4 and 3 from 8, so 4. A size of 12
// gives 6, equally far from both, so 8.
uint32_t LightProbeProxyAutomaticResolution(float density, float size)
{
    const float d = std::clamp(density, 0.01f, 1.0f);
    const float scaled = std::floor(d * size + 0.5f);
    // NaN and negative sizes give the smallest grid; huge ones the largest.
    if (!(scaled >= 2.0f))
        return 1;
    // Returning here also keeps the conversion to uint32_t below within range for huge or infinite
    // sizes.
    if (scaled >= float(kProxyVolumeMaxResolution))
        return kProxyVolumeMaxResolution;
    const uint32_t n = uint32_t(scaled);
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    // p is now the smallest power of two not below n, so the candidates are p / 2 and p.
    const uint32_t result = (n - p / 2 < p - n) ? p / 2 : p;
    return std::min(result < 2 ? 1u : result, kProxyVolumeMaxResolution);
}

// Clamps to 1..32 without rounding to a power of two: 5 stays 5 and 40 becomes 32. Testing for
// small values before the cast matters, as -1 would otherwise turn into a huge unsigned number and
// come out as 32.
uint32_t LightProbeProxyCustomResolution(int32_t value)
{
    if (value <= 1)
        return 1;
    return std::min(uint32_t(value), kProxyVolumeMaxResolution);
}

bool IsLightProbeProxyVolumeSupported()
{
    if (!IsGfxDevice())
        return false;
    // Of this build's renderers only Metal has the 3D float textures the grid needs.
    return GetGfxDevice().GetRenderer() == kGfxRendererMetal;
}

LightProbeProxyVolumeManager::LightProbeProxyVolumeManager() : m_Volumes(kMemRenderer), m_Records(kMemRenderer) {}

LightProbeProxyVolumeManager::~LightProbeProxyVolumeManager() = default;

// Only the pointer is kept, so a volume must be removed before it is destroyed. Adding it twice
// has no effect.
void LightProbeProxyVolumeManager::AddVolume(LightProbeProxyVolume& volume)
{
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

// The remaining volumes keep their index until the next UpdateAll. That still fits the records,
// which are rebuilt only there too.
void LightProbeProxyVolumeManager::RemoveVolume(LightProbeProxyVolume& volume)
{
    auto it = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (it != m_Volumes.end())
        m_Volumes.erase(it);
    volume.index = -1;
}

// Answers the index given by the last UpdateAll, not the current position in the list.
int32_t LightProbeProxyVolumeManager::GetVolumeIndex(const GameObject* gameObject) const
{
    if (gameObject == nullptr)
        return -1;
    for (const LightProbeProxyVolume* volume : m_Volumes)
    {
        if (volume->gameObject == gameObject)
            return volume->index;
    }
    return -1;
}

// While the simulation runs, volumes with a non-zero refreshMode are left alone. UpdateVolume uses
// the same condition to decide whether changes make a volume dirty.
void LightProbeProxyVolumeManager::MarkAllDirty()
{
    for (LightProbeProxyVolume* volume : m_Volumes)
    {
        if (!IsSimulationActive() || volume->refreshMode == 0)
            volume->dirty = true;
    }
}

void LightProbeProxyVolumeManager::UpdateAll()
{
    if (m_Volumes.empty())
        return;
    m_Records.clear();
    // Without a light probes object in the scene (none is loaded in this build) there is
    // nothing to bake into the grids.
    m_Usable = GetActiveLightProbes() != nullptr && GetActiveLightProbes()->GetProbeCount() > 0 &&
               IsLightProbeProxyVolumeSupported();
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        LightProbeProxyVolume& volume = *m_Volumes[i];
        UpdateVolume(volume, int16_t(i));
        // Appended before the texture test, so a volume without textures still takes up its slot
        // and later indices keep matching their records.
        LightProbeProxyVolumeGPURecord& record = m_Records.emplace_back();
        const Transform* transform = volume.gameObject != nullptr ? volume.gameObject->QueryTransform() : nullptr;
        if (volume.textureIDs[volume.currentBuffer] == 0)
        {
            // The default record: an unbounded grid, so a renderer without textures samples
            // the plain probes.
            const float inf = std::numeric_limits<float>::infinity();
            record.gridCenter = Vector3f::zero;
            record.gridExtents = Vector3f(inf, inf, inf);
            record.worldToVolume.SetIdentity();
            continue;
        }
        record.combinedTextureID = volume.textureIDs[volume.currentBuffer];
        // The first two slots hold the combined textures and the next two the realtime ones, so
        // currentBuffer 1 reads slots 1 and 3.
        record.realtimeTextureID = volume.textureIDs[2 + volume.currentBuffer];
        record.gridCenter = volume.boundsCenter;
        Vector3f extents = volume.boundsExtents;
        if (!volume.cornerAligned)
        {
            // Widens the box so that the centres of the outermost of n equal cells lie on the
            // original faces. With n = 4 and an extent of 3, the extent becomes 4: the cells are 2
            // wide and their centres run from -3 to 3. An axis with n = 1 is left as it is, since
            // n - 1 would divide by zero.
            float* axes[3] = {&extents.x, &extents.y, &extents.z};
            for (int a = 0; a < 3; ++a)
            {
                const uint32_t n = volume.resolution[a];
                if (n > 1)
                    *axes[a] *= float(n) / float(n - 1);
            }
        }
        record.gridExtents = extents;
        if (transform != nullptr)
            record.worldToVolume = transform->GetWorldToLocalMatrix();
        else
            record.worldToVolume.SetIdentity();
        if (volume.boundsMode == kProxyBoundsCustom)
        {
            // UpdateVolume centres a custom box on zero, so the origin is taken out here, after
            // the world-to-local step. With an origin of (2, 0, 0), the local point (2, 0, 0) maps
            // to zero.
            Matrix4x4f toOrigin;
            toOrigin.SetTranslate(-volume.customOrigin);
            record.worldToVolume = toOrigin * record.worldToVolume;
        }
        // Tells which space the grid centre and extents are in: only the automatic world mode
        // gives them in world space.
        record.local = volume.boundsMode != kProxyBoundsAutomaticWorld;
        record.secondFlag = volume.secondFlagMode == 1;
    }
}

// Bounds come first because the automatic resolution depends on the extents. New values are
// compared with the stored ones before replacing them, and a difference marks the volume dirty
// only while changes are watched. The stored values are updated either way.
void LightProbeProxyVolumeManager::UpdateVolume(LightProbeProxyVolume& volume, int16_t index)
{
    volume.index = index;
    const bool watchChanges = !IsSimulationActive() || volume.refreshMode == 0;
    Vector3f centre, extents;
    if (volume.boundsMode == kProxyBoundsCustom)
    {
        // One non-finite component replaces the whole custom box with the automatic local one. The
        // result is written back to the volume, so once the stored size is finite later updates
        // keep it.
        if (!std::isfinite(volume.customSize.x) || !std::isfinite(volume.customSize.y) ||
            !std::isfinite(volume.customSize.z))
        {
            Vector3f autoCentre, autoExtents;
            ProxyVolumeAutomaticBox(volume, true, autoCentre, autoExtents);
            volume.customSize = autoExtents * 2.0f;
            volume.customOrigin = autoCentre;
        }
        centre = Vector3f::zero;
        extents = volume.customSize * 0.5f;
    }
    else
        ProxyVolumeAutomaticBox(volume, volume.boundsMode == kProxyBoundsAutomaticLocal, centre, extents);
    if (watchChanges && (centre != volume.boundsCenter || extents != volume.boundsExtents))
        volume.dirty = true;
    volume.boundsCenter = centre;
    volume.boundsExtents = extents;
    const Transform* transform = volume.gameObject != nullptr ? volume.gameObject->QueryTransform() : nullptr;
    if (volume.boundsMode == kProxyBoundsAutomaticWorld || transform == nullptr)
        volume.worldBounds = AABB(centre, extents);
    else
    {
        const Matrix4x4f toWorld = transform->GetLocalToWorldMatrix();
        const float inf = std::numeric_limits<float>::infinity();
        Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
        // A rotated box needs all its corners to be enclosed: extents of (1, 1, 1) turned 45
        // degrees about y reach about 1.414 on world x and z.
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f p(centre.x + ((corner & 1) ? extents.x : -extents.x),
                             centre.y + ((corner & 2) ? extents.y : -extents.y),
                             centre.z + ((corner & 4) ? extents.z : -extents.z));
            ProxyVolumeExpand(lo, hi, toWorld.MultiplyPoint3(p));
        }
        volume.worldBounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }

    uint32_t resolution[3];
    // Any mode other than 1 derives the resolution from density and size.
    if (volume.resolutionMode == 1)
    {
        for (int a = 0; a < 3; ++a)
            resolution[a] = LightProbeProxyCustomResolution(volume.customResolution[a]);
    }
    else
    {
        Vector3f size = extents * 2.0f;
        if (volume.boundsMode != kProxyBoundsAutomaticWorld && transform != nullptr)
        {
            // Local extents leave out the object's scale, so it is applied before the density. A
            // half size of 2 with a scale of -3 gives 4 · 3 = 12, and a density of 0.5 then gives
            // 6, rounded to 8. Without Abs a mirrored axis would have a negative size and drop to
            // a resolution of 1.
            const Vector3f scale = Abs(transform->GetLocalScale());
            size = Vector3f(size.x * scale.x, size.y * scale.y, size.z * scale.z);
        }
        resolution[0] = LightProbeProxyAutomaticResolution(volume.probeDensity, size.x);
        resolution[1] = LightProbeProxyAutomaticResolution(volume.probeDensity, size.y);
        resolution[2] = LightProbeProxyAutomaticResolution(volume.probeDensity, size.z);
    }
    for (int a = 0; a < 3; ++a)
    {
        if (watchChanges && resolution[a] != volume.resolution[a])
            volume.dirty = true;
        volume.resolution[a] = resolution[a];
    }
    // Grid textures are made only where proxy volumes are usable; that needs a light probes
    // object, which no scene of this build carries.
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager()
{
    return s_ProxyVolumeManager;
}

// A second call does nothing, so the callback is registered once per manager.
void InitializeLightProbeProxyVolumeManager()
{
    if (s_ProxyVolumeManager != nullptr)
        return;
    s_ProxyVolumeManager = TEVRA_NEW(LightProbeProxyVolumeManager, kMemDefault)();
    GetLightProbesChangedCallbacks().Register(&ProxyVolumeMarkAllDirtyCallback);
}

void CleanupLightProbeProxyVolumeManager()
{
    if (s_ProxyVolumeManager == nullptr)
        return;
    // Unregistered while the manager still exists, so a probe change cannot call into a deleted
    // one.
    GetLightProbesChangedCallbacks().Unregister(&ProxyVolumeMarkAllDirtyCallback);
    TEVRA_DELETE(s_ProxyVolumeManager, kMemDefault);
    s_ProxyVolumeManager = nullptr;
}

// Usability is the result of the last UpdateAll; the setting is read afresh for the active
// graphics tier on each call.
bool AreLightProbeProxyVolumesEnabled()
{
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    if (manager == nullptr || !manager->IsUsable())
        return false;
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().activeTier).enableLPPV;
}

int32_t GetProxyVolumeIndexForInstanceID(int32_t gameObjectInstanceID)
{
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    if (manager == nullptr || gameObjectInstanceID == 0)
        return -1;
    Object* object = PPtr<Object>::FromInstanceID(gameObjectInstanceID);
    // An ID that belongs to something other than a game object casts to null, for which
    // GetVolumeIndex answers -1.
    return manager->GetVolumeIndex(dynamic_cast<const GameObject*>(object));
}

int32_t GetRendererProxyVolumeIndex(const GameObject* rendererObject, int32_t anchorInstanceID, uint32_t probeUsage)
{
    if (probeUsage != 2 || !AreLightProbeProxyVolumesEnabled())
        return -1;
    // Needs no null test, because AreLightProbeProxyVolumesEnabled has already answered false
    // without a manager.
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    const int32_t own = manager->GetVolumeIndex(rendererObject);
    if (own != -1)
        return own;
    // The renderer's own volume wins; the anchor counts only when there is none. The anchor ID
    // must name a Transform, as any other object fails the cast and gives -1.
    Object* anchorObject = anchorInstanceID != 0 ? static_cast<Object*>(PPtr<Object>::FromInstanceID(anchorInstanceID)) : nullptr;
    const Transform* anchor = dynamic_cast<const Transform*>(anchorObject);
    return anchor != nullptr ? manager->GetVolumeIndex(anchor->GetGameObjectPtr()) : -1;
}
