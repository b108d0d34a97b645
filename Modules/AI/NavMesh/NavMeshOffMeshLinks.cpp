// Off-mesh links of the navigation mesh: records in their own pool, each end attached to the
// polygons under it, reattached when tiles arrive and detached when they leave.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Runtime/Logging/LogAssert.h"

// Salts start at 1, and RemoveOffMeshLink also skips 0 when they wrap. The inverted box is empty:
// it overlaps nothing, and the first point put into it sets both corners.
void FreeListTraits<OffMeshLink>::Init(OffMeshLink& link)
{
    link.salt = 1;
    link.firstLink = -1;
    link.bmin = Vector3f::infinityVec;
    link.bmax = -Vector3f::infinityVec;
}

namespace
{
constexpr int kMaxSegmentResults = 32;

// Replaces a direction that is too short by +z, so that axes can still be built from it; other
// input comes back unchanged, not normalised.
Vector3f SafeDirection(const Vector3f& d)
{
    return Magnitude(d) < 1e-5f ? Vector3f(0, 0, 1) : d;
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    // Lengths up to 1e-5 give a zero vector, so a degenerate axis adds no width instead of being
    // divided by almost nothing.
    const float length = Magnitude(v);
    return length <= 1e-5f ? Vector3f(0, 0, 0) : v / length;
}

void Encapsulate(Vector3f& bmin, Vector3f& bmax, const Vector3f& p)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        bmin[axis] = std::min(bmin[axis], p[axis]);
        bmax[axis] = std::max(bmax[axis], p[axis]);
    }
}

float ProjectOnSegment2D(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    float t;
    SqrDistancePointSegment2D(p, a, b, t);
    return t;
}
} // namespace

// The range test has to come before the record is read. Removal changes a link's salt, so
// references kept from before it fail here even when the slot is in use again.
bool NavMesh::IsLiveOffMeshRef(PolygonRef ref) const
{
    if (!PolygonRefs::IsOffMeshLink(ref))
        return false;
    const uint32_t index = PolygonRefs::Index(ref);
    return index < uint32_t(m_OffMeshLinks.Capacity()) && m_OffMeshLinks[int32_t(index)].salt == PolygonRefs::Salt(ref);
}

void NavMesh::BumpChangeStamp()
{
    ++m_ChangeStamp;
    // Skips 0 when the counter wraps, so 0 is never the result of a change.
    if (m_ChangeStamp == 0)
        m_ChangeStamp = 1;
}

// Forgets the attached polygon but leaves the links in place. For a link without width, the zero
// ref is what lets ConnectOffMeshLink search for that end again.
void NavMesh::ClearOffMeshEnd(PolygonRef linkRef, int end)
{
    if (!IsLiveOffMeshRef(linkRef) || end < 0 || end > 1)
        return;
    m_OffMeshLinks[int32_t(PolygonRefs::Index(linkRef))].ends[end].ref = 0;
}

OffMeshLink* NavMesh::GetOffMeshLink(PolygonRef ref)
{
    SyncFences();
    if (!IsLiveOffMeshRef(ref))
        return nullptr;
    return &m_OffMeshLinks[int32_t(PolygonRefs::Index(ref))];
}

const OffMeshLink* NavMesh::GetOffMeshLinkConst(PolygonRef ref) const
{
    if (!IsLiveOffMeshRef(ref))
        return nullptr;
    return &m_OffMeshLinks[int32_t(PolygonRefs::Index(ref))];
}

const OffMeshLink* NavMesh::GetFirstOffMeshLink() const
{
    return m_FirstOffMeshLink == -1 ? nullptr : &m_OffMeshLinks[m_FirstOffMeshLink];
}

const OffMeshLink* NavMesh::GetNextOffMeshLink(const OffMeshLink& link) const
{
    return link.next == -1 ? nullptr : &m_OffMeshLinks[link.next];
}

