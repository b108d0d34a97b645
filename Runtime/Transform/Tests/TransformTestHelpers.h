/*
 * Compares the slot arrays of a hierarchy block with the tree formed by the child links, and
 * records change dispatches as text. The comparison first lists the tree in pre-order, then
 * follows the used chain in step with that list and finally walks the free chain. Both walks mark
 * slots in one shared table, so a slot found twice is reported. The recorder works separately: it
 * registers its callbacks on construction and removes them on destruction, and the callbacks find
 * it through a static pointer, so only one recorder can be active at a time.
 */
#pragma once
// Shared checks of the transform tests: that a tree's hierarchy block matches its m_Children
// links, and a recorder of hierarchy-change dispatches.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace TransformTestHelpers
{
// Appends to the list without clearing it. Null children are not skipped but dereferenced, so the
// links must be repaired before this is called.
inline void CollectPreOrder(Transform* transform, std::vector<Transform*>& out)
{
    out.push_back(transform);
    for (int i = 0; i < transform->GetChildCount(); ++i)
        CollectPreOrder(transform->GetChildrenInternal()[static_cast<size_t>(i)], out);
}

// The used chain from slot 0 is the pre-order of the tree, every slot names its transform's
// father slot and subtree size, and the free chain holds exactly the other slots.
inline void ExpectHierarchyMatchesTree(Transform& root)
{
    // A failed ASSERT leaves only this function; the calling test carries on.
    const TransformAccess access = root.GetTransformAccess();
    ASSERT_NE(access.hierarchy, nullptr);
    const TransformHierarchy& h = *access.hierarchy;
    ASSERT_EQ(access.index, 0u) << "a root sits at slot 0";
    std::vector<Transform*> expected;
    CollectPreOrder(&root, expected);
    // The size of a subtree includes its own root. A root with children A and B, where A has one
    // child, has the counts 4, 2, 1, 1 in pre-order.
    ASSERT_EQ(h.deepCount[0], static_cast<int32_t>(expected.size()));
    ASSERT_LE(expected.size(), h.capacity);

    std::vector<bool> seen(h.capacity, false);
    int32_t slot = 0;
    int32_t previous = -1;
    for (Transform* transform : expected)
    {
        ASSERT_NE(slot, -1) << "chain ends early";
        ASSERT_FALSE(seen[static_cast<size_t>(slot)]);
        seen[static_cast<size_t>(slot)] = true;
        EXPECT_EQ(h.transforms[slot], transform) << transform->GetName();
        EXPECT_EQ(transform->GetTransformHierarchy(), &h) << transform->GetName();
        EXPECT_EQ(transform->GetTransformIndex(), static_cast<uint32_t>(slot)) << transform->GetName();
        EXPECT_EQ(h.previousIndices[slot], previous) << transform->GetName();
        const Transform* father = transform->GetParent();
        EXPECT_EQ(h.parentIndices[slot], father != nullptr ? static_cast<int32_t>(father->GetTransformIndex()) : -1)
            << transform->GetName();
        EXPECT_EQ(h.deepCount[slot], transform->CountTransforms()) << transform->GetName();
        previous = slot;
        slot = h.nextIndices[slot];
    }
    EXPECT_EQ(slot, -1) << "chain runs past the last transform";

    previous = -1;
    size_t freeCount = 0;
    for (int32_t s = h.firstFree; s != -1; s = h.nextIndices[s])
    {
        ASSERT_LT(static_cast<uint32_t>(s), h.capacity);
        // Besides overlaps with the used chain, this stops a free chain that loops back on itself,
        // which would otherwise never end.
        ASSERT_FALSE(seen[static_cast<size_t>(s)]) << "slot " << s << " is both used and free";
        seen[static_cast<size_t>(s)] = true;
        EXPECT_EQ(h.previousIndices[s], previous);
        previous = s;
        ++freeCount;
    }
    // No slot was counted twice, so matching the capacity means that none is missing from both
    // chains: with 8 slots and 4 transforms, 4 must be free.
    EXPECT_EQ(freeCount + expected.size(), h.capacity);
}

// Hierarchy-change dispatches received by systems registered for Transform and its
// subclasses, one system per kind; each entry is "kind:name".
class HierarchyChangeRecorder
{
public:
    HierarchyChangeRecorder()
    {
        // Set before the first registration, so a callback can find the recorder as soon as its
        // system exists.
        s_Current = this;
        Register<kHierarchyChangeStorage>("TestStorage");
        Register<kHierarchyChangeChildren>("TestChildren");
        Register<kHierarchyChangeParent>("TestParent");
        Register<kHierarchyChangeDestroy>("TestDestroy");
        Register<kHierarchyChangeReplaced>("TestReplaced");
        Register<kHierarchyChangeClear>("TestClear");
    }
    ~HierarchyChangeRecorder()
    {
        for (int32_t& system : m_Systems)
            GetTransformHierarchyChangeDispatch().UnregisterSystem(system);
        s_Current = nullptr;
    }

    std::vector<std::string> entries;

    // Entries of one kind, names only.
    std::vector<std::string> Of(uint32_t kind) const
    {
        std::vector<std::string> result;
        // The colon belongs to the prefix, so kind 1 does not also match entries of kind 16.
        const std::string prefix = std::to_string(kind) + ":";
        for (const std::string& entry : entries)
        {
            if (entry.compare(0, prefix.size(), prefix) == 0)
                result.push_back(entry.substr(prefix.size()));
        }
        return result;
    }

private:
    template <uint32_t kKind>
    static void OnChange(const TransformAccess* transforms, uint32_t count)
    {
        if (s_Current == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            // The slot may hold no transform, hence the check for null. Storing the name as text
            // keeps an entry readable after its transform is gone.
            const Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
            s_Current->entries.push_back(std::to_string(kKind) + ":" +
                                         (transform != nullptr ? transform->GetName() : "<none>"));
        }
    }

    template <uint32_t kKind>
    void Register(const char* name)
    {
        // The callback receives only transforms and a count, so the kind is built into a separate
        // function for each system.
        m_Systems.push_back(GetTransformHierarchyChangeDispatch().RegisterSystemForType(name, TypeOf<Transform>(),
                                                                                        kKind, &OnChange<kKind>));
    }

    std::vector<int32_t> m_Systems;
    static inline HierarchyChangeRecorder* s_Current = nullptr;
};
} // namespace TransformTestHelpers
