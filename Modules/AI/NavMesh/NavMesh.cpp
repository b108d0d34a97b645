/*
 * Keeps a navigation mesh assembled from tiles that come and go. AddTile points a slot at the
 * caller's data block, joins the tile's own polygons, links its borders both ways with four
 * neighbouring tiles and then attaches off-mesh links; RemoveTile undoes the links and changes the
 * slot's salt so that references to the old tile fail. Connections are singly linked lists of
 * records in one shared pool, with a head for each polygon or off-mesh link. Both methods wait for
 * the recorded job fences before editing, but plain lookups do not, so jobs that read the mesh
 * have to be registered with AddFence.
 */
#include "Modules/AI/NavMesh/NavMesh.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Surface ids are unique across every mesh of the process.
int32_t s_NextSurfaceId = 1;

constexpr int kMaxEdgeProfilePoints = 16;
constexpr int kMaxEdgeDetailPoints = 62;
constexpr int kMaxBorderResults = 4;

// Turns a position along an edge into a byte, rounding down: 0.5 gives 127. NaN becomes 0 first,
// because clamp would pass it on and converting it to an integer is undefined.
uint8_t LinkFraction(float t)
{
    if (!(t == t))
        t = 0.0f;
    return uint8_t(std::floor(std::clamp(t, 0.0f, 1.0f) * 255.0f));
}

bool IsIdentityTransform(const Vector3f& position, const Quaternionf& rotation)
{
    if (SqrMagnitude(position) > 1e-10f)
        return false;
    // A quaternion and its negation describe the same rotation, so both count as identity. The
    // limits are squared lengths: 1e-10 allows a deviation of about 0.00001.
    const Quaternionf identity{0, 0, 0, 1};
    const Quaternionf flipped{0, 0, 0, -1};
    return SqrMagnitude(rotation - identity) <= 1e-10f || SqrMagnitude(rotation - flipped) <= 1e-10f;
}
} // namespace

int32_t SurfaceRecord::FindTile(int32_t x, int32_t y) const
{
    // The binary search works only while tiles stays sorted by x and then y; SetTile inserts in
    // that order and EraseTile keeps it. The slot in the search key plays no part.
    const auto it = std::lower_bound(tiles.begin(), tiles.end(), NavMeshSurfaceTile{x, y, 0},
                                     [](const NavMeshSurfaceTile& a, const NavMeshSurfaceTile& b) {
                                         return a.x != b.x ? a.x < b.x : a.y < b.y;
                                     });
    if (it != tiles.end() && it->x == x && it->y == y)
        return it->slot;
    return -1;
}

void SurfaceRecord::SetTile(int32_t x, int32_t y, int32_t slot)
{
    const auto it = std::lower_bound(tiles.begin(), tiles.end(), NavMeshSurfaceTile{x, y, 0},
                                     [](const NavMeshSurfaceTile& a, const NavMeshSurfaceTile& b) {
                                         return a.x != b.x ? a.x < b.x : a.y < b.y;
                                     });
    // A second tile at the same coordinates takes over the entry, so a lookup by coordinates then
    // finds only the newer slot.
    if (it != tiles.end() && it->x == x && it->y == y)
        it->slot = slot;
    else
        tiles.insert(it, NavMeshSurfaceTile{x, y, slot});
}

void SurfaceRecord::EraseTile(int32_t x, int32_t y)
{
    tiles.erase(std::remove_if(tiles.begin(), tiles.end(),
                               [x, y](const NavMeshSurfaceTile& t) { return t.x == x && t.y == y; }),
                tiles.end());
}

NavMesh::NavMesh() : m_OffMeshLinks(kMaxOffMeshLinks + 1), m_Fences(kMemDynamicArray) {}

NavMesh::~NavMesh()
{
    for (int32_t i = 0; i < m_Tiles.Capacity(); ++i)
    {
        NavMeshTile& tile = m_Tiles[i];
        // A slot without a header is unused: RemoveTile has already freed its memory and zeroed
        // the record. The data block is freed only for tiles added with kTileFreeData, while the
        // link heads belong to the mesh in either case.
        if (tile.header == nullptr)
            continue;
        if ((tile.flags & kTileFreeData) != 0)
            TEVRA_FREE(kMemAI, tile.data);
        if (tile.firstLink != nullptr)
            TEVRA_FREE(kMemAI, tile.firstLink);
    }
}

// ---- fences ----

void NavMesh::AddFence(const JobFence& fence)
{
    m_Fences.push_back(fence);
}