// Checks area and end points before taking a slot, so a refusal there leaves the mesh unchanged.
// Then it fills the record, puts it at the head of the list and attaches it. Returns 0 on failure.
PolygonRef NavMesh::AddOffMeshLink(const OffMeshLinkParams& params, float searchRadius, float searchHeight)
{
    FAIL_IF_V(params.area >= kNavMeshAreaCount, 0, "Off-mesh link area %u is out of range (0 to %d)", params.area,
              kNavMeshAreaCount - 1);
    FAIL_IF_V(!IsFinite(params.start) || !IsFinite(params.end), 0, "Off-mesh link ends must be finite");
    SyncFences();
    const int32_t index = m_OffMeshLinks.Alloc();
    if (index < 0 || index >= kMaxOffMeshLinks)
    {
        if (index >= 0)
            m_OffMeshLinks.Release(index);
        TEVRA_LOG_ERROR("Failed to allocate OffMeshLink. Exceeding maximum count of %d.", kMaxOffMeshLinks);
        return 0;
    }
    OffMeshLink& link = m_OffMeshLinks[index];
    // The salt must outlive the memset, because it tells this use of the slot from earlier ones.
    // The memset also zeroes the ref of both ends, which ConnectOffMeshLink reads as not attached.
    const uint32_t salt = link.salt;
    std::memset(static_cast<void*>(&link), 0, sizeof(link));
    link.salt = salt;
    link.next = m_FirstOffMeshLink;
    m_FirstOffMeshLink = index;

    link.ends[0].pos = params.start;
    link.ends[1].pos = params.end;
    const Vector3f delta = params.end - params.start;
    const Vector3f direction = SafeDirection(Magnitude(delta) <= 1e-5f ? Vector3f(0, 0, 0) : Normalize(delta));
    // Builds axes square to up, which takes the slope out of the direction. They need not have
    // unit length: with up (0, 1, 0) and direction (0, 0.6, 0.8), axisX is (0.8, 0, 0) and axisZ
    // is (0, 0, 0.8). Code that applies the width therefore normalises axisX first. It is zero
    // when the link runs along up.
    link.axisY = params.up;
    link.axisX = Cross(params.up, direction);
    link.axisZ = Cross(link.axisX, params.up);
    link.width = params.width;
    link.costModifier = params.costModifier;
    link.linkDirection = params.linkDirection;
    link.flags = params.flags;
    link.area = params.area;
    link.reserved = params.reserved;
    link.userID = params.userID;
    link.agentTypeID = params.agentTypeID;

    link.bmin = Vector3f::infinityVec;
    link.bmax = -Vector3f::infinityVec;
    // The box spans the full width at both ends, because ConnectOffMeshLinksToTile picks the links
    // for a tile by it.
    if (params.width > 0.0f)
    {
        const Vector3f halfWidth = NormalizeOrZero(link.axisX) * (params.width * 0.5f);
        Encapsulate(link.bmin, link.bmax, params.start + halfWidth);
        Encapsulate(link.bmin, link.bmax, params.start - halfWidth);
        Encapsulate(link.bmin, link.bmax, params.end + halfWidth);
        Encapsulate(link.bmin, link.bmax, params.end - halfWidth);
    }
    else
    {
        Encapsulate(link.bmin, link.bmax, params.start);
        Encapsulate(link.bmin, link.bmax, params.end);
    }
    // The memset left 0 here, which is a valid link index. It must be -1 before
    // ConnectOffMeshLink, which walks this chain for a wide link.
    link.firstLink = -1;
    ConnectOffMeshLink(index, searchRadius, searchHeight);
    BumpChangeStamp();
    return PolygonRefs::MakeOffMeshLink(uint32_t(index), salt);
}

