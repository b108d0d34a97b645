/*
 * Keeps the scene's flare records and turns them into draws for one camera at a time. RenderFlares
 * drives a pass: UpdateVisibility refreshes positions and fades each used flare in jobs,
 * BuildFlareGeometry makes quads from the faded values, and the runs are then copied into the
 * dynamic vertex buffer and drawn. A slot number indexes both m_Flares and every camera's
 * visibility array, so the two must grow together and slots never move. The file also creates the
 * process's one manager and registers its transform replacement callbacks.
 */
#include "Runtime/Camera/Flares/FlareManager.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Camera/BuiltinShaderMaterial.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Lights/LightTransformReplacement.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// Viewport x and y (0..1 across the view) and the depth in front of the camera.
Vector3f FlareWorldToViewport(const FlareCameraView& view, const Vector3f& p)
{
    const Matrix4x4f& m = view.worldToClip;
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
    // Camera space looks down negative z, so the negated z is positive in front of the camera.
    const float depth = -view.worldToCamera.MultiplyPoint3(p).z;
    // With w near zero, or not a number, the division would be meaningless; -1 for x and y fails
    // the caller's on-screen test.
    if (!(std::fabs(clip[3]) > 1e-12f))
        return Vector3f(-1.0f, -1.0f, depth);
    // Clip -1..1 maps to 0..1: x = 0.5 with w = 1 gives 0.75. A point behind the camera can also
    // land in 0..1, so callers must test the depth too.
    return Vector3f((clip[0] / clip[3] + 1.0f) * 0.5f, (clip[1] / clip[3] + 1.0f) * 0.5f, depth);
}

// Visibility jobs take at most this many flares each.
constexpr int kFlaresPerVisibilityJob = 10;

// One flare of a visibility job: where it is, and the visibility entry the job fades.
struct FlareVisibilityItem
{
    // For a directional flare this is a direction, not a place, as in FlareRecord.
    Vector3f worldPosition;
    Vector3f viewport;
    bool directional;
    int32_t ignoreLayers;
    float step;
    // Points into the camera's visibility array, which must not be resized until the jobs are
    // done.
    float* visibility;
};

// A self-contained batch: the jobs read only these copies and never touch the flare records or
// transforms.
struct FlareVisibilityJob
{
    float farClip;
    Vector3f cameraPosition;
    int32_t physicsScene;
    IRaycast* raycast;
    int count;
    FlareVisibilityItem items[kFlaresPerVisibilityJob];
};

// Without a raycast interface, or with a ray of no length, nothing counts as blocking, so flares
// still show when there is no physics. The layers to ignore are inverted into the layers to hit: 4
// leaves every bit set but bit 2.
bool FlareRayBlocked(const FlareVisibilityJob& job, const Vector3f& direction, float length, int32_t ignoreLayers)
{
    if (job.raycast == nullptr || !(length > 0.0f))
        return false;
    RaycastHit hit;
    return job.raycast->Raycast(job.physicsScene, job.cameraPosition, direction, ~uint32_t(ignoreLayers), 0, hit,
                                length);
}

// Each flare steps towards 1 while it is in view and no collider stands between it and the
// camera, else towards 0. Jobs write only their own flares' entries.
void RunFlareVisibilityJob(void* userData, unsigned int index)
{
    FlareVisibilityJob& job = static_cast<FlareVisibilityJob*>(userData)[index];
    for (int f = 0; f < job.count; ++f)
    {
        const FlareVisibilityItem& item = job.items[f];
        const Vector3f& v = item.viewport;
        const bool onScreen = v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f && v.z > 0.0f;
        float target = 0.0f;
        if (item.directional)
        {
            // A directional flare has no distance, so its ray runs a fixed 10000 units against the
            // stored direction, and the far clip plane is not tested.
            if (onScreen)
                target = FlareRayBlocked(job, -item.worldPosition, 10000.0f, item.ignoreLayers) ? 0.0f : 1.0f;
        }
        else if (onScreen && v.z < job.farClip)
        {
            const Vector3f toFlare = item.worldPosition - job.cameraPosition;
            // The ray ends at the flare itself, so colliders behind it do not hide it. A flare
            // exactly at the camera has length 0 and gets a placeholder direction, which
            // FlareRayBlocked then never uses.
            const float length = Magnitude(toFlare);
            const Vector3f direction = length > 0.0f ? toFlare / length : Vector3f(0.0f, 0.0f, 1.0f);
            target = FlareRayBlocked(job, direction, length, item.ignoreLayers) ? 0.0f : 1.0f;
        }
        *item.visibility = FlareFadeStep(*item.visibility, target, item.step);
    }
}

