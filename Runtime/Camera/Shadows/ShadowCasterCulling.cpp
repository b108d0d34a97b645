/*
 * Finds which renderers can throw a shadow of one light into the camera's view and assigns them to
 * cube faces or cascades. CalculateShadowCasterCullingPlanes keeps the frustum planes that face
 * the light and adds silhouette planes through frustum edges. ShadowCasterCullJob tests the
 * scene's nodes against those planes: Schedule prepares one state per node group, CullBlock writes
 * survivors into its own stretch of the group's index array, and JoinBlocks packs the stretches
 * into one list. Complete must run before that list or its bounds are read. The face and cascade
 * functions then work on plain arrays and write one bit mask per caster, which
 * BuildSplitCasterLists turns into index lists.
 */
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RendererSceneEntry.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// The values index frustum, skip, facing, usable and kShadowCasterClipAxes alike, so their order
// is fixed. Near and far must stay last and adjacent, because the second silhouette loop runs from
// one to the other.
enum ShadowCasterFrustumPlane
{
    kShadowCasterLeft = 0,
    kShadowCasterRight = 1,
    kShadowCasterBottom = 2,
    kShadowCasterTop = 3,
    kShadowCasterNear = 4,
    kShadowCasterFar = 5,
};

// The side planes in the order that walks round the frustum: left, bottom, right, top.
constexpr int kShadowCasterSideCycle[4] = {kShadowCasterLeft, kShadowCasterBottom, kShadowCasterRight,
                                           kShadowCasterTop};

// Clip-space direction from the centre of the cube towards each plane. Adding the axes of three
// planes that meet gives their shared corner: left + bottom + far is (-1, -1, 1).
const Vector3f kShadowCasterClipAxes[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                           Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};

// The side that follows in the cycle is adjacent to the given one, never opposite it, so its axis
// runs along the edge that a near or far plane shares with that side. A value outside the cycle
// yields left.
int ShadowCasterNextSide(int side)
{
    for (int i = 0; i < 4; ++i)
        if (kShadowCasterSideCycle[i] == side)
            return kShadowCasterSideCycle[(i + 1) % 4];
    return kShadowCasterLeft;
}

// Unprojects a corner of the clip cube, then applies the same shadow range cut that the caller has
// already made to the frustum planes.
Vector3f ShadowCasterCornerToWorld(const ShadowCasterPlaneInput& input, const Vector3f& clip)
{
    const Matrix4x4f& m = input.clipToWorld;
    float v[4];
    for (int row = 0; row < 4; ++row)
        v[row] = m.Get(row, 0) * clip.x + m.Get(row, 1) * clip.y + m.Get(row, 2) * clip.z + m.Get(row, 3);
    // A w close to zero skips the divide and leaves the point at the origin instead of producing
    // infinities.
    Vector3f p(0, 0, 0);
    if (std::fabs(v[3]) > 1e-7f)
        p = Vector3f(v[0] / v[3], v[1] / v[3], v[2] / v[3]);
    if (!input.orthographic)
    {
        // Perspective corners slide along their ray from the camera. With farScale 0.25, a far
        // corner 200 units from the camera ends up 50 units away. Orthographic corners are not
        // scaled at all.
        const float s = clip.z < 0.0f ? input.nearScale : input.farScale;
        p = input.cameraPosition + (p - input.cameraPosition) * s;
    }
    return p;
}

