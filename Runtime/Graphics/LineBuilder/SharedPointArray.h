#pragma once
// A reference-counted array of points shared copy-on-write between a line or trail renderer and
// the geometry jobs that build its strip from it. A job takes a reference while it reads; the
// renderer, on the main thread, takes an array of its own before it writes, so a job never sees
// the points change under it and no copy is made while nobody else holds them.
//
//   m_Positions = LinePositions::Unshare(m_Positions);   // main thread, before a write
//   m_Positions->points[i] = p;
//   ...
//   LinePositions::Retain(m_Positions); item->positions = m_Positions;   // a job's reference
//   LinePositions::Release(item->positions);                             // when the job is done
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

template <class T>
struct SharedPointArray
{
    MemLabelId label;
    std::atomic<int32_t> refCount{1};
    dynamic_array<T> points;

    explicit SharedPointArray(MemLabelId memLabel) : label(memLabel), points(memLabel) {}
    SharedPointArray(const SharedPointArray&) = delete;
    SharedPointArray& operator=(const SharedPointArray&) = delete;

    // An empty array with a count of 1, allocated with the label.
    static SharedPointArray* Create(MemLabelId memLabel) { return TEVRA_NEW(SharedPointArray, memLabel)(memLabel); }

    // An array only the caller holds: the same one at a count of 1, else a copy (count 1, same
    // label), the caller's reference to the shared one given up. Main thread: only the owner adds
    // references, so a count of 1 cannot rise under us.
    static SharedPointArray* Unshare(SharedPointArray* holder)
    {
        if (holder->refCount.load(std::memory_order_acquire) == 1)
            return holder;
        SharedPointArray* copy = Create(holder->label);
        copy->points.assign(holder->points.begin(), holder->points.end());
        Release(holder);
        return copy;
    }

    static void Retain(SharedPointArray* holder) { holder->refCount.fetch_add(1, std::memory_order_relaxed); }

    // The last release frees the array and the holder.
    static void Release(SharedPointArray* holder)
    {
        if (holder == nullptr)
            return;
        if (holder->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            const MemLabelId memLabel = holder->label;
            TEVRA_DELETE(holder, memLabel);
        }
    }
};

// The polyline of a line renderer.
using LinePositions = SharedPointArray<Vector3f>;