// Blocks until the recorded jobs are done, then empties the list so that the next edit does not
// wait on the same fences again.
void NavMesh::SyncFences()
{
    if (m_Fences.empty())
        return;
    ::SyncFences(m_Fences.data(), static_cast<unsigned int>(m_Fences.size()));
    m_Fences.clear();
}

void NavMesh::PurgeCompletedFences()
{
    for (size_t i = 0; i < m_Fences.size();)
    {
        if (IsFenceDone(m_Fences[i]))
        {
            // The last fence fills the gap, so i stays put to test it next. Order is lost, which
            // is harmless as SyncFences waits for the whole set.
            m_Fences[i] = m_Fences.back();
            m_Fences.pop_back();
        }
        else
            ++i;
    }
}

// ---- surfaces ----

int32_t NavMesh::AddSurface(int32_t tileCountHint, const NavMeshBuildSettings& settings, const Vector3f& position,
                            const Quaternionf& rotation)
{
    int32_t id;
    do
    {
        // Ids stay positive: after INT32_MAX the counter starts again at 1, and ids this mesh
        // already holds are skipped. Those can also come from GetOrCreateSurface, which accepts
        // whatever id it is given.
        id = s_NextSurfaceId <= 0 ? 1 : s_NextSurfaceId;
        s_NextSurfaceId = id == INT32_MAX ? 1 : id + 1;
    } while (m_Surfaces.count(id) != 0);
    SurfaceRecord& surface = m_Surfaces[id];
    surface.settings = settings;
    surface.position = position;
    surface.rotation = rotation;
    if (tileCountHint > 0)
        surface.tiles.reserve(size_t(tileCountHint));
    return id;
}

bool NavMesh::RemoveSurface(int32_t surfaceId)
{
    return m_Surfaces.erase(surfaceId) != 0;
}

void NavMesh::SetSurfaceSettings(int32_t surfaceId, const NavMeshBuildSettings& settings)
{
    GetOrCreateSurface(surfaceId).settings = settings;
}

NavMeshStatus NavMesh::GetSurfaceTransform(int32_t surfaceId, Vector3f* outPosition, Quaternionf* outRotation) const
{
    const SurfaceRecord* surface = GetSurface(surfaceId);
    if (surface == nullptr)
        return kNavMeshFailure;
    if (outPosition != nullptr)
        *outPosition = surface->position;
    if (outRotation != nullptr)
        *outRotation = surface->rotation;
    return kNavMeshSuccess;
}

const SurfaceRecord* NavMesh::GetSurface(int32_t surfaceId) const
{
    const auto it = m_Surfaces.find(surfaceId);
    return it == m_Surfaces.end() ? nullptr : &it->second;
}

SurfaceRecord& NavMesh::GetOrCreateSurface(int32_t surfaceId)
{
    // An unknown id gets a default record, so settings and tiles can arrive for an id that
    // AddSurface never gave out.
    return m_Surfaces[surfaceId];
}

// ---- references ----

const NavMeshTile* NavMesh::TileOfRef(PolygonRef ref) const
{
    if (ref == 0 || PolygonRefs::IsOffMeshLink(ref))
        return nullptr;
    const uint32_t index = PolygonRefs::TileIndex(ref);
    if (index >= uint32_t(m_Tiles.Capacity()))
        return nullptr;
    const NavMeshTile& tile = m_Tiles[int32_t(index)];
    // The salt tells a slot's present occupant from earlier ones. An unused slot has a salt too,
    // so a match does not prove that a tile is there, and IsPolyRefAlive still tests the header.
    if (tile.salt != PolygonRefs::Salt(ref))
        return nullptr;
    return &tile;
}

const NavMeshTile* NavMesh::GetTile(int32_t slot) const
{
    if (slot < 0 || slot >= m_Tiles.Capacity())
        return nullptr;
    return &m_Tiles[slot];
}

PolygonRef NavMesh::GetTileBase(const NavMeshTile& tile) const
{
    // The slot is worked out from the address, so tile must be a record inside m_Tiles, not a
    // copy.
    const int32_t slot = int32_t(&tile - &m_Tiles[0]);
    return PolygonRefs::MakeTileBase(uint32_t(slot), tile.salt);
}

