#pragma once
// A transform hierarchy laid out by hand for the dispatch tests: every slot used, the
// depth-first chain 0, 1, ..., n-1, parents given in pre-order (parents[0] = -1, parents[i] < i),
// deep counts computed from them, all masks 0. Slots hold no transforms unless a test puts them
// there. The dispatches only see the arrays, so their tests need no tree code.
//
//     TestHierarchy h({-1, 0, 1, 0});           // 0 -> (1 -> 2), 3
//     h->interest[2] = systemBit;
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Transform/TransformHierarchy.h"

class TestHierarchy
{
public:
    explicit TestHierarchy(const std::vector<int32_t>& parents)
        : m_TRS(parents.size()),
          m_Parents(parents),
          m_DeepCount(parents.size(), 1),
          m_Transforms(parents.size(), nullptr),
          m_Changed(parents.size(), 0),
          m_Interest(parents.size(), 0),
          m_HierarchyInterest(parents.size(), 0),
          m_ScaleKinds(parents.size(), 0),
          m_Next(parents.size()),
          m_Previous(parents.size())
    {
        const int32_t n = static_cast<int32_t>(parents.size());
        for (int32_t i = n - 1; i > 0; --i)
            m_DeepCount[m_Parents[i]] += m_DeepCount[i];
        for (int32_t i = 0; i < n; ++i)
        {
            m_Next[i] = i + 1 < n ? i + 1 : -1;
            m_Previous[i] = i - 1;
            m_TRS[i] = TransformTRS{{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}};
        }
        TransformHierarchy& h = m_Hierarchy;
        h.fence = JobFence();
        h.capacity = static_cast<uint32_t>(n);
        h.firstFree = -1;
        h.localTransforms = m_TRS.data();
        h.parentIndices = m_Parents.data();
        h.deepCount = m_DeepCount.data();
        h.transforms = m_Transforms.data();
        h.queueIndex = -1;
        h.changedSystems = 0;
        h.localOnlySystems = h.positionSystems = h.rotationSystems = h.scaleSystems = 0;
        h.changed = m_Changed.data();
        h.interest = m_Interest.data();
        h.interestedSystems = 0;
        h.hierarchyInterest = m_HierarchyInterest.data();
        h.scaleKinds = m_ScaleKinds.data();
        h.nextIndices = m_Next.data();
        h.previousIndices = m_Previous.data();
        h.label = kMemTransform;
        h.serial = 0;
    }
    TestHierarchy(const TestHierarchy&) = delete;
    TestHierarchy& operator=(const TestHierarchy&) = delete;

    // A chain of n transforms, each the child of the one before.
    static std::vector<int32_t> Chain(int32_t n)
    {
        std::vector<int32_t> parents(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            parents[i] = i - 1;
        return parents;
    }
    // A root with n - 1 children.
    static std::vector<int32_t> Flat(int32_t n)
    {
        std::vector<int32_t> parents(static_cast<size_t>(n), 0);
        parents[0] = -1;
        return parents;
    }

    TransformHierarchy& operator*() { return m_Hierarchy; }
    TransformHierarchy* operator->() { return &m_Hierarchy; }
    TransformHierarchy* get() { return &m_Hierarchy; }

    // Marks the slot changed for the systems and records them in the hierarchy's changed systems.
    void MarkChanged(int32_t slot, uint64_t systems)
    {
        m_Hierarchy.changed[slot] |= systems;
        m_Hierarchy.changedSystems |= systems;
    }
    // Makes every slot interested in the systems.
    void SetInterestAll(uint64_t systems)
    {
        for (uint32_t i = 0; i < m_Hierarchy.capacity; ++i)
            m_Hierarchy.interest[i] |= systems;
        m_Hierarchy.interestedSystems |= systems;
    }

private:
    TransformHierarchy m_Hierarchy;
    std::vector<TransformTRS> m_TRS;
    std::vector<int32_t> m_Parents;
    std::vector<int32_t> m_DeepCount;
    std::vector<Transform*> m_Transforms;
    std::vector<uint64_t> m_Changed;
    std::vector<uint64_t> m_Interest;
    std::vector<uint32_t> m_HierarchyInterest;
    std::vector<uint8_t> m_ScaleKinds;
    std::vector<int32_t> m_Next;
    std::vector<int32_t> m_Previous;
};