// The plane through the frustum edge that planes a and b share and the light; false when the
// edge and the light do not span one.
bool ShadowCasterEdgePlane(const ShadowCasterPlaneInput& input, const Plane* frustum, int a, int b, int c,
                           Plane& out)
{
    // The two axes fix the edge, and c runs along it: for near and left with c = bottom the
    // corners are (-1, 1, -1) and (-1, -1, -1).
    const Vector3f base = kShadowCasterClipAxes[a] + kShadowCasterClipAxes[b];
    const Vector3f corner1 = ShadowCasterCornerToWorld(input, base - kShadowCasterClipAxes[c]);
    const Vector3f corner2 = ShadowCasterCornerToWorld(input, base + kShadowCasterClipAxes[c]);
    Vector3f e = corner2 - corner1;
    Vector3f n;
    if (input.lightType == kLightDirectional)
    {
        // The edge is normalized so that, for a unit light direction, the cross product's length
        // is the sine of the angle between them and the threshold below does not depend on the
        // frustum's size. A collapsed edge becomes zero and fails that threshold.
        const float length = Magnitude(e);
        e = length > 1e-5f ? e / length : Vector3f(0, 0, 0);
        n = Cross(e, input.light);
        if (Magnitude(n) < 0.001f)
            return false;
    }
    else
    {
        // A local light spans the plane with the edge and its own position. The product is almost
        // zero when the light lies on the edge's line or the edge has no length.
        n = Cross(e, input.light - corner1);
        if (Magnitude(n) < 0.00001f)
            return false;
    }
    n = Normalize(n);
    // The cross product's sign depends on the corner order, so the normal is turned to agree with
    // the two frustum normals, which keeps the view volume on the positive side.
    if (Dot(n, frustum[a].normal + frustum[b].normal) < 0.0f)
        n = -n;
    out = Plane(n, -Dot(n, corner1));
    return true;
}
} // namespace

// Frustum normals point inwards. A plane is kept when everything outside it lies farther along the
// light than the volume, so a caster there cannot shadow it. A silhouette plane is added where a
// facing plane meets one that does not face the light.
int CalculateShadowCasterCullingPlanes(const ShadowCasterPlaneInput& input, Plane* out)
{
    Plane frustum[6];
    bool facing[6];
    bool usable[6];
    int count = 0;
    const bool directional = input.lightType == kLightDirectional;
    for (int i = 0; i < 6; ++i)
    {
        frustum[i] = input.frustum[i];
        float dot = Dot(frustum[i].normal, input.light);
        bool taken;
        if (directional)
        {
            // A negative dot means the light leaves the volume through this plane. For light (0,
            // -1, 0), a bottom plane with normal (0, 1, 0) gives -1 and is kept, while a top plane
            // with normal (0, -1, 0) gives 1 and is dropped.
            facing[i] = dot < 0.0f;
            // A plane almost parallel to the light cannot give a stable silhouette, so its edges
            // are left out later.
            usable[i] = std::fabs(dot) > 0.01f;
            taken = dot < 0.0f;
        }
        else
        {
            // Adding the plane's distance makes this the light's signed distance from the plane,
            // positive on the inner side.
            dot += frustum[i].distance;
            if (dot <= -0.01f)
            {
                facing[i] = false;
                usable[i] = true;
                taken = false;
            }
            else
            {
                facing[i] = true;
                usable[i] = dot >= 0.01f;
                // At a dot of -0.004 the plane's distance grows by 0.004, which puts the light
                // exactly on it. This changes the local copy and not the input, and the edge tests
                // below see the moved plane.
                if (dot < 0.0f)
                    frustum[i].distance -= dot;
                taken = true;
            }
        }
        // The facing and usable flags are set even for a skipped plane, since its neighbours still
        // compare against them.
        if (taken && !input.skip[i] && count < kMaxShadowCasterPlanes)
            out[count++] = frustum[i];
    }

    // The four edges between neighbouring side planes, each running from the near to the far end.
    // Only the skip flag of the first plane of each pair is read.
    for (int i = 0; i < 4 && count < kMaxShadowCasterPlanes; ++i)
    {
        const int a = kShadowCasterSideCycle[i];
        const int b = kShadowCasterSideCycle[(i + 1) % 4];
        if (input.skip[a] || facing[a] == facing[b] || !usable[a] || !usable[b])
            continue;
        Plane plane;
        if (ShadowCasterEdgePlane(input, frustum, a, b, kShadowCasterFar, plane))
            out[count++] = plane;
    }
    // The eight edges around the near and far planes. Here the near or far plane's flag decides,
    // and a skipped side plane can still take part as the partner.
    for (int a = kShadowCasterNear; a <= kShadowCasterFar; ++a)
    {
        if (input.skip[a])
            continue;
        for (int i = 0; i < 4 && count < kMaxShadowCasterPlanes; ++i)
        {
            const int b = kShadowCasterSideCycle[i];
            if (facing[a] == facing[b] || !usable[a] || !usable[b])
                continue;
            Plane plane;
            if (ShadowCasterEdgePlane(input, frustum, a, b, ShadowCasterNextSide(b), plane))
                out[count++] = plane;
        }
    }
    return count;
}