// Turns a reference into its tile and polygon. An off-mesh reference succeeds with both outputs
// null and without a check that it is alive, so callers must rule it out or test the pointers.
// Zero is a plain failure; a bad slot, an old salt, an empty slot or a polygon number past the end
// adds kNavMeshInvalidParam.
NavMeshStatus NavMesh::ResolvePolyRef(PolygonRef ref, const NavMeshTile** outTile, const NavMeshPolygon** outPoly) const
{
    if (outTile != nullptr)
        *outTile = nullptr;
    if (outPoly != nullptr)
        *outPoly = nullptr;
    if (ref == 0)
        return kNavMeshFailure;
    if (PolygonRefs::IsOffMeshLink(ref))
        return kNavMeshSuccess;
    const uint32_t index = PolygonRefs::TileIndex(ref);
    if (index >= uint32_t(m_Tiles.Capacity()))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const NavMeshTile& tile = m_Tiles[int32_t(index)];
    if (tile.salt != PolygonRefs::Salt(ref) || tile.header == nullptr ||
        int32_t(PolygonRefs::Index(ref)) >= tile.header->polyCount)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (outTile != nullptr)
        *outTile = &tile;
    if (outPoly != nullptr)
        *outPoly = &tile.polys[PolygonRefs::Index(ref)];
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::GetTileAndPolyByRefForEdit(PolygonRef ref, NavMeshTile** outTile, NavMeshPolygon** outPoly)
{
    SyncFences();
    const NavMeshTile* tile;
    const NavMeshPolygon* poly;
    const NavMeshStatus status = ResolvePolyRef(ref, &tile, &poly);
    if (outTile != nullptr)
        *outTile = const_cast<NavMeshTile*>(tile);
    if (outPoly != nullptr)
        *outPoly = const_cast<NavMeshPolygon*>(poly);
    return status;
}

bool NavMesh::IsPolyRefAlive(PolygonRef ref) const
{
    if (ref == 0)
        return false;
    if (PolygonRefs::IsOffMeshLink(ref))
        return IsLiveOffMeshRef(ref);
    const NavMeshTile* tile = TileOfRef(ref);
    return tile != nullptr && tile->header != nullptr && int32_t(PolygonRefs::Index(ref)) < tile->header->polyCount;
}

const PolygonLink* NavMesh::GetLink(int32_t index) const
{
    if (index < 0 || index >= m_Links.Capacity())
        return nullptr;
    return &m_Links[index];
}

const PolygonLink* NavMesh::GetFirstLink(PolygonRef ref) const
{
    if (PolygonRefs::IsOffMeshLink(ref))
    {
        const OffMeshLink* link = GetOffMeshLinkConst(ref);
        return link == nullptr ? nullptr : GetLink(link->firstLink);
    }
    const NavMeshTile* tile;
    const NavMeshPolygon* poly;
    if (NavMeshStatusFailed(ResolvePolyRef(ref, &tile, &poly)) || tile->firstLink == nullptr)
        return nullptr;
    return GetLink(tile->firstLink[PolygonRefs::Index(ref)]);
}

void NavMesh::GetPolyFlagsAndArea(PolygonRef ref, uint32_t* outFlags, uint8_t* outArea) const
{
    // Zeroed first, so a dead reference yields flags 0 and area 0. PolyFlags and PolyArea depend
    // on this, as they pass in unset variables and get no status back.
    if (outFlags != nullptr)
        *outFlags = 0;
    if (outArea != nullptr)
        *outArea = 0;
    if (PolygonRefs::IsOffMeshLink(ref))
    {
        const OffMeshLink* link = GetOffMeshLinkConst(ref);
        if (link == nullptr)
            return;
        if (outFlags != nullptr)
            *outFlags = link->flags;
        if (outArea != nullptr)
            *outArea = uint8_t(link->area);
        return;
    }
    const NavMeshPolygon* poly;
    if (NavMeshStatusFailed(ResolvePolyRef(ref, nullptr, &poly)))
        return;
    if (outFlags != nullptr)
        *outFlags = poly->flags;
    if (outArea != nullptr)
        *outArea = poly->area;
}

uint32_t NavMesh::PolyFlags(PolygonRef ref) const
{
    uint32_t flags;
    GetPolyFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t NavMesh::PolyArea(PolygonRef ref) const
{
    uint8_t area;
    GetPolyFlagsAndArea(ref, nullptr, &area);
    return area;
}

// Returns the vertex count, or 0 for off-mesh and invalid references. outVertices needs room for
// that many vertices and outNeighbours for the count times maxPerEdge; either may be null.
int NavMesh::GetPolyGeometry(PolygonRef ref, Vector3f* outVertices, PolygonRef* outNeighbours, int maxPerEdge) const
{
    if (PolygonRefs::IsOffMeshLink(ref))
        return 0;
    const NavMeshTile* tile;
    const NavMeshPolygon* poly;
    if (NavMeshStatusFailed(ResolvePolyRef(ref, &tile, &poly)) || poly == nullptr)
        return 0;
    const int count = poly->vertCount;
    if (outVertices != nullptr)
        for (int i = 0; i < count; ++i)
            outVertices[i] = tile->verts[poly->verts[i]];
    if (outNeighbours != nullptr && maxPerEdge > 0)
    {
        // Each edge has a row of its own, with 0 marking a free place: with maxPerEdge 4, edge 2
        // starts at 8. Neighbours beyond a full row are dropped.
        std::fill(outNeighbours, outNeighbours + count * maxPerEdge, PolygonRef(0));
        for (const PolygonLink* link = GetFirstLink(ref); link != nullptr; link = GetLink(link->next))
        {
            if (PolygonRefs::IsOffMeshLink(link->ref) || link->edge >= count)
                continue;
            PolygonRef* row = outNeighbours + link->edge * maxPerEdge;
            for (int k = 0; k < maxPerEdge; ++k)
                if (row[k] == 0)
                {
                    row[k] = link->ref;
                    break;
                }
        }
    }
    return count;
}

// ---- links ----

int32_t* NavMesh::LinkHead(PolygonRef owner)
{
    if (PolygonRefs::IsOffMeshLink(owner))
    {
        if (!IsLiveOffMeshRef(owner))
            return nullptr;
        return &m_OffMeshLinks[int32_t(PolygonRefs::Index(owner))].firstLink;
    }
    const NavMeshTile* tile;
    if (NavMeshStatusFailed(ResolvePolyRef(owner, &tile, nullptr)) || tile->firstLink == nullptr)
        return nullptr;
    return &tile->firstLink[PolygonRefs::Index(owner)];
}

void NavMesh::PushLink(PolygonRef owner, PolygonRef target, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax)
{
    // Tested before the allocation, so a dead owner does not cost a pool record that no list would
    // hold.
    if (LinkHead(owner) == nullptr)
        return;
    const int32_t index = m_Links.Alloc();
    if (index < 0)
        return; // the connection is simply missing
    int32_t* head = LinkHead(owner);
    PolygonLink& link = m_Links[index];
    link.ref = target;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    link.next = *head;
    *head = index;
}

// Takes the first link to target out of owner's list, or does nothing when there is none. Only
// this direction goes; a link back from target is a separate record.
void NavMesh::RemoveLink(PolygonRef owner, PolygonRef target)
{
    SyncFences();
    int32_t* head = LinkHead(owner);
    if (head == nullptr)
        return;
    int32_t prev = -1;
    for (int32_t index = *head; index != -1; prev = index, index = m_Links[index].next)
    {
        PolygonLink& link = m_Links[index];
        if (link.ref != target)
            continue;
        // The list has to be joined around the link before Release, which overwrites the link's
        // next with the head of the free list.
        if (prev == -1)
            *head = link.next;
        else
            m_Links[prev].next = link.next;
        const uint8_t edge = link.edge;
        m_Links.Release(index);
        if (PolygonRefs::IsOffMeshLink(owner))
            ClearOffMeshEnd(owner, edge);
        return;
    }
}

void NavMesh::LinkInternalEdges(NavMeshTile& tile)
{
    SyncFences();
    const int32_t polyCount = tile.header->polyCount;
    if (polyCount > 0)
    {
        tile.firstLink = static_cast<int32_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, size_t(polyCount) * sizeof(int32_t), 16));
        for (int32_t i = 0; i < polyCount; ++i)
            tile.firstLink[i] = -1;
    }
    const PolygonRef base = GetTileBase(tile);
    for (int32_t p = 0; p < polyCount; ++p)
    {
        const NavMeshPolygon& poly = tile.polys[p];
        // Edges go from last to first because PushLink adds at the front, which leaves each
        // polygon's internal links in rising edge order.
        for (int e = poly.vertCount - 1; e >= 0; --e)
        {
            // Read as signed, a positive code is the neighbour's number plus one: code 5 on an
            // edge of polygon 2 links it to polygon 4. Zero and codes with the top bit set are
            // skipped. The link back comes from the neighbour's own code.
            const int16_t code = int16_t(poly.neis[e]);
            if (code <= 0)
                continue;
            PushLink(base | uint32_t(p), base | uint32_t(code - 1), uint8_t(e), kNavMeshInternalLinkSide, 0, 0);
        }
    }
}

