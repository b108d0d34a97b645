/*
 * Keeps the list of light glows and draws the ones a camera can see as a single triangle strip in
 * view space. Records enter the list through AddHalo, are filled in by UpdateHalo, and stay there
 * until RemoveHalo detaches and erases them. RenderHalos refreshes the positions, drops halos by
 * depth and layer, copies the rest into batches, has geometry jobs turn the batches into vertices
 * and then issues one draw. The process-wide manager is made and destroyed by a static callback
 * node, which also registers the callback that tells the records about replaced transforms.
 */
#include "Runtime/Camera/Flares/HaloManager.h"
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Camera/Lights/LightTransformReplacement.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Renderers/GeometryJobNodeData.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
HaloManager* s_HaloManager = nullptr;
int32_t s_HierarchySystems[2] = {-1, -1};

void OnHaloTransformsReplaced(const TransformAccess* transforms, uint32_t count)
{
    // DestroyHaloManager clears the pointer before it unregisters the systems, so a callback in
    // that gap must find null and do nothing.
    if (s_HaloManager != nullptr)
        s_HaloManager->OnTransformsReplaced(transforms, count);
}

void CreateHaloManager(void*)
{
    // The manager exists before the callback is registered, so that the first replacement reported
    // already has a receiver.
    s_HaloManager = TEVRA_NEW(HaloManager, kMemDefault)();
    RegisterTransformReplacementSystems("s_HierarchySystemHaloTransformReplacement", &OnHaloTransformsReplaced,
                                        s_HierarchySystems);
}

void DestroyHaloManager(void*)
{
    TEVRA_DELETE(s_HaloManager, kMemDefault);
    s_HaloManager = nullptr;
    UnregisterTransformReplacementSystems(s_HierarchySystems);
}

StaticCallbackNode s_HaloManagerNode(&CreateHaloManager, &DestroyHaloManager, kStaticCallbackOrderEarly);
} // namespace

HaloManager* GetHaloManager()
{
    return s_HaloManager;
}

HaloManager::HaloManager() : m_Halos(kMemDefault) {}

HaloManager::~HaloManager()
{
    // The material is the halos' own for the life of the manager.
    if (Material* material = m_HaloMaterial)
        DestroySingleObject(material);
}

namespace
{
// One batch of drawn halos, the item of one geometry job (frame memory, freed by the job).
struct HaloBatch
{
    // Copies rather than pointers into m_Halos: the job can run without touching the record list.
    HaloDrawItem halos[HaloManager::kHalosPerBatch];
    int count;
    bool linearColorSpace;
};

// Runs as the geometry job and owns its batch: the batch is freed on both paths, including when
// there was no buffer to write to.
void BuildHaloBatch(void* item, uint8_t* destination)
{
    HaloBatch* batch = static_cast<HaloBatch*>(item);
    if (destination != nullptr)
    {
        // Each halo takes 21 * 24 = 504 bytes, so halo 2 of a batch starts at byte 1008 and halos
        // never overlap.
        for (int i = 0; i < batch->count; ++i)
            HaloManager::BuildHaloVertices(batch->halos[i], batch->linearColorSpace,
                                           destination +
                                               size_t(i) * HaloManager::kVerticesPerHalo * HaloManager::kVertexSize);
    }
    // The batch was built by placement new in raw memory, so it is destroyed by hand and then
    // freed under the same label it was allocated with.
    batch->~HaloBatch();
    TEVRA_FREE(kMemTempJobAlloc, batch);
}

// Lays out 12 bytes of position, 4 of colour at offset 12 and 8 of uv at offset 16, then moves the
// caller's pointer on by 24. Copying with memcpy asks no alignment of the buffer.
void WriteHaloVertex(uint8_t*& out, const Vector3f& position, ColorRGBA32 color, float u, float v)
{
    const float xyz[3] = {position.x, position.y, position.z};
    std::memcpy(out, xyz, sizeof(xyz));
    const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(out + 12, rgba, sizeof(rgba));
    const float uv[2] = {u, v};
    std::memcpy(out + 16, uv, sizeof(uv));
    out += HaloManager::kVertexSize;
}
} // namespace