// Attaches both ends to polygons in one of two ways. A wide link is taken apart and rebuilt over
// the polygons found under its end segments; a link without width keeps the ends it has and
// searches only for missing ones. Calling it again for another tile therefore does not double the
// links.
void NavMesh::ConnectOffMeshLink(int32_t index, float searchRadius, float searchHeight)
{
    SyncFences();
    const PolygonRef linkRef = PolygonRefs::MakeOffMeshLink(uint32_t(index), m_OffMeshLinks[index].salt);
    const bool bidirectional = (m_OffMeshLinks[index].linkDirection & 1) != 0;
    if (m_OffMeshLinks[index].width > 0.0f)
    {
        UnconnectOffMeshLink(index);
        for (int end = 0; end < 2; ++end)
        {
            OffMeshLink& link = m_OffMeshLinks[index];
            Vector3f right = NormalizeOrZero(link.axisX);
            // End 1 runs the other way, so its mapPosition[0] faces mapPosition[1] of end 0.
            // GetOffMeshLinkTraversalPoints relies on this when it uses 1 - t.
            if (end == 1)
                right = -right;
            OffMeshLinkEnd& linkEnd = link.ends[end];
            linkEnd.mapPosition[0] = linkEnd.pos - right * (link.width * 0.5f);
            linkEnd.mapPosition[1] = linkEnd.pos + right * (link.width * 0.5f);
            PolygonRef refs[kMaxSegmentResults];
            float intervals[kMaxSegmentResults * 2];
            int count = 0;
            FindPolygonsOverlappingSegment(link.agentTypeID, linkEnd.mapPosition[0], linkEnd.mapPosition[1], searchHeight,
                                           refs, intervals, &count, kMaxSegmentResults);
            for (int k = 0; k < count; ++k)
            {
                if (refs[k] == 0 || NavMeshStatusFailed(GetTileAndPolyByRefForEdit(refs[k], nullptr, nullptr)))
                    continue;
                m_OffMeshLinks[index].ends[end].ref = refs[k];
                // Stretches are stored in steps of 1/255, and one that shrinks to nothing is
                // dropped: 0.5 to 0.501 gives 127 and 127.
                const uint8_t bmin = uint8_t(intervals[k * 2] * 255.0f);
                const uint8_t bmax = uint8_t(intervals[k * 2 + 1] * 255.0f);
                if (bmin >= bmax)
                    continue;
                PushLink(linkRef, refs[k], uint8_t(end), kNavMeshInternalLinkSide, bmin, bmax);
                // The link leads on to the polygons at both ends, but polygons at end 1 lead into
                // it only when it is bidirectional. A one-way link can thus be entered only at end
                // 0.
                if (end == 0 || bidirectional)
                    PushLink(refs[k], linkRef, uint8_t(end), kNavMeshInternalLinkSide, bmin, bmax);
            }
        }
        return;
    }
    for (int end = 0; end < 2; ++end)
    {
        if (m_OffMeshLinks[index].ends[end].ref != 0)
            continue;
        const OffMeshLink& link = m_OffMeshLinks[index];
        const Vector3f pos = link.ends[end].pos;
        Vector3f nearest;
        const PolygonRef ref = FindNearestPoly(link.agentTypeID, pos, Vector3f(searchRadius, searchHeight, searchRadius),
                                               &nearest);
        if (ref == 0)
            continue;
        // The x/z limit is a circle: with radius 1, an offset of (0.9, 0.9) has squared distance
        // 1.62 and is refused, although each axis is within 1.
        if (SqrDistance2D(pos, nearest) > searchRadius * searchRadius || std::fabs(nearest.y - pos.y) > searchHeight)
            continue;
        if (NavMeshStatusFailed(GetTileAndPolyByRefForEdit(ref, nullptr, nullptr)))
            continue;
        OffMeshLinkEnd& linkEnd = m_OffMeshLinks[index].ends[end];
        linkEnd.mapPosition[0] = nearest;
        linkEnd.mapPosition[1] = nearest;
        linkEnd.ref = ref;
        PushLink(linkRef, ref, uint8_t(end), kNavMeshInternalLinkSide, 0, 0);
        if (end == 0 || bidirectional)
            PushLink(ref, linkRef, uint8_t(end), kNavMeshInternalLinkSide, 0, 0);
    }
}

// Releases the record's own chain and, for each entry, asks the polygon at the other side to drop
// its link back. Both ends count as unattached afterwards.
void NavMesh::UnconnectOffMeshLink(int32_t index)
{
    SyncFences();
    OffMeshLink& link = m_OffMeshLinks[index];
    const PolygonRef linkRef = PolygonRefs::MakeOffMeshLink(uint32_t(index), link.salt);
    int32_t current = link.firstLink;
    link.firstLink = -1;
    while (current != -1)
    {
        // Both values are read before the release, after which the slot may be reused.
        const PolygonRef target = m_Links[current].ref;
        const int32_t next = m_Links[current].next;
        m_Links.Release(current);
        current = next;
        RemoveLink(target, linkRef);
    }
    m_OffMeshLinks[index].ends[0].ref = 0;
    m_OffMeshLinks[index].ends[1].ref = 0;
}