// Gives the edge's height line: its two ends and, between them, the detail vertices lying on it,
// in order from the first end to the second. Border matching compares these lines, not just the
// end points.
NavMeshStatus NavMesh::GetEdgeProfile(const NavMeshTile& tile, int polyIndex, int edge, Vector3f* outPoints,
                                      int& outCount, int maxPoints) const
{
    outCount = 0;
    const NavMeshPolygon& poly = tile.polys[polyIndex];
    const Vector3f& va = tile.verts[poly.verts[edge]];
    const Vector3f& vb = tile.verts[poly.verts[(edge + 1) % poly.vertCount]];
    const DetailMesh& detail = tile.detailMeshes[polyIndex];

    struct ProfilePoint
    {
        float t;
        Vector3f p;
    };
    // The two extra places hold the edge's ends. The loop below stops at 63 points, so the last
    // end still fits at index 63.
    ProfilePoint points[kMaxEdgeDetailPoints + 2];
    int count = 0;
    points[count++] = ProfilePoint{0.0f, va};
    if (detail.vertCount > 0)
    {
        const float lengthSq = SqrDistance2D(va, vb);
        // An edge shorter than 0.01 in x and z gives no reliable t for sorting. Without detail
        // vertices no t is needed, so such an edge then passes.
        if (lengthSq < 1e-4f)
            return kNavMeshFailure;
        for (int i = 0; i < detail.vertCount && count < kMaxEdgeDetailPoints + 1; ++i)
        {
            const Vector3f& v = tile.detailVerts[detail.vertBase + uint32_t(i)];
            float t;
            const float distSq = SqrDistancePointSegment2D(v, va, vb, t);
            // Keeps vertices within 0.01 of the edge in x and z, except those at its ends, which
            // would repeat va and vb.
            if (t >= 1e-4f && t <= 0.9999f && distSq <= 1e-4f)
                points[count++] = ProfilePoint{t, v};
        }
        std::stable_sort(points + 1, points + count,
                         [](const ProfilePoint& a, const ProfilePoint& b) { return a.t < b.t; });
    }
    points[count++] = ProfilePoint{1.0f, vb};

    // Surplus points go one at a time, starting with the one nearest the straight line between its
    // neighbours, whose loss changes the profile least. Each removal changes the neighbours'
    // distances, so they are measured again every round. The ends are never candidates, so two
    // points remain even for a smaller maxPoints.
    while (count > maxPoints && count > 2)
    {
        int best = -1;
        float bestDist = 0.0f;
        for (int i = 1; i + 1 < count; ++i)
        {
            float t;
            const float d = SqrDistancePointSegment(points[i].p, points[i - 1].p, points[i + 1].p, t);
            if (best == -1 || d < bestDist)
            {
                best = i;
                bestDist = d;
            }
        }
        std::memmove(static_cast<void*>(points + best), points + best + 1, sizeof(ProfilePoint) * size_t(count - best - 1));
        --count;
    }
    for (int i = 0; i < count; ++i)
        outPoints[i] = points[i].p;
    outCount = count;
    return kNavMeshSuccess;
}