uint8_t FlareToByte(float value)
{
    const float clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}
} // namespace

// The results stop at 0 and 1, not at the target, which suits targets of exactly 0 or 1 as the
// visibility jobs pass. With a step of 0.3, a flare rises 0, 0.3, 0.6, 0.9, 1 and falls 1, 0.85,
// 0.7.
float FlareFadeStep(float current, float target, float step)
{
    if (target > current)
        return std::min(current + step, 1.0f);
    if (target < current)
        return std::max(current - 0.5f * step, 0.0f);
    return current;
}

Rectf GetFlareImageRect(int32_t layout, int32_t image, float hx, float hy)
{
    float x0, x1, y0, y1;
    const int32_t u = image >= 0 ? image : 0;
    // Layout 0 has image 0 across the top half and images 1 to 4 in two columns of quarter-height
    // cells below. Image 4 gets column 0.5 and row 0.25, so before the insets it covers x 0.5..1
    // and y 0.75..1.
    if (layout == 0)
    {
        if (u == 0)
            x0 = hx, x1 = 1.0f - hx, y0 = hy, y1 = 0.5f - hy;
        else
        {
            const float column = float((u - 1) % 2) * 0.5f;
            const float row = 0.25f * float((u - 1) / 2);
            x0 = column + hx, x1 = column + 0.5f - hx;
            y0 = 0.5f + row + hy, y1 = 0.75f + row;
        }
    }
    else if (layout == 1)
    {
        if (u == 0)
            x0 = 0.0f, x1 = 1.0f - hx, y0 = 0.0f, y1 = 0.5f - hy;
        else if (u == 1)
            x0 = 0.0f, x1 = 0.5f - hx, y0 = 0.5f, y1 = 0.75f - hy;
        else if (u == 2)
            x0 = 0.0f, x1 = 0.5f - hx, y0 = 0.75f, y1 = 1.0f - hy;
        else
        {
            // Images 3 to 10 fill the lower right quarter, two columns by four rows of cells 0.25
            // wide and 0.125 high. Image 10 starts at x 0.75 and y 0.875.
            const float column = 0.5f + float((u - 3) % 2) * 0.25f;
            const float row = 0.125f * float((u - 3) / 2);
            x0 = column + hx, x1 = column + 0.25f - hx;
            y0 = 0.5f + row + hy, y1 = 0.625f + row;
        }
    }
    else
    {
        // Layouts from 2 up are square grids of layout - 1 cells a side; the lower bound of 1
        // keeps a negative layout from dividing by zero. Layout 4 is 3 by 3, so image 5 is in
        // column 2, row 1. An index past the grid, such as 9 there, lands below the texture's 0..1
        // range.
        const int32_t cells = std::max(layout - 1, 1);
        const float g = float(cells);
        const float column = float(u % cells), row = float(u / cells);
        x0 = column / g + hx, x1 = (column + 1.0f) / g - hx;
        y0 = row / g + hy, y1 = (row + 1.0f) / g - hy;
    }
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

// Takes the first free slot before growing the list, which keeps slot numbers held by other
// callers valid.
int32_t FlareManager::AddFlare(int32_t hierarchySystem)
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].used)
        {
            m_Flares[i].used = true;
            // A reused slot still holds the previous flare's fade, so it is zeroed for every
            // camera and the new flare fades in from nothing.
            for (auto& [camera, visibility] : m_Visibility)
                visibility[i] = 0.0f;
            return int32_t(i);
        }
    }
    FlareRecord& record = m_Flares.emplace_back();
    record.hierarchySystem = hierarchySystem;
    // Each camera's array gains an entry along with m_Flares, so the same index stays valid in
    // both.
    for (auto& [camera, visibility] : m_Visibility)
        visibility.push_back(0.0f);
    return int32_t(m_Flares.size() - 1);
}

