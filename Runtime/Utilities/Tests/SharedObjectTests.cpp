/*
 * Covers reference-counted objects, the shared data behind weak pointers, and a block that may or
 * may not own its memory. A counted object starts with one reference for its creator, and the
 * release that drops the last one destroys it and frees its memory. The destructors, or
 * DestroyAndFree for Light, raise one shared counter. The tests that use it set it to zero first
 * and read it around the final release.
 */
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LightingSharedObject.h"
#include "Runtime/Utilities/OwnedBlock.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/WeakPtr.h"

namespace
{
// A plain int is enough even for the threaded test: the creator's reference outlasts the workers,
// so the destructor runs on the main thread after the joins.
int s_Destroyed = 0;

struct Counted : ThreadSharedObject<Counted>
{
    explicit Counted(MemLabelId label) : ThreadSharedObject(label) {}
    ~Counted() override { ++s_Destroyed; }
};

// A second base in front moves the shared-object part away from the start of the allocation.
struct Padding
{
    virtual ~Padding() {}
    char bytes[24] = {};
};

// The counted part is the second base, so its address is not the one the allocation returned;
// freeing must use the start of the complete object.
struct Offset : Padding, ThreadSharedObject<Offset>
{
    explicit Offset(MemLabelId label) : ThreadSharedObject(label) {}
    ~Offset() override { ++s_Destroyed; }
};

struct AudioChannelData : WeakPtrSharedData
{
    explicit AudioChannelData(MemLabelId label, void* target) : WeakPtrSharedData(label), m_Target(target) {}
    ~AudioChannelData() override { ++s_Destroyed; }
    void* GetTarget() const { return m_Target; }
    // Not owned: destroying the data leaves the target alone.
    void* m_Target;
};

struct Light : LightingSharedObject
{
    void DestroyAndFree() override
    {
        ++s_Destroyed;
        // The memory came from a separate allocation, so the destructor is called by hand first
        // and the memory is given back after it. The label must be the one used to allocate the
        // object.
        this->~Light();
        FreeWithLabel(this, kMemDefault);
    }
};
} // namespace

TEST(SharedObject, LastReleaseDestroysOnce)
{
    s_Destroyed = 0;
    Counted* object = TEVRA_NEW(Counted, kMemDefault)(kMemDefault);
    EXPECT_EQ(1, object->GetRefCount());
    EXPECT_EQ(kMemDefault, object->GetMemoryLabel());
    object->AddRef();
    object->Release();
    EXPECT_EQ(0, s_Destroyed);
    object->Release();
    EXPECT_EQ(1, s_Destroyed);

    // The complete object is freed even when the shared part is not at its start (ASan checks).
    Offset* offset = TEVRA_NEW(Offset, kMemDefault)(kMemDefault);
    offset->Release();
    EXPECT_EQ(2, s_Destroyed);
}

TEST(SharedObject, ConcurrentReferencesDestroyExactlyOnce)
{
    s_Destroyed = 0;
    Counted* object = TEVRA_NEW(Counted, kMemDefault)(kMemDefault);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // Taken before the thread starts, so the reference the worker drops at its end is already
        // counted however the threads are scheduled.
        object->AddRef();
        threads.emplace_back(
            [object]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    object->AddRef();
                    object->Release();
                }
                object->Release();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, s_Destroyed);
    // One reference from creation plus four for the workers, less the four they dropped, leaves
    // one.
    EXPECT_EQ(1, object->GetRefCount());
    object->Release();
    EXPECT_EQ(1, s_Destroyed);
}

TEST(WeakPtrSharedData, DerivedDataCarriesItsTarget)
{
    s_Destroyed = 0;
    int target = 5;
    AudioChannelData* data = TEVRA_NEW(AudioChannelData, kMemDefault)(kMemDefault, &target);
    EXPECT_EQ(&target, data->GetTarget());
    // Stands for a second holder, so the first release below leaves the data alive and its cleared
    // target can still be read.
    data->AddRef();
    data->m_Target = nullptr; // the target went away: every holder now sees null
    data->Release();
    EXPECT_EQ(nullptr, data->GetTarget());
    data->Release();
    EXPECT_EQ(1, s_Destroyed);
}

TEST(OwnedBlock, FreesOnlyOwnedBlocks)
{
    void* owned = TEVRA_MALLOC(kMemDefault, 64);
    {
        // The true flag hands the block over, so it must not be freed again by the test.
        OwnedBlock block(owned, 64, true, kMemDefault);
    } // freed here; a leak would be reported by the leak checker
    int local[4] = {};
    {
        // The false flag only lends the array; freeing stack memory at the closing brace would be
        // an error.
        OwnedBlock borrowed(local, 4, false, kMemDefault);
    }
    local[0] = 1; // still ours
    EXPECT_EQ(1, local[0]);
}

TEST(LightingSharedObject, ReleaseOfTheLastReferenceDestroysOnce)
{
    s_Destroyed = 0;
    // Allocated and constructed in two steps to match DestroyAndFree, which undoes them in
    // reverse.
    Light* light = new (TEVRA_MALLOC(kMemDefault, sizeof(Light))) Light();
    light->AddRef();
    EXPECT_EQ(2, light->GetRefCount());
    light->Release();
    EXPECT_EQ(0, s_Destroyed);
    light->Release();
    EXPECT_EQ(1, s_Destroyed);
}