namespace
{
struct ProfileUV
{
    float u;
    float h;
};

// Flattens a profile to position along the border and height. Borders on sides 0 and 4 run along
// z, the others along x. The two tiles may list a shared edge in opposite directions, so points
// are reversed where needed to make u rise.
int ProjectProfile(const Vector3f* points, int count, int side, ProfileUV* out)
{
    const bool alongZ = side == 0 || side == 4;
    for (int i = 0; i < count; ++i)
        out[i] = ProfileUV{alongZ ? points[i].z : points[i].x, points[i].y};
    if (count >= 2 && out[0].u > out[count - 1].u)
        std::reverse(out, out + count);
    return count;
}

float HeightOnSegment(const ProfileUV& a, const ProfileUV& b, float u)
{
    const float du = b.u - a.u;
    if (du == 0.0f)
        return a.h;
    return a.h + (b.h - a.h) * ((u - a.u) / du);
}

// True when, on some shared stretch, the two height lines cross or come within tolerance at either
// end of it. Differences of -1 and 1 connect even under a small tolerance, because the lines meet
// in between.
bool ProfilesConnect(const ProfileUV* a, int countA, const ProfileUV* b, int countB, float tolerance)
{
    for (int i = 0; i + 1 < countA; ++i)
    {
        // Segments lose 0.01 at both ends so that edges meeting only at a corner do not connect: 0
        // to 4 against 4 to 8 gives lo 4.01 and hi 3.99.
        const float a0 = a[i].u + 0.01f, a1 = a[i + 1].u - 0.01f;
        for (int j = 0; j + 1 < countB; ++j)
        {
            const float b0 = b[j].u + 0.01f, b1 = b[j + 1].u - 0.01f;
            const float lo = std::max(a0, b0), hi = std::min(a1, b1);
            if (lo > hi)
                continue;
            const float d0 = HeightOnSegment(b[j], b[j + 1], lo) - HeightOnSegment(a[i], a[i + 1], lo);
            const float d1 = HeightOnSegment(b[j], b[j + 1], hi) - HeightOnSegment(a[i], a[i + 1], hi);
            if ((d0 < 0.0f && d1 > 0.0f) || (d0 > 0.0f && d1 < 0.0f) || std::fabs(d0) <= tolerance ||
                std::fabs(d1) <= tolerance)
                return true;
        }
    }
    return false;
}
} // namespace