bool LightExcludesLightmappedCasters(const SharedLightData& light, bool sceneUsesShadowmask,
                                     int qualityShadowmaskMode)
{
    // The bake state is decided first and overrides the occlusion channel and caster mode tests
    // below.
    if (LightUtil::GetLightBakeState(light, false) != 0)
        return true;
    // Without an occlusion mask channel the caster mode is ignored and lightmapped casters stay in
    // the shadow map.
    if (light.m_BakingOutput.occlusionMaskChannel == -1)
        return false;
    if (light.m_LightShadowCasterMode == 1)
        return true;
    return light.m_LightShadowCasterMode == 0 && sceneUsesShadowmask && qualityShadowmaskMode == 0;
}

// Zero or less means no limit, so a plain minimum would be wrong: (0, 50) must give 50 and not 0,
// while (100, 50) gives 50 and (-1, 0) gives 0.
float CombineShadowLayerCullDistance(float cameraDistance, float lightDistance)
{
    if (cameraDistance <= 0.0f)
        return lightDistance > 0.0f ? lightDistance : 0.0f;
    if (lightDistance <= 0.0f)
        return cameraDistance;
    return cameraDistance < lightDistance ? cameraDistance : lightDistance;
}

namespace
{
inline bool ShadowCasterNodeTest(const SceneNode& node, const AABB& bounds, const ShadowCasterCullInput& input)
{
    // A renderer removed since the cull waits in the table and may be gone already.
    if (GetShadowCastingMode(node) == 0 || node.renderer == nullptr || (node.packed & kSceneRemovalPending) != 0)
        return false;
    // Must come before the shift and the array access below, both of which use the layer as their
    // index.
    if (node.layer < 0 || node.layer >= kCullingLayerCount)
        return false;
    const uint32_t layerBit = 1u << node.layer;
    if ((input.lightCullingMask & layerBit) == 0 || (input.cameraCullingMask & layerBit) == 0)
        return false;
    // Reads the renderer object itself, so the null and pending removal tests have to come first.
    // Any index from 0xFFFE upwards counts as not lightmapped here.
    if (input.excludeLightmapped && node.renderer->GetLightmapIndex() < 0xFFFE)
        return false;
    const float d = input.layerCullDistances[node.layer];
    if (d <= 0.0f)
        return true;
    // Only the box centre is measured, so a large box whose centre is past the distance is dropped
    // even if part of it reaches inside.
    if (input.sphericalLayerCulling)
        return SqrMagnitude(bounds.m_Center - input.cameraPosition) <= d * d;
    // The plane faces back to the camera. For a camera at the origin looking along +Z with d =
    // 100, its normal is (0, 0, -1) and its distance 100, so points with z up to 100 are inside.
    const Plane limit(-input.viewDirection, Dot(input.viewDirection, input.cameraPosition) + d);
    return IntersectAABBPlanes(bounds, &limit, 1);
}

} // namespace

// Gives other code the same test the jobs use. It does not check the light's planes, so the caller
// has to do that.
bool PassesShadowCasterTest(const SceneNode& node, const AABB& bounds, const ShadowCasterCullInput& input)
{
    return ShadowCasterNodeTest(node, bounds, input);
}

void CullPointLightFaces(const AABB* casterBounds, size_t casterCount, const Matrix4x4f faceViewProjections[6],
                         uint8_t* masksOut)
{
    Plane facePlanes[6][6];
    for (int face = 0; face < 6; ++face)
        ExtractProjectionPlanes(faceViewProjections[face], facePlanes[face]);
    for (size_t i = 0; i < casterCount; ++i)
    {
        uint8_t mask = 0;
        // Only the first four planes, the sides, are tested, so the near and far distances of a
        // face reject nothing. A box that meets faces 0 and 2 gets mask 5, and one that meets no
        // face gets 0.
        for (int face = 0; face < 6; ++face)
            if (IntersectAABBPlanes(casterBounds[i], facePlanes[face], 4))
                mask |= uint8_t(1u << face);
        masksOut[i] = mask;
    }
}