// The asset is kept as a pointer, not copied, so it must stay alive while the record can be drawn.
// A slot out of range, such as -1, is ignored.
void FlareManager::UpdateFlare(int32_t slot, const FlareAsset* asset, Transform* transform, bool directional,
                               const ColorRGBAf& color, int32_t layerMask, int32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    if (slot < 0 || size_t(slot) >= m_Flares.size())
        return;
    FlareRecord& record = m_Flares[slot];
    record.used = true;
    // Goes through SetTransform, not a plain assignment, because the old transform's interest has
    // to be cleared while the record still names it.
    SetTransform(record, transform);
    record.asset = asset;
    // BuildFlareGeometry prefers a non-zero ID to the pointer, so an ID left from an earlier
    // stored asset would hide the one passed here.
    record.flareInstanceID = 0;
    record.directional = directional;
    record.brightness = brightness;
    record.color = color;
    record.fadeSpeed = fadeSpeed;
    record.layerMask = layerMask;
    record.ignoreLayers = ignoreLayers;
}

void FlareManager::UpdateStoredFlare(int32_t slot, int32_t flareInstanceID, Transform* transform, bool directional,
                                     const ColorRGBAf& color, int32_t layerMask, int32_t ignoreLayers,
                                     float brightness, float fadeSpeed)
{
    UpdateFlare(slot, nullptr, transform, directional, color, layerMask, ignoreLayers, brightness, fadeSpeed);
    // Has to follow UpdateFlare, which sets the ID to 0. The range is tested again because
    // UpdateFlare does not report a rejected slot.
    if (slot >= 0 && size_t(slot) < m_Flares.size())
        m_Flares[slot].flareInstanceID = flareInstanceID;
}

// The record stays in the list, marked unused, since erasing it would shift the slots after it.
// Its transform is released first so that the freed record no longer follows anything.
void FlareManager::FreeFlare(int32_t slot)
{
    if (slot < 0 || size_t(slot) >= m_Flares.size())
        return;
    SetTransform(m_Flares[slot], nullptr);
    m_Flares[slot].used = false;
}

void FlareManager::SetTransform(FlareRecord& record, Transform* transform)
{
    SetTransformOfReplacementRecord(GetHierarchySystem(record.hierarchySystem), record.transform, record.transformID,
                                    transform);
}

void FlareManager::OnTransformsReplaced(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* replacement = nullptr;
        const Light* light = FindLightOfReplacedTransform(transforms[i], replacement);
        // The slot is found through the light on the replaced transform, so a flare that no light
        // owns is not updated here.
        const int32_t slot = light != nullptr ? light->GetFlareSlot() : -1;
        if (slot < 0 || size_t(slot) >= m_Flares.size() || !m_Flares[slot].used)
            continue;
        // The new transform holds the old one's slot, and with it the interest; the old one is
        // gone, so only the pointer changes.
        m_Flares[slot].transform = replacement;
        // The ID must change with the pointer, because SetTransform later uses it to tell whether
        // the transform still lives.
        m_Flares[slot].transformID = replacement->GetInstanceID();
    }
}

// The pointer is into m_Flares and can dangle once AddFlare grows the list. A freed slot still
// returns its record, so callers need to check `used`.
const FlareRecord* FlareManager::GetFlare(int32_t slot) const
{
    return slot >= 0 && size_t(slot) < m_Flares.size() ? &m_Flares[slot] : nullptr;
}

