// The father and child links of transforms read from files, made to agree before anything is
// built from them. Destroying a transform relies on them agreeing: it leaves its father's list and
// clears its children's father links, so an entry held by any other list would be left pointing
// at freed memory, and a loop of father links would never reach a root.
#include <algorithm>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Put in a child's father link while its entry is being kept, so that a later entry of the same
// child is seen as a duplicate. Never dereferenced.
char s_KeptMarkerStorage;
Transform* const kKeptMarker = reinterpret_cast<Transform*>(&s_KeptMarkerStorage);

enum WalkState : uint8_t
{
    kNotWalked,
    kOnWalk,
    kWalked
};

struct Member
{
    Transform* transform;
    uint32_t index;
};

// The position of the transform among the sorted members, or -1 when it is not one of them.
int32_t FindMember(const dynamic_array<Member>& members, const Transform* transform)
{
    auto found = std::lower_bound(members.begin(), members.end(), transform,
                                  [](const Member& member, const Transform* key) { return member.transform < key; });
    return found != members.end() && found->transform == transform ? static_cast<int32_t>(found - members.begin()) : -1;
}
} // namespace

void Transform::RepairLinksReadFromFile(Transform* const* transforms, size_t count)
{
    if (transforms == nullptr || count == 0)
        return;
    dynamic_array<Member> members(kMemTempAlloc);
    members.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (transforms[i] != nullptr)
            members.push_back(Member{transforms[i], static_cast<uint32_t>(i)});
    }
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.transform < b.transform; });
    members.erase(std::unique(members.begin(), members.end(),
                              [](const Member& a, const Member& b) { return a.transform == b.transform; }),
                  members.end());

    // 1. Each list keeps the first entry of every child that names the lister as its father; the
    //    child's own father link decides where it belongs.
    dynamic_array<Transform*> listed(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i];
        if (transform == nullptr)
            continue;
        TransformComList& children = transform->m_Children;
        size_t kept = 0;
        bool loggedDuplicate = false;
        for (size_t entry = 0; entry < children.size(); ++entry)
        {
            Transform* child = children[entry];
            if (child == nullptr)
            {
                TEVRA_LOG_ERROR_OBJECT(transform->GetInstanceID(),
                                       "Transform '%s' lists a child that could not be loaded; removed it",
                                       transform->GetName());
                continue;
            }
            if (child->m_Father == kKeptMarker)
            {
                if (!loggedDuplicate)
                {
                    TEVRA_LOG_ERROR_OBJECT(child->GetInstanceID(),
                                           "Transform '%s' lists child '%s' more than once; removed the extra entries",
                                           transform->GetName(), child->GetName());
                    loggedDuplicate = true;
                }
                continue;
            }
            if (child->m_Father != transform)
            {
                TEVRA_LOG_ERROR_OBJECT(child->GetInstanceID(),
                                       "Transform '%s' lists child '%s', which does not name it as its parent; "
                                       "removed it",
                                       transform->GetName(), child->GetName());
                continue;
            }
            child->m_Father = kKeptMarker;
            children[kept++] = child;
        }
        children.resize_uninitialized(kept);
        for (Transform* child : children)
        {
            child->m_Father = transform;
            listed.push_back(child);
        }
    }
    std::sort(listed.begin(), listed.end());

    // 2. A transform its father does not list is appended to the father's children.
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i];
        if (transform == nullptr || transform->m_Father == nullptr)
            continue;
        Transform* father = transform->m_Father;
        const bool isListed = FindMember(members, father) >= 0
                                  ? std::binary_search(listed.begin(), listed.end(), transform)
                                  : father->FindChildIndex(transform) >= 0;
        if (isListed)
            continue;
        TEVRA_LOG_ERROR_OBJECT(transform->GetInstanceID(),
                               "Transform '%s' was missing from its parent's children; added it", transform->GetName());
        father->m_Children.push_back(transform);
        if (FindMember(members, father) >= 0)
            listed.insert(std::upper_bound(listed.begin(), listed.end(), transform), transform);
    }

    // 3. Father links that loop are cut where the walk up from the earliest transform of the load
    //    closes the loop. Transforms that were not read here end a walk: their links were sound.
    dynamic_array<uint8_t> states(kMemTempAlloc);
    states.resize_initialized(members.size(), kNotWalked);
    dynamic_array<int32_t> walk(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t start = transforms[i] != nullptr ? FindMember(members, transforms[i]) : -1;
        if (start < 0 || states[start] != kNotWalked)
            continue;
        walk.clear();
        int32_t current = start;
        for (;;)
        {
            states[current] = kOnWalk;
            walk.push_back(current);
            Transform* transform = members[current].transform;
            Transform* father = transform->m_Father;
            const int32_t next = father != nullptr ? FindMember(members, father) : -1;
            if (next < 0 || states[next] == kWalked)
                break;
            if (states[next] == kOnWalk)
            {
                TEVRA_LOG_ERROR_OBJECT(transform->GetInstanceID(),
                                       "Transform '%s' is its own ancestor; it is detached from its parent",
                                       transform->GetName());
                TransformComList& siblings = father->m_Children;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), transform), siblings.end());
                transform->m_Father = nullptr;
                break;
            }
            current = next;
        }
        for (int32_t walked : walk)
            states[walked] = kWalked;
    }
}
