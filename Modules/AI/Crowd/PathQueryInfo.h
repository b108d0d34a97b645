#pragma once
// The search tree of a finished path query, kept for inspection when the crowd is asked to
// record it: every node the search visited, with its position and the index of its parent.
#include <cstdint>
#include <memory>
#include <vector>
#include "Modules/AI/NavMesh/NavMeshTypes.h"

class NavMeshQuery;

struct PathQueryInfo
{
    uint64_t agent = 0; // the crowd handle of the agent the query was for
    PolygonRef startRef = 0;
    PolygonRef endRef = 0;
    Vector3f startPosition{0, 0, 0};
    Vector3f endPosition{0, 0, 0};
    std::vector<int> parents; // index into positions, -1 for a root
    std::vector<Vector3f> positions;
    int nodeCount = 0;

    typedef std::unique_ptr<PathQueryInfo> Holder;

    // A new record in the holder (keeping its agent) with the visited nodes of the query's last
    // search.
    static void Set(Holder& holder, PolygonRef startRef, PolygonRef endRef, const Vector3f& startPosition,
                    const Vector3f& endPosition, const NavMeshQuery& query);
    static void Copy(Holder& destination, const Holder& source);
};