// A camera that already has an array keeps it, fades included. A new one gets a zero for each
// slot, freed ones too, so that indices match m_Flares.
void FlareManager::AddCamera(int32_t cameraInstanceID)
{
    auto it = m_Visibility.find(cameraInstanceID);
    if (it == m_Visibility.end())
    {
        dynamic_array<float> visibility(kMemRenderer);
        visibility.resize_initialized(m_Flares.size(), 0.0f);
        m_Visibility.emplace(cameraInstanceID, std::move(visibility));
    }
}

void FlareManager::RemoveCamera(int32_t cameraInstanceID)
{
    m_Visibility.erase(cameraInstanceID);
}

const dynamic_array<float>* FlareManager::GetVisibility(int32_t cameraInstanceID) const
{
    auto it = m_Visibility.find(cameraInstanceID);
    return it != m_Visibility.end() ? &it->second : nullptr;
}

// The pointer stays valid until the camera is removed or AddFlare grows its array.
float* FlareManager::GetVisibilityForWrite(int32_t cameraInstanceID, int32_t slot)
{
    auto it = m_Visibility.find(cameraInstanceID);
    if (it == m_Visibility.end() || slot < 0 || size_t(slot) >= it->second.size())
        return nullptr;
    return &it->second[slot];
}

void FlareManager::UpdateVisibility(const FlareCameraView& view, float frameDelta)
{
    auto it = m_Visibility.find(view.cameraInstanceID);
    if (it == m_Visibility.end())
        return;
    dynamic_array<float>& visibility = it->second;

    // Positions from the transforms and the flares' places in the view, on the main thread; the
    // ray tests and fades run in jobs of a few flares each.
    dynamic_array<FlareVisibilityJob> jobs(kMemTempJobAlloc);
    // Outside the simulation a whole unit of time passes per call, so at the default fade speed of
    // 3 the step is 3 up and 1.5 down, and a flare reaches its target at once.
    const float delta = IsSimulationActive() ? frameDelta : 1.0f;
    IRaycast* raycast = GetRaycastInterface();
    for (size_t i = 0; i < m_Flares.size() && i < visibility.size(); ++i)
    {
        FlareRecord& flare = m_Flares[i];
        if (!flare.used)
            continue;
        // A flare without a transform keeps its last position or direction.
        if (flare.transform != nullptr)
        {
            if (flare.directional)
                flare.worldPosition = flare.transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
            else
                flare.worldPosition = flare.transform->GetPosition();
        }
        // Starts a batch when there is none or the last is full: 23 used flares make jobs of 10,
        // 10 and 3.
        if (jobs.empty() || jobs.back().count == kFlaresPerVisibilityJob)
        {
            FlareVisibilityJob& job = jobs.emplace_back();
            job.farClip = view.farClip;
            job.cameraPosition = view.position;
            job.physicsScene = view.physicsScene;
            job.raycast = raycast;
            job.count = 0;
        }
        // Fetched again for each flare, since adding a job may have moved the earlier ones. No job
        // runs until the list is complete.
        FlareVisibilityJob& job = jobs.back();
        FlareVisibilityItem& item = job.items[job.count++];
        item.worldPosition = flare.worldPosition;
        item.viewport = FlareWorldToViewport(view, flare.directional ? view.position + flare.worldPosition
                                                                     : flare.worldPosition);
        item.directional = flare.directional;
        item.ignoreLayers = flare.ignoreLayers;
        item.step = flare.fadeSpeed * delta;
        item.visibility = &visibility[i];
    }
    if (jobs.empty())
        return;

    IPhysics* physics = GetPhysicsInterface();
    bool autoSync = false;
    if (physics != nullptr)
    {
        // The ray tests see the transforms as they are now, and no test syncs them again.
        physics->SyncTransformsIfAutoSync();
        // The setting is read before it is switched off, so that the caller's own choice can be
        // put back below.
        autoSync = physics->GetAutoSyncTransforms();
        physics->SetAutoSyncTransforms(false);
    }
    JobFence fence;
    ScheduleJobForEach(fence, &RunFlareVisibilityJob, jobs.data(), static_cast<unsigned int>(jobs.size()), nullptr);
    // The jobs read the local list and write into the visibility array, so they must finish before
    // this function returns, and before auto-sync is restored.
    SyncFence(fence);
    if (physics != nullptr)
        physics->SetAutoSyncTransforms(autoSync);
}