// Collects target's polygons that connect with the profile across the given side, each at most
// once, with the shared stretch as a low and a high coordinate along the border. The profile may
// have at most 16 points, the size of source.
int NavMesh::FindBorderPolysAcross(const Vector3f* profile, int count, const NavMeshTile& target, int side,
                                   PolygonRef* outRefs, float* outIntervals, int maxResults, float tolerance) const
{
    if (count < 2)
        return 0;
    ProfileUV source[kMaxEdgeProfilePoints];
    ProjectProfile(profile, count, side, source);
    const bool alongZ = side == 0 || side == 4;
    const float border = alongZ ? profile[0].x : profile[0].z;
    const PolygonRef base = GetTileBase(target);
    int results = 0;
    for (int32_t p = 0; p < target.header->polyCount && results < maxResults; ++p)
    {
        const NavMeshPolygon& poly = target.polys[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            if (poly.neis[e] != (kNavMeshBorderEdge | side))
                continue;
            const Vector3f& v = target.verts[poly.verts[e]];
            if (std::fabs((alongZ ? v.x : v.z) - border) > 0.01f)
                continue;
            Vector3f points[kMaxEdgeProfilePoints];
            int pointCount;
            if (NavMeshStatusFailed(GetEdgeProfile(target, p, e, points, pointCount, kMaxEdgeProfilePoints)) ||
                pointCount < 2)
                continue;
            ProfileUV other[kMaxEdgeProfilePoints];
            ProjectProfile(points, pointCount, side, other);
            if (!ProfilesConnect(source, count, other, pointCount, tolerance))
                continue;
            outRefs[results] = base | uint32_t(p);
            outIntervals[results * 2] = std::max(source[0].u, other[0].u);
            outIntervals[results * 2 + 1] = std::min(source[count - 1].u, other[pointCount - 1].u);
            ++results;
            break;
        }
    }
    return results;
}

// Links in one direction only, from tile to target, so AddTile calls it twice with the tiles
// swapped. A side of -1 accepts border edges on every side.
void NavMesh::LinkBorderEdges(NavMeshTile& tile, const NavMeshTile& target, int side, float tolerance)
{
    if (tile.surfaceId != target.surfaceId)
        return;
    const PolygonRef base = GetTileBase(tile);
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPolygon& poly = tile.polys[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t code = poly.neis[e];
            if ((code & kNavMeshBorderEdge) == 0)
                continue;
            const int edgeSide = code & 0xFF;
            if (side != -1 && edgeSide != side)
                continue;
            Vector3f profile[kMaxEdgeProfilePoints];
            int count;
            if (NavMeshStatusFailed(GetEdgeProfile(tile, p, e, profile, count, kMaxEdgeProfilePoints)))
                continue;
            PolygonRef refs[kMaxBorderResults];
            float intervals[kMaxBorderResults * 2];
            // The matching edges carry the opposite side number: adding 4 and keeping three bits
            // turns 0 into 4 and 6 into 2.
            const int found =
                FindBorderPolysAcross(profile, count, target, (edgeSide + 4) & 7, refs, intervals, kMaxBorderResults, tolerance);
            const Vector3f& va = tile.verts[poly.verts[e]];
            const Vector3f& vb = tile.verts[poly.verts[(e + 1) % poly.vertCount]];
            const bool alongZ = edgeSide == 0 || edgeSide == 4;
            const float a = alongZ ? va.z : va.x;
            const float b = alongZ ? vb.z : vb.x;
            for (int k = 0; k < found; ++k)
            {
                uint8_t bmin = 0, bmax = 255;
                if (b != a)
                {
                    // The shared stretch becomes fractions of the edge from va to vb. For an edge
                    // from 10 down to 0 and a stretch of 2.5 to 5, t0 is 0.75 and t1 is 0.5; min
                    // and max put them in order and the link stores 127 and 191.
                    const float t0 = (intervals[k * 2] - a) / (b - a);
                    const float t1 = (intervals[k * 2 + 1] - a) / (b - a);
                    bmin = LinkFraction(std::min(t0, t1));
                    bmax = LinkFraction(std::max(t0, t1));
                }
                PushLink(base | uint32_t(p), refs[k], uint8_t(e), uint8_t(edgeSide), bmin, bmax);
            }
        }
    }
}

