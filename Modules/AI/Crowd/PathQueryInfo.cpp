/*
 * Turns the nodes touched by a query's last search into a compact tree of positions and parent
 * indices. Set walks the node pool twice, and the slot table filled by the first pass lets the
 * second translate pool indices into record indices. Copy gives another holder its own duplicate.
 */
#include "Modules/AI/Crowd/PathQueryInfo.h"
#include "Modules/AI/NavMesh/NavMeshNodePool.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

void PathQueryInfo::Set(Holder& holder, PolygonRef startRef, PolygonRef endRef, const Vector3f& startPosition,
                        const Vector3f& endPosition, const NavMeshQuery& query)
{
    // Read before the reset below destroys the old record; an empty holder gives 0.
    const uint64_t agent = holder ? holder->agent : 0;
    holder.reset(new PathQueryInfo());
    PathQueryInfo& info = *holder;
    info.agent = agent;
    info.startRef = startRef;
    info.endRef = endRef;
    info.startPosition = startPosition;
    info.endPosition = endPosition;
    const NavMeshNodePool* pool = query.GetMainPool();
    if (pool == nullptr)
        return;
    // Visited nodes in pool order; a node's slot in the record by its pool index.
    const uint32_t count = uint32_t(pool->GetNodeCount());
    std::vector<int> slotOf(size_t(count) + 1, -1);
    for (uint32_t i = 1; i <= count; ++i)
    {
        const NavMeshNode* node = pool->NodeAt(i);
        if (node == nullptr || (node->state & (NavMeshNode::kOpen | NavMeshNode::kClosed)) == 0)
            continue;
        slotOf[i] = int(info.positions.size());
        info.positions.push_back(node->pos);
    }
    info.parents.reserve(info.positions.size());
    // A second pass, because a parent can sit later in the pool than its child.
    for (uint32_t i = 1; i <= count; ++i)
    {
        if (slotOf[i] < 0)
            continue;
        // Pool indices start at 1, so 0 means no parent. With nodes 1, 2 and 4 visited, node 4
        // under node 2 stores 1; an unvisited parent gives -1.
        const uint32_t parent = pool->NodeAt(i)->ParentIndexPlusOne();
        info.parents.push_back(parent != 0 && parent <= count ? slotOf[parent] : -1);
    }
    info.nodeCount = int(info.positions.size());
}

void PathQueryInfo::Copy(Holder& destination, const Holder& source)
{
    destination.reset();
    if (source)
        destination.reset(new PathQueryInfo(*source));
}