// Clears the output first, so a reused FlareGeometry holds only this camera's quads, and a camera
// without an array yields none. Positions are in view space, where z is negative in front of the
// camera.
void FlareManager::BuildFlareGeometry(const FlareCameraView& view, FlareGeometry& out) const
{
    out.vertices.clear();
    out.indices.clear();
    out.runs.clear();
    const dynamic_array<float>* visibility = GetVisibility(view.cameraInstanceID);
    if (visibility == nullptr)
        return;
    // Directional flares are placed at twice the near clip distance: a near plane of 0.3 puts them
    // 0.6 from the camera.
    const float n = 2.0f * view.nearClip;
    for (size_t i = 0; i < m_Flares.size() && i < visibility->size(); ++i)
    {
        const FlareRecord& flare = m_Flares[i];
        const float seen = (*visibility)[i];
        if (!flare.used || !(seen > 0.0f))
            continue;
        const FlareAsset* resolved = flare.asset;
        if (flare.flareInstanceID != 0)
        {
            const Flare* stored = PPtr<Flare>::FromInstanceID(flare.flareInstanceID);
            // The view belongs to the stored flare and is read afresh here, so changes to the
            // asset show in the next build.
            resolved = stored != nullptr ? &stored->GetAsset() : nullptr;
        }
        if (resolved == nullptr || resolved->textureInstanceID == 0)
            continue;
        const FlareAsset& asset = *resolved;
        Vector3f p;
        // Only the rotation applies to a direction. The sign turns the way the light shines into
        // the way back towards it.
        if (flare.directional)
            p = -view.worldToCamera.MultiplyVector3(flare.worldPosition * n);
        else
            p = view.worldToCamera.MultiplyPoint3(flare.worldPosition);
        const float z = p.z;
        const float planar = std::sqrt(p.x * p.x + p.y * p.y);
        // Unit direction from the view centre to the flare: (3, 4) gives (0.6, 0.8). At the centre
        // there is no direction, so the x axis stands in and nothing is divided by zero.
        const Vector2f d = planar > 1e-5f ? Vector2f(p.x / planar, p.y / planar) : Vector2f(1.0f, 0.0f);
        float b = flare.brightness * seen;
        if (asset.useFog)
            b *= std::exp(-(view.fogDensity * z) * (view.fogDensity * z));
        // Colours are scaled by the gamma value, while the size of zooming elements below uses the
        // unconverted brightness.
        const float g = LightLinearToGamma(b);
        const float hx = 0.5f / float(std::max(asset.textureWidth, 1));
        const float hy = 0.5f / float(std::max(asset.textureHeight, 1));

        for (const FlareElement& element : asset.elements)
        {
            // A run is one draw with 16-bit indices: a full run is followed by another of the texture.
            if (out.runs.empty() || out.runs.back().textureInstanceID != asset.textureInstanceID ||
                out.runs.back().quadCount == kFlareQuadsPerDraw)
                out.runs.push_back(FlareDrawRun{asset.textureInstanceID, uint32_t(out.vertices.size() / 4), 0});
            // Growing with depth cancels the perspective, so an element keeps its size on screen.
            // As z is negative, so is h: z = -10 and size 50 without zoom give -5.
            const float h = z * element.size * (element.zoom ? b * 0.01f : 0.01f);
            // The unrotated corner (h, h) is about 1.41 h from the centre, so 1.4 keeps a rotated
            // quad nearly the same size, with its corners on and across the line to the view
            // centre.
            const Vector2f axis = element.rotate ? Vector2f(d.x * h * 1.4f, d.y * h * 1.4f) : Vector2f(h, h);
            ColorRGBAf c = element.color;
            // `fade` matters only to elements that take the light's colour; the others are always
            // scaled by the brightness.
            if (element.useLightColor)
            {
                c = ColorRGBAf(c.r * flare.color.r, c.g * flare.color.g, c.b * flare.color.b, c.a * flare.color.a);
                if (element.fade)
                    c = ColorRGBAf(c.r * g, c.g * g, c.b * g, c.a * g);
            }
            else
                c = ColorRGBAf(c.r * g, c.g * g, c.b * g, c.a * g);
            ColorRGBA32 converted;
            converted.FromColorRGBAf(c);
            uint8_t bytes[4] = {converted.r, converted.g, converted.b, converted.a};
            // Only red, green and blue are converted; alpha is not a colour value and stays as it
            // is.
            if (view.linearColorSpace)
            {
                for (int k = 0; k < 3; ++k)
                    bytes[k] = FlareToByte(LightGammaToLinear(float(bytes[k]) / 255.0f));
            }
            // Position 0 is on the light, 1 at the view centre, and beyond 1 on the opposite side:
            // x = 4 with position 1.5 gives -2.
            const Vector2f centre(p.x * (1.0f - element.position), p.y * (1.0f - element.position));
            const Rectf rect = GetFlareImageRect(asset.textureLayout, element.imageIndex, hx, hy);
            const float x0 = rect.x, x1 = rect.GetXMax();
            // The rectangle counts y from the top and texture coordinates from the bottom, so a
            // top edge of 0 becomes 1.
            const float y0 = 1.0f - rect.y, y1 = 1.0f - rect.GetYMax();
            // Counts from the run's first vertex. The last quad of a full run has base 16383 * 4 =
            // 65532, and its fourth vertex is 65535, the largest 16-bit index.
            const uint16_t base = uint16_t(out.runs.back().quadCount * 4);
            // With h = -5 the corners come out as (5, 5), (-5, 5), (-5, -5) and (5, -5): upper
            // right, upper left, lower left, lower right. The uvs below follow that order, so
            // changing either one alone would flip the image.
            const Vector2f offsets[4] = {Vector2f(-axis.x, -axis.y), Vector2f(axis.y, -axis.x), Vector2f(axis.x, axis.y),
                                         Vector2f(-axis.y, axis.x)};
            const Vector2f uvs[4] = {Vector2f(x1, y0), Vector2f(x0, y0), Vector2f(x0, y1), Vector2f(x1, y1)};
            for (int corner = 0; corner < 4; ++corner)
            {
                FlareVertex& vertex = out.vertices.emplace_back();
                vertex.position = Vector3f(centre.x + offsets[corner].x, centre.y + offsets[corner].y, z);
                for (int k = 0; k < 4; ++k)
                    vertex.color[k] = bytes[k];
                vertex.uv = uvs[corner];
            }
            for (uint16_t index : {0, 1, 2, 0, 2, 3})
                out.indices.push_back(uint16_t(base + index));
            // Raised only after the base index and the indices have been taken from the old count.
            ++out.runs.back().quadCount;
        }
    }
}