void HaloManager::BuildHaloVertices(const HaloDrawItem& halo, bool linearColorSpace, uint8_t* destination)
{
    // In front of the camera z is negative, so adding to it moves a point nearer: with z = -10 and
    // r = 3 the centre below lands at about -9.
    const float x = halo.viewPosition.x, y = halo.viewPosition.y, z = halo.viewPosition.z, r = halo.size;
    const ColorRGBA32 color = ComputeDrawnColor(halo.color, z, r, linearColorSpace);
    // The centre is pulled towards the camera, so that the glow is not cut by the light's own
    // geometry; the rim stays in the light's plane.
    const Vector3f centre(x, y, z + r * 0.333f);
    struct Corner
    {
        float dx, dy, u, v;
    };
    // The west point stands first and last to close the ring. Each uv is the offset mapped from
    // -1..1 to 0..1, so dx = -1 gives u = 0 and dx = 0 gives u = 0.5.
    static const Corner kRim[9] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0},  {0, -1, 0.5f, 0},
                                   {1, -1, 1, 0},    {1, 0, 1, 0.5f}, {1, 1, 1, 1},
                                   {0, 1, 0.5f, 1},  {-1, 1, 0, 1},   {-1, 0, 0, 0.5f}};
    uint8_t* out = destination;
    // c', c', W, c', SW, c', S, c', SE, c', E, c', NE, c', N, c', NW, c', W, c', c'
    WriteHaloVertex(out, centre, color, 0.5f, 0.5f);
    // One centre before the loop, nine centre and rim pairs and two centres after it make the 21
    // vertices. Each step from one rim point to the next yields one visible triangle, eight in
    // all; the others repeat a vertex and have no area.
    for (int i = 0; i < 9; ++i)
    {
        WriteHaloVertex(out, centre, color, 0.5f, 0.5f);
        WriteHaloVertex(out, Vector3f(x + kRim[i].dx * r, y + kRim[i].dy * r, z), color, kRim[i].u, kRim[i].v);
    }
    WriteHaloVertex(out, centre, color, 0.5f, 0.5f);
    WriteHaloVertex(out, centre, color, 0.5f, 0.5f);
}

Material* HaloManager::GetHaloMaterial() const
{
    return m_HaloMaterial;
}

// The context's suppressHalos is not looked at here; HasHalosToRender is the test for it.
void HaloManager::RenderHalos(const HaloRenderContext& context, const Matrix4x4f& view)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr || m_Halos.empty() || !IsGfxDevice())
        return;
    PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(BuiltinShaderType::LightHalo), m_HaloMaterial, 1);
    Material* material = m_HaloMaterial;
    if (material == nullptr)
        return;

    const bool linear = GetActiveColorSpace() == 1;
    dynamic_array<HaloBatch*> batches(kMemTempJobAlloc);
    // Rounds up to whole batches: 130 records reserve (130 + 63) / 64 = 3. Culling can only lower
    // the number used.
    batches.reserve((m_Halos.size() + kHalosPerBatch - 1) / kHalosPerBatch);
    for (HaloRecord& record : m_Halos)
    {
        // A record without a transform keeps the world position it had last.
        if (record.transform != nullptr)
            record.worldPosition = record.transform->GetPosition();
        record.viewPosition = view.MultiplyPoint3(record.worldPosition);
        if (!IsHaloDrawn(record.viewPosition.z, record.size, record.layerMask, context.cullingMask))
            continue;
        // A batch is opened only when a visible halo needs room, so no batch is ever empty and the
        // write below stays within the array.
        if (batches.empty() || batches.back()->count == kHalosPerBatch)
        {
            void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(HaloBatch));
            // When memory runs out, the halos gathered so far are still drawn.
            if (memory == nullptr)
                break;
            HaloBatch* batch = new (memory) HaloBatch();
            batch->count = 0;
            batch->linearColorSpace = linear;
            batches.push_back(batch);
        }
        HaloBatch& batch = *batches.back();
        batch.halos[batch.count++] = HaloDrawItem{record.viewPosition, record.color, record.size};
    }
    if (batches.empty())
        return;

    // One job per batch, back to back in one buffer: one draw covers them all.
    dynamic_array<GeometryJobNodeData> strips(kMemTempJobAlloc);
    // Sized in full before the requests take addresses of its elements; growing it later would
    // leave those pointers dangling.
    strips.resize_initialized(batches.size(), GeometryJobNodeData());
    dynamic_array<StripGeometryRequest> requests(kMemTempJobAlloc);
    uint32_t vertexCount = 0;
    for (size_t i = 0; i < batches.size(); ++i)
    {
        const uint64_t vertices = uint64_t(batches[i]->count) * kVerticesPerHalo;
        requests.push_back(StripGeometryRequest{&strips[i], vertices, false, batches[i]});
        vertexCount += uint32_t(vertices);
    }
    // From here the batches belong to the jobs, which free them, so they must not be read again.
    ScheduleStripGeometryJobs(requests.data(), int(requests.size()), &BuildHaloBatch);
    if (strips[0].vertexCount == 0)
        return; // no buffer: the jobs have freed their batches

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in view space; the camera's own matrices would transform them a
    // second time.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    ShaderPassContext* passContext =
        context.passContext != nullptr ? context.passContext : GetGlobalShaderPassContextPtr();
    if (passContext != nullptr && material->SetPass(0, *passContext) != -1)
        DrawUtil::DrawStripVertices(strips[0], vertexCount);
    // The group's jobs end before its buffer goes back, drawn or not (ending twice is harmless).
    uint32_t slot = strips[0].jobSlot;
    device.EndGeometryJob(slot);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// New records go to the end with the highest handle, so the list stays sorted by handle. With 1, 2