// ---- tiles ----

NavMeshStatus NavMesh::AddTile(uint8_t* data, int32_t dataSize, int32_t flags, int32_t surfaceId, PolygonRef* outRef)
{
    // Checked before anything changes, so after this failure, or when no slot is left, the caller
    // still owns data. On success the block is used in place, not copied: it must outlive the
    // tile, and with kTileFreeData the mesh frees it.
    const NavMeshStatus check = CheckNavMeshTileData(data, dataSize);
    if (NavMeshStatusFailed(check))
        return check;
    // Alloc may move the whole pool, so jobs reading tiles have to finish first, and references to
    // tiles are taken only after it.
    SyncFences();
    const int32_t slot = m_Tiles.Alloc();
    if (slot < 0 || uint32_t(slot) > PolygonRefs::kMaxTileIndex)
    {
        if (slot >= 0)
            m_Tiles.Release(slot);
        TEVRA_LOG_ERROR("Navigation mesh: no tile slot left for tile data");
        return kNavMeshFailure | kNavMeshOutOfMemory;
    }
    const NavMeshTileHeader* header = reinterpret_cast<const NavMeshTileHeader*>(data);
    NavMeshTileLayout layout;
    ComputeNavMeshTileLayout(*header, layout);

    SurfaceRecord& surface = GetOrCreateSurface(surfaceId);
    surface.SetTile(header->x, header->y, slot);
    {
        const Vector3f bmin(header->bmin[0], header->bmin[1], header->bmin[2]);
        const Vector3f bmax(header->bmax[0], header->bmax[1], header->bmax[2]);
        Vector3f centre, extents;
        TransformBox((bmin + bmax) * 0.5f, (bmax - bmin) * 0.5f, surface.position, surface.rotation, centre, extents);
        // The surface's world box only grows here, and RemoveTile does not shrink it.
        for (int axis = 0; axis < 3; ++axis)
        {
            surface.worldMin[axis] = std::min(surface.worldMin[axis], centre[axis] - extents[axis]);
            surface.worldMax[axis] = std::max(surface.worldMax[axis], centre[axis] + extents[axis]);
        }
    }

    NavMeshTile& tile = m_Tiles[slot];
    tile.surfaceId = uint32_t(surfaceId);
    tile.header = header;
    tile.firstLink = nullptr;
    tile.verts = reinterpret_cast<const Vector3f*>(data + layout.verts);
    tile.polys = reinterpret_cast<NavMeshPolygon*>(data + layout.polys);
    tile.detailMeshes = reinterpret_cast<const DetailMesh*>(data + layout.detailMeshes);
    tile.detailVerts = reinterpret_cast<const Vector3f*>(data + layout.detailVerts);
    tile.detailTris = reinterpret_cast<const uint16_t*>(data + layout.detailTris);
    tile.bvTree = header->bvNodeCount > 0 ? reinterpret_cast<const NavMeshBVNode*>(data + layout.bvTree) : nullptr;
    tile.data = data;
    tile.dataSize = dataSize;
    tile.flags = flags;
    // A transform within the tolerance is stored as exact identity, with transformed 0 to tell
    // that the tile is not moved or turned.
    if (IsIdentityTransform(surface.position, surface.rotation))
    {
        tile.rotation = Quaternionf{0, 0, 0, 1};
        tile.position = Vector3f(0, 0, 0);
        tile.transformed = 0;
    }
    else
    {
        tile.rotation = surface.rotation;
        tile.position = surface.position;
        tile.transformed = 1;
    }

    // Runs once the header and polygon pointers are set, because PushLink resolves each owner
    // through them. It also makes the head array that the border links below need.
    LinkInternalEdges(tile);

    // The side, then the step in x and y to the tile beyond it. Diagonal neighbours are not
    // linked.
    static const int kSideOffsets[4][3] = {{0, 1, 0}, {2, 0, 1}, {4, -1, 0}, {6, 0, -1}};
    for (const auto& offset : kSideOffsets)
    {
        const int side = offset[0];
        const int32_t neighbourSlot = surface.FindTile(header->x + offset[1], header->y + offset[2]);
        if (neighbourSlot < 0 || neighbourSlot == slot)
            continue;
        NavMeshTile& neighbour = m_Tiles[neighbourSlot];
        if (neighbour.header == nullptr)
            continue;
        LinkBorderEdges(tile, neighbour, side, surface.settings.cellSize);
        // The link back starts from the neighbour's opposite side: adding 4 and masking with 6
        // turns 2 into 6 and 6 into 2.
        LinkBorderEdges(neighbour, tile, (side + 4) & 6, surface.settings.cellSize);
    }

    ConnectOffMeshLinksToTile(tile, surface);

    if (outRef != nullptr)
        *outRef = GetTileBase(tile);
    return kNavMeshSuccess;
}