// Takes the distance the centre travels to the nearest plane ahead, plus the extra travel the
// sphere needs to pass through it. The light direction must have unit length for the result to be
// a distance.
float CalculateCasterExtrusion(const Vector3f& centre, float radius, const Vector3f& lightDirection,
                               const Plane* planes, int planeCount)
{
    // A negative value marks that no plane has been found yet. It cannot clash with a result,
    // since planes the centre has already passed give a negative travel and are ignored.
    float nearest = -1.0f;
    float nearestDistance = 0.0f;
    for (int p = 0; p < planeCount; ++p)
    {
        const float facing = Dot(planes[p].normal, lightDirection);
        if (facing >= -1e-6f)
            continue; // travelling along the light never leaves this plane
        const float distance = planes[p].GetDistanceToPoint(centre);
        const float along = distance / -facing;
        if (along >= 0.0f && (nearest < 0.0f || along < nearest))
        {
            nearest = along;
            nearestDistance = distance;
        }
    }
    if (nearest < 0.0f)
        return 0.0f;
    const float s = nearest;
    // t is the sine of the angle between light and plane, and the next line divides the radius by
    // that angle's tangent. With distance 12 and facing -0.6, s is 20 and t about 0.6; the tangent
    // is 0.75, so radius 3 adds about 4 and the result is about 24. The 0.9999 limit keeps the
    // square root above zero when the light meets the plane head-on.
    const float t = std::min(std::fabs(nearestDistance) / (s + 0.0001f), 0.9999f);
    return s + radius / (t / std::sqrt(1.0f - t * t) + 0.0001f);
}

void CullDirectionalCascades(const AABB* casterBounds, size_t casterCount, int cascadeCount,
                             const Vector4f splitSpheres[4], const Vector3f& lightDirection, const Plane* lightPlanes,
                             int lightPlaneCount, int projectionMode, uint8_t* masksOut)
{
    // The clamp keeps k within splitSpheres and the mask within four bits; three cascades give an
    // all mask of 7.
    cascadeCount = std::clamp(cascadeCount, 1, 4);
    const uint8_t all = uint8_t((1u << cascadeCount) - 1u);
    if (projectionMode != 1)
    {
        for (size_t i = 0; i < casterCount; ++i)
            masksOut[i] = all;
        return;
    }
    // Light space: two axes across the light and the light direction itself.
    const Vector3f forward = Normalize(lightDirection);
    // A nearly vertical light would make the cross product with the Y axis vanish, so the X axis
    // steps in.
    const Vector3f helper = std::fabs(forward.y) < 0.99f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
    const Vector3f right = Normalize(Cross(helper, forward));
    const Vector3f up = Cross(forward, right);
    for (size_t i = 0; i < casterCount; ++i)
    {
        const Vector3f centre = casterBounds[i].m_Center;
        // The box's half diagonal: extents (1, 2, 2) give a sphere of radius 3.
        const float r = Magnitude(casterBounds[i].m_Extent);
        const float sweep = CalculateCasterExtrusion(centre, r, forward, lightPlanes, lightPlaneCount);
        const Vector3f end = centre + forward * sweep;
        uint8_t mask = 0;
        for (int k = 0; k < cascadeCount; ++k)
        {
            const Vector3f sphereCentre(splitSpheres[k].x, splitSpheres[k].y, splitSpheres[k].z);
            const float reach = r + splitSpheres[k].w;
            const Vector3f offset = centre - sphereCentre;
            const float x = Dot(offset, right);
            const float y = Dot(offset, up);
            const float across = x * x + y * y;
            // Across the light, caster and split sphere must come within the sum of their radii.
            // This also keeps the square root below from going negative.
            if (across > reach * reach)
                continue;
            // Depth along the light: the caster must not lie wholly beyond the sphere.
            if (Dot(offset, forward) > std::sqrt(reach * reach - across))
                continue;
            // Only the downstream side is limited. With reach 12 and no sideways offset, a caster
            // 13 past the centre is dropped, but one 500 before it stays, as its shadow still
            // travels into the sphere. The bit is set before the break, so the cascade that holds
            // the whole sweep keeps the caster.
            mask |= uint8_t(1u << k);
            if (IsSweptSphereInsideSphere(centre, end, r, Sphere{sphereCentre, splitSpheres[k].w}))
                break;
        }
        masksOut[i] = mask;
    }
}