void NavMesh::ConnectOffMeshLinksToTile(const NavMeshTile& tile, const SurfaceRecord& surface)
{
    Vector3f bmin(tile.header->bmin[0], tile.header->bmin[1], tile.header->bmin[2]);
    Vector3f bmax(tile.header->bmax[0], tile.header->bmax[1], tile.header->bmax[2]);
    // The header's box is in tile space, while link boxes are in world space. Boxing the rotated
    // tile can enlarge it, so a link may pass the test and still find no polygon.
    if (tile.transformed)
    {
        Vector3f centre, extents;
        TransformBox((bmin + bmax) * 0.5f, (bmax - bmin) * 0.5f, tile.position, tile.rotation, centre, extents);
        bmin = centre - extents;
        bmax = centre + extents;
    }
    for (int32_t index = m_FirstOffMeshLink; index != -1; index = m_OffMeshLinks[index].next)
    {
        const OffMeshLink& link = m_OffMeshLinks[index];
        if (link.agentTypeID != tile.header->agentTypeId)
            continue;
        bool overlap = true;
        for (int axis = 0; axis < 3; ++axis)
            if (link.bmin[axis] > bmax[axis] || link.bmax[axis] < bmin[axis])
                overlap = false;
        if (overlap)
            ConnectOffMeshLink(index, surface.settings.agentRadius, surface.settings.agentClimb);
    }
}

// Drops the links that off-mesh records hold to polygons of the tile in this slot. Links held by
// the polygons themselves are not touched here.
void NavMesh::RemoveOffMeshLinksOfTile(uint32_t slot)
{
    for (int32_t index = m_FirstOffMeshLink; index != -1; index = m_OffMeshLinks[index].next)
    {
        int32_t prev = -1;
        int32_t current = m_OffMeshLinks[index].firstLink;
        while (current != -1)
        {
            PolygonLink& link = m_Links[current];
            const int32_t next = link.next;
            if (!PolygonRefs::IsOffMeshLink(link.ref) && PolygonRefs::TileIndex(link.ref) == slot)
            {
                if (prev == -1)
                    m_OffMeshLinks[index].firstLink = next;
                else
                    m_Links[prev].next = next;
                // On these links edge holds the end number. Clearing ref lets a link without width
                // attach this end again when a tile arrives.
                if (link.edge < 2)
                    m_OffMeshLinks[index].ends[link.edge].ref = 0;
                m_Links.Release(current);
            }
            else
                prev = current;
            current = next;
        }
    }
}