void NavMesh::UnlinkTile(NavMeshTile& tile, uint32_t slot)
{
    if (tile.firstLink == nullptr)
        return;
    const PolygonRef base = GetTileBase(tile);
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const PolygonRef polyRef = base | uint32_t(p);
        int32_t index = tile.firstLink[p];
        tile.firstLink[p] = -1;
        while (index != -1)
        {
            const PolygonRef target = m_Links[index].ref;
            const int32_t next = m_Links[index].next;
            m_Links.Release(index);
            index = next;
            // Links within this tile need no search, since the loop frees both polygons' lists.
            // Other targets still hold a link back, which must go before the slot is reused; for
            // an off-mesh target RemoveLink also calls ClearOffMeshEnd.
            if (PolygonRefs::IsOffMeshLink(target) || PolygonRefs::TileIndex(target) != slot)
                RemoveLink(target, polyRef);
        }
    }
}

NavMeshStatus NavMesh::RemoveTile(PolygonRef ref, int32_t surfaceId, uint8_t** outData, int32_t* outDataSize)
{
    if (ref == 0 || PolygonRefs::IsOffMeshLink(ref))
        return kNavMeshFailure | kNavMeshInvalidParam;
    const uint32_t slot = PolygonRefs::TileIndex(ref);
    if (slot >= uint32_t(m_Tiles.Capacity()))
        return kNavMeshFailure | kNavMeshInvalidParam;
    NavMeshTile& tile = m_Tiles[int32_t(slot)];
    if (tile.salt != PolygonRefs::Salt(ref) || tile.header == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    SyncFences();

    SurfaceRecord& surface = GetOrCreateSurface(surfaceId);
    // Only this tile's own entry: a later tile at the same coordinates keeps its place.
    if (surface.FindTile(tile.header->x, tile.header->y) == int32_t(slot))
        surface.EraseTile(tile.header->x, tile.header->y);

    // Unlinking reads the polygon count from the header, which lies inside the tile's data, so it
    // has to come before that block is freed.
    UnlinkTile(tile, slot);
    RemoveOffMeshLinksOfTile(slot);

    if ((tile.flags & kTileFreeData) != 0)
    {
        TEVRA_FREE(kMemAI, tile.data);
        if (outData != nullptr)
            *outData = nullptr;
        if (outDataSize != nullptr)
            *outDataSize = 0;
    }
    else
    {
        // Without kTileFreeData the block was never the mesh's to free, so it is handed back.
        if (outData != nullptr)
            *outData = tile.data;
        if (outDataSize != nullptr)
            *outDataSize = tile.dataSize;
    }
    if (tile.firstLink != nullptr)
        TEVRA_FREE(kMemAI, tile.firstLink);
    // The new salt makes references to the removed tile fail. It is kept to 16 bits and skips 0:
    // 65535 is followed by 1.
    const uint32_t salt = (tile.salt + 1) & 0xFFFF;
    const int32_t next = tile.next;
    // Zeroing clears the header, which marks the slot as unused for the rest of the class. The
    // salt is put back afterwards because the slot's next tile builds its references from it.
    std::memset(static_cast<void*>(&tile), 0, sizeof(tile));
    tile.next = next;
    tile.salt = salt == 0 ? 1 : salt;
    m_Tiles.Release(int32_t(slot));
    return kNavMeshSuccess;
}