// and 3 in it, removing 3 makes the next handle 3 again, and an emptied list starts over at 1. A
// result of 0 means that nothing was added.
int32_t HaloManager::AddHalo(int32_t hierarchySystem)
{
    HaloRecord record;
    record.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    // A handle that wrapped round would read as "no halo".
    if (record.handle <= 0)
        return 0;
    record.hierarchySystem = hierarchySystem;
    m_Halos.push_back(record);
    return record.handle;
}

void HaloManager::UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, int32_t layerMask, float size)
{
    for (HaloRecord& record : m_Halos)
    {
        if (record.handle == handle)
        {
            // Goes through SetTransform instead of a plain assignment, so that the interest in
            // hierarchy changes moves along with the pointer.
            SetTransform(record, transform);
            record.color = color;
            record.size = size;
            record.layerMask = layerMask;
            return;
        }
    }
}

void HaloManager::RemoveHalo(int32_t handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle == handle)
        {
            // Must come before the erase, while the record still holds the transform and ID to
            // detach.
            SetTransform(m_Halos[i], nullptr);
            m_Halos.erase(m_Halos.begin() + i);
            return;
        }
    }
}

int32_t HaloManager::GetHierarchySystem(int32_t hierarchySystem)
{
    return hierarchySystem == 0 || hierarchySystem == 1 ? s_HierarchySystems[hierarchySystem] : -1;
}

void HaloManager::SetTransform(HaloRecord& record, Transform* transform)
{
    SetTransformOfReplacementRecord(GetHierarchySystem(record.hierarchySystem), record.transform, record.transformID,
                                    transform);
}

// The result points into the list, so adding or removing a halo can invalidate it.
const HaloRecord* HaloManager::FindHalo(int32_t handle) const
{
    for (const HaloRecord& record : m_Halos)
    {
        if (record.handle == handle)
            return &record;
    }
    return nullptr;
}

bool HaloManager::IsHaloDrawn(float viewZ, float size, int32_t layerMask, uint32_t cameraCullingMask)
{
    return viewZ <= -size && (static_cast<uint32_t>(layerMask) & cameraCullingMask) != 0;
}

// Expects a halo that passed IsHaloDrawn; a nearer one would give less than 1. At one radius the
// result is 1, at 1.5 radii floor(127.5 + 0.5) + 1 = 129, and from two radii on 256. A drawn halo
// of size 0 leaves at the first test, so the division never meets it.
int32_t HaloManager::ComputeFadeSteps(float viewZ, float size)
{
    if (viewZ <= -2.0f * size)
        return 256;
    return static_cast<int32_t>(std::floor(255.0f * (-viewZ / size - 1.0f) + 0.5f)) + 1;
}

ColorRGBA32 HaloManager::ComputeDrawnColor(ColorRGBA32 color, float viewZ, float size, bool linearColorSpace)
{
    if (viewZ > -2.0f * size)
    {
        const int32_t f = ComputeFadeSteps(viewZ, size);
        // The product is computed as int and cannot overflow a byte: 200 at f = 129 gives 25800 /
        // 256 = 100. At f = 1 even 255 becomes 0, so a halo has faded out fully when it reaches
        // the depth where IsHaloDrawn drops it.
        color = ColorRGBA32(static_cast<uint8_t>(color.r * f / 256), static_cast<uint8_t>(color.g * f / 256),
                            static_cast<uint8_t>(color.b * f / 256), static_cast<uint8_t>(color.a * f / 256));
    }
    if (!linearColorSpace)
        return color;
    // Adding 0.5 before floor rounds to the nearest byte. The fade comes first, on the gamma
    // values, and alpha is faded but not converted.
    auto toLinear = [](uint8_t channel)
    { return static_cast<uint8_t>(std::floor(LightGammaToLinear(channel / 255.0f) * 255.0f + 0.5f)); };
    return ColorRGBA32(toLinear(color.r), toLinear(color.g), toLinear(color.b), color.a);
}