NavMeshStatus NavMesh::RemoveOffMeshLink(PolygonRef ref)
{
    if (!IsLiveOffMeshRef(ref))
        return kNavMeshFailure | kNavMeshInvalidParam;
    SyncFences();
    const int32_t index = int32_t(PolygonRefs::Index(ref));
    // Has to run before the salt changes: the links back from the polygons carry a reference built
    // with the old one.
    UnconnectOffMeshLink(index);
    int32_t prev = -1;
    for (int32_t current = m_FirstOffMeshLink; current != -1; prev = current, current = m_OffMeshLinks[current].next)
    {
        if (current != index)
            continue;
        if (prev == -1)
            m_FirstOffMeshLink = m_OffMeshLinks[current].next;
        else
            m_OffMeshLinks[prev].next = m_OffMeshLinks[current].next;
        break;
    }
    OffMeshLink& link = m_OffMeshLinks[index];
    // The salt stays within 16 bits and goes from 0xFFFF to 1, leaving out 0. Changing it
    // invalidates references that callers still hold.
    const uint32_t salt = (link.salt + 1) & 0xFFFF;
    link.salt = salt == 0 ? 1 : salt;
    m_OffMeshLinks.Release(index);
    BumpChangeStamp();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshLinkCostModifier(PolygonRef ref, float cost)
{
    OffMeshLink* link = GetOffMeshLink(ref);
    if (link == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Negative values and NaN both fail the comparison and are stored as -1.
    link->costModifier = cost >= 0.0f ? cost : -1.0f;
    BumpChangeStamp();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshLinkFlags(PolygonRef ref, uint32_t flags)
{
    OffMeshLink* link = GetOffMeshLink(ref);
    if (link == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Replaces the whole set, so bits that should survive must be passed in again.
    link->flags = flags;
    BumpChangeStamp();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::GetOffMeshLinkUserId(PolygonRef ref, uint32_t* outUserId) const
{
    const OffMeshLink* link = GetOffMeshLinkConst(ref);
    if (link == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (outUserId != nullptr)
        *outUserId = link->userID;
    return kNavMeshSuccess;
}

// Orients the link by the polygon it is entered from: if the link to prevRef has edge 1, the start
// is ends[1].pos and the end is ends[0].pos. These are the positions given to AddOffMeshLink, not
// the attached ones in mapPosition.
NavMeshStatus NavMesh::GetOffMeshLinkEndPoints(PolygonRef prevRef, PolygonRef linkRef, Vector3f* outStart,
                                               Vector3f* outEnd) const
{
    const OffMeshLink* link = GetOffMeshLinkConst(linkRef);
    if (link == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    for (const PolygonLink* l = GetLink(link->firstLink); l != nullptr; l = GetLink(l->next))
    {
        if (l->ref != prevRef)
            continue;
        const int entry = l->edge == 0 ? 0 : 1;
        if (outStart != nullptr)
            *outStart = link->ends[entry].pos;
        if (outEnd != nullptr)
            *outEnd = link->ends[1 - entry].pos;
        return kNavMeshSuccess;
    }
    // The link is live but not attached to prevRef; the absence of kNavMeshInvalidParam tells this
    // from a stale reference.
    return kNavMeshFailure;
}

NavMeshStatus NavMesh::GetOffMeshLinkTraversalPoints(PolygonRef prevRef, PolygonRef linkRef, PolygonRef nextRef,
                                                     const Vector3f& agentPos, Vector3f* outStart, Vector3f* outEnd) const
{
    const OffMeshLink* link = GetOffMeshLinkConst(linkRef);
    if (link == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Without width there is one point per end, so neither agentPos nor nextRef plays a part.
    if (link->width <= 0.0f)
        return GetOffMeshLinkEndPoints(prevRef, linkRef, outStart, outEnd);
    const PolygonLink* entry = nullptr;
    const PolygonLink* exit = nullptr;
    for (const PolygonLink* l = GetLink(link->firstLink); l != nullptr; l = GetLink(l->next))
    {
        if (entry == nullptr && l->ref == prevRef)
            entry = l;
        if (exit == nullptr && l->ref == nextRef)
            exit = l;
    }
    if (entry == nullptr || exit == nullptr)
        return kNavMeshFailure;
    const int entryEnd = entry->edge == 0 ? 0 : 1;
    const Vector3f& a0 = link->ends[entryEnd].mapPosition[0];
    const Vector3f& b0 = link->ends[entryEnd].mapPosition[1];
    const Vector3f& a1 = link->ends[1 - entryEnd].mapPosition[0];
    const Vector3f& b1 = link->ends[1 - entryEnd].mapPosition[1];
    // t places the agent along the entry segment, s keeps it on the stretch shared with prevRef,
    // and u mirrors t for the opposite end. With t = 0.7 and entry bytes 51 to 102 (0.2 to 0.4), s
    // becomes 0.4, while u starts from 1 - 0.7 = 0.3 and is then limited to the exit polygon's
    // stretch.
    const float t = ProjectOnSegment2D(agentPos, a0, b0);
    const float s = std::clamp(t, entry->bmin / 255.0f, std::min(entry->bmax / 255.0f, 1.0f));
    const float u = std::clamp(1.0f - t, exit->bmin / 255.0f, std::min(exit->bmax / 255.0f, 1.0f));
    if (outStart != nullptr)
        *outStart = a0 + (b0 - a0) * s;
    if (outEnd != nullptr)
        *outEnd = a1 + (b1 - a1) * u;
    return kNavMeshSuccess;
}