void BuildSplitCasterLists(const uint8_t* masks, const int32_t* casterIndices, size_t casterCount, int splitCount,
                           dynamic_array<int32_t>* lists)
{
    for (int split = 0; split < splitCount; ++split)
    {
        // Cleared even for splits above 7, which have no bit in a mask and so end up with an empty
        // list.
        lists[split].clear();
        if (split > 7)
            continue;
        for (size_t i = 0; i < casterCount; ++i)
            if ((masks[i] & (1u << split)) != 0)
                lists[split].push_back(casterIndices[i]);
    }
}

ShadowCasterCullJob::~ShadowCasterCullJob()
{
    // Running jobs write into the group states and index arrays, so they must finish before either
    // is freed.
    Complete();
    FreeLists();
}

void ShadowCasterCullJob::FreeLists()
{
    for (GroupState& state : m_Groups)
        if (state.indices != nullptr)
            TEVRA_FREE(kMemRenderer, state.indices);
    m_Groups.clear();
    m_GroupInputs.clear();
}

void ShadowCasterCullJob::Schedule(const ShadowCasterCullInput& input)
{
    Complete();
    FreeLists();
    // The copied groups pointer still refers to the caller's array until it is redirected to
    // m_GroupInputs below, which lets that array go once this call returns.
    m_Input = input;
    // CullBlock copies the planes into an array of kMaxShadowCasterPlanes, so the count is forced
    // into 0 to that size.
    m_Input.planeCount = input.planeCount < 0 ? 0
                         : input.planeCount > kMaxShadowCasterPlanes ? kMaxShadowCasterPlanes
                                                                     : input.planeCount;
    for (int g = 0; g < input.groupCount; ++g)
        m_GroupInputs.push_back(input.groups[g]);
    m_Input.groups = m_GroupInputs.data();

    // Every group keeps its slot (an empty one an empty list), so group indices stay those of
    // the input; states are set up before any job sees them.
    m_Groups.resize_uninitialized(m_GroupInputs.size());
    for (size_t g = 0; g < m_Groups.size(); ++g)
    {
        // The memory is uninitialized, so each field that is read later must be set before the
        // continue below. The jobs get pointers to these states, so m_Groups must not be resized
        // while they run.
        GroupState& state = m_Groups[g];
        state.owner = this;
        state.group = int(g);
        state.rangeCount = 0;
        state.indices = nullptr;
        state.count = 0;
        state.bounds = MinMaxAABB::Empty();
        state.fence = JobFence();
        const ShadowCasterCullGroup& group = m_GroupInputs[g];
        if (group.nodeCount == 0 || group.nodes == nullptr || group.bounds == nullptr)
            continue;
        // Room for every node to survive, which lets each block write at the offset of its first
        // node without sharing a slot with another block.
        state.indices = static_cast<int32_t*>(TEVRA_MALLOC(kMemRenderer, sizeof(int32_t) * group.nodeCount));
        state.rangeCount = CalculateJobBlockRanges(state.ranges, group.nodeCount, kMinimumNodesPerJob);
        for (int r = 0; r < state.rangeCount; ++r)
        {
            state.blockCounts[r] = 0;
            state.blockBounds[r] = MinMaxAABB::Empty();
        }
    }

    dynamic_array<JobFence> fences(kMemTempAlloc);
    for (GroupState& state : m_Groups)
    {
        if (state.rangeCount == 0)
            continue;
        ScheduleJobForEach(state.fence, CullBlock, &state, unsigned(state.rangeCount), JoinBlocks);
        fences.push_back(state.fence);
    }
    // With no job scheduled m_Fence is left as it was. Otherwise it covers all groups, so one wait
    // on GetFence is enough.
    if (fences.size() == 1)
        m_Fence = fences[0];
    else if (fences.size() > 1)
        CombineJobFences(m_Fence, nullptr, fences.data(), unsigned(fences.size()));
}