namespace
{
// Position, colour bytes, uv: the vertices BuildFlareGeometry writes.
VertexDeclaration* FlareVertexDeclaration(GfxDevice& device)
{
    // The offsets are written out by hand: 12 bytes of position, 4 of colour, then 8 of uv, 24 in
    // all. They must change together with FlareVertex.
    VertexChannelsInfo layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kVertexFormatUNorm8, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kVertexFormatFloat, 2};
    return device.GetVertexDeclaration(layout);
}
static_assert(sizeof(FlareVertex) == 24, "flare vertices are position, colour bytes and uv");
} // namespace

// Every early return comes before the device matrices are changed, and the loop only skips runs,
// so the matrices are always restored.
void FlareManager::RenderFlares(const FlareCameraView& view, float frameDelta, ShaderPassContext& passContext)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr || !IsGfxDevice())
        return;
    PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(BuiltinShaderType::LensFlare), m_FlareMaterial, 1);
    Material* material = m_FlareMaterial;
    if (material == nullptr)
        return;
    // UpdateVisibility does nothing for a camera without an array, so it has to exist first.
    if (GetVisibility(view.cameraInstanceID) == nullptr)
        AddCamera(view.cameraInstanceID);
    // Fades go before geometry, which skips flares at 0 and scales the rest by the new values.
    // Each call advances the fades by one step.
    UpdateVisibility(view, frameDelta);
    FlareGeometry geometry;
    BuildFlareGeometry(view, geometry);
    if (geometry.runs.empty())
        return;

    GfxDevice& device = GetGfxDevice();
    VertexDeclaration* declaration = FlareVertexDeclaration(device);
    if (declaration == nullptr)
        return;
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in view space, so any other view or world matrix would transform
    // them twice.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    static const FastPropertyName s_FlareTexture = FastPropertyName::FromName("_FlareTexture");
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (const FlareDrawRun& run : geometry.runs)
    {
        Texture* texture = PPtr<Texture>::FromInstanceID(run.textureInstanceID);
        if (texture == nullptr || run.quadCount == 0)
            continue;
        const uint32_t vertexCount = run.quadCount * 4;
        const uint32_t indexCount = run.quadCount * 6;
        // The texture is set before the pass is applied, so that this run draws with its own
        // texture and not the previous one's.
        material->SetTexture(s_FlareTexture, texture);
        if (material->SetPass(0, passContext) == -1)
            continue;
        DynamicVBOChunk chunk;
        if (!vbo.GetChunk16(sizeof(FlareVertex), vertexCount, indexCount, kPrimitiveTriangles, chunk) ||
            chunk.vertices == nullptr || chunk.indices == nullptr)
            continue;
        // A quad has 4 vertices and 6 indices, so a run starting at quad 10 copies from vertex 40
        // and index 60. Its indices are relative to the run and need no change.
        std::memcpy(chunk.vertices, geometry.vertices.data() + size_t(run.firstQuad) * 4,
                    size_t(vertexCount) * sizeof(FlareVertex));
        std::memcpy(chunk.indices, geometry.indices.data() + size_t(run.firstQuad) * 6, size_t(indexCount) * sizeof(uint16_t));
        // The chunk is released, with the counts written, before it is drawn.
        vbo.ReleaseChunk(vertexCount, indexCount);
        vbo.DrawChunk(declaration);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

namespace
{
FlareManager* s_FlareManager = nullptr;
int32_t s_FlareHierarchySystems[2] = {-1, -1};

void OnFlareTransformsReplaced(const TransformAccess* transforms, uint32_t count)
{
    // A replacement can be reported while no manager exists, and is then ignored.
    if (s_FlareManager != nullptr)
        s_FlareManager->OnTransformsReplaced(transforms, count);
}

void CreateFlareManager(void*)
{
    s_FlareManager = TEVRA_NEW(FlareManager, kMemRenderer)();
    RegisterTransformReplacementSystems("s_HierarchySystemFlareTransformReplacement", &OnFlareTransformsReplaced,
                                        s_FlareHierarchySystems);
}

void DestroyFlareManager(void*)
{
    TEVRA_DELETE(s_FlareManager, kMemRenderer);
    s_FlareManager = nullptr;
    UnregisterTransformReplacementSystems(s_FlareHierarchySystems);
}

StaticCallbackNode s_FlareManagerNode(&CreateFlareManager, &DestroyFlareManager, kStaticCallbackOrderEarly);
} // namespace

FlareManager* GetFlareManager()
{
    return s_FlareManager;
}

// Any number but 0 or 1 gives -1, as do both before CreateFlareManager has registered them.
int32_t FlareManager::GetHierarchySystem(int32_t hierarchySystem)
{
    return hierarchySystem == 0 || hierarchySystem == 1 ? s_FlareHierarchySystems[hierarchySystem] : -1;
}