void ShadowCasterCullJob::Complete()
{
    SyncFence(m_Fence);
    for (GroupState& state : m_Groups)
        SyncFence(state.fence);
}

// The pointer stays valid until the next Schedule or the destructor. An empty group gives null
// with count 0, the same as an index out of range.
const int32_t* ShadowCasterCullJob::GetCasters(int group, uint32_t& count) const
{
    count = 0;
    if (group < 0 || group >= int(m_Groups.size()))
        return nullptr;
    count = m_Groups[group].count;
    return m_Groups[group].indices;
}

MinMaxAABB ShadowCasterCullJob::GetCasterBounds(int group) const
{
    if (group < 0 || group >= int(m_Groups.size()))
        return MinMaxAABB::Empty();
    return m_Groups[group].bounds;
}

// Runs on several workers at once for one group. Each call writes only its own index range,
// blockCounts entry and blockBounds entry, which is why no lock is needed.
void ShadowCasterCullJob::CullBlock(void* userData, unsigned int block)
{
    GroupState& state = *static_cast<GroupState*>(userData);
    const ShadowCasterCullInput& input = state.owner->m_Input;
    const ShadowCasterCullGroup& group = input.groups[state.group];
    // Local copies: the index stores below could otherwise alias the input for the compiler.
    Plane planes[kMaxShadowCasterPlanes];
    const int planeCount = input.planeCount;
    for (int p = 0; p < planeCount; ++p)
        planes[p] = input.planes[p];
    const uint64_t first = state.ranges[block].startIndex;
    const uint64_t end = first + state.ranges[block].rangeSize;
    uint32_t written = 0;
    MinMaxAABB bounds = MinMaxAABB::Empty();
    // Survivors are compacted to the front of the block's own part of the list.
    int32_t* out = state.indices + first;
    for (uint64_t i = first; i < end; ++i)
    {
        const AABB& box = group.bounds[i];
        // The planes first: they read only the boxes, and most nodes of a scene lie outside them.
        if (!IntersectAABBPlanes(box, planes, planeCount) ||
            !ShadowCasterNodeTest(group.nodes[i], box, input))
            continue;
        out[written++] = int32_t(i);
        if (input.wantBounds)
        {
            bounds.Encapsulate(box.m_Center - box.m_Extent);
            bounds.Encapsulate(box.m_Center + box.m_Extent);
        }
    }
    state.blockCounts[block] = written;
    state.blockBounds[block] = bounds;
}

// Runs once per group after its blocks. Packing in place works because blocks are taken in order
// and none holds more survivors than nodes, so the target never passes the source: with 3
// survivors in a block of 4096, the next block's entries move from 4096 and 4097 to 3 and 4.
void ShadowCasterCullJob::JoinBlocks(void* userData)
{
    GroupState& state = *static_cast<GroupState*>(userData);
    uint32_t count = 0;
    MinMaxAABB bounds = MinMaxAABB::Empty();
    for (int r = 0; r < state.rangeCount; ++r)
    {
        const int32_t* from = state.indices + state.ranges[r].startIndex;
        for (uint32_t i = 0; i < state.blockCounts[r]; ++i)
            state.indices[count + i] = from[i];
        count += state.blockCounts[r];
        // A block without survivors holds an inverted empty box, whose corners must not enter the
        // union.
        if (state.blockCounts[r] == 0)
            continue;
        bounds.Encapsulate(state.blockBounds[r].min);
        bounds.Encapsulate(state.blockBounds[r].max);
    }
    state.count = count;
    // When bounds are not wanted the blocks kept empty boxes despite having survivors, so the
    // union built above is meaningless and is replaced.
    state.bounds = state.owner->m_Input.wantBounds ? bounds : MinMaxAABB::Empty();
}
