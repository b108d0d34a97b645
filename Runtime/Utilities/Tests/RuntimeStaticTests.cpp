/*
 * Covers a holder that creates its object on first use, or at start-up when the second template
 * argument is true, and destroys it on request. Counted raises two counters shared by the file,
 * from which the tests read how many objects were made and destroyed. The fixture resets both
 * before each of its tests. Two holders at namespace scope serve the start-up check.
 */
#include <gtest/gtest.h>
#include "Runtime/Utilities/RuntimeStatic.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// Atomic because the race test may run constructors on several threads.
std::atomic<int> s_Constructed{0};
std::atomic<int> s_Destroyed{0};

struct Counted
{
    Counted()
    {
        // Widens the window in which racing first users could construct twice.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++s_Constructed;
    }
    ~Counted() { ++s_Destroyed; }
    int value = 42;
};

// Has no default constructor, so the holder must pass its own label on.
struct TakesLabel
{
    explicit TakesLabel(MemLabelId l) : label(l) {}
    MemLabelId label;
};

// Needs more alignment than an ordinary allocation promises, so the test passes 64 to the holder
// as well.
struct alignas(64) Wide
{
    char bytes[64];
};

struct Eager
{
    int value = 7;
};
RuntimeStatic<Eager, true> s_Eager(kMemUtility, 16, "Tests", "Eager");
// No test may use this instance: the last one expects that it was never created.
RuntimeStatic<Eager> s_Lazy(kMemUtility);

class RuntimeStaticTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Constructed = 0;
        s_Destroyed = 0;
    }
};
} // namespace

TEST_F(RuntimeStaticTest, LazyInstanceIsCreatedOnFirstUseOnly)
{
    RuntimeStatic<Counted> instance(kMemDefault);
    EXPECT_FALSE(instance.IsCreated());
    EXPECT_EQ(nullptr, instance.GetIfCreated());
    Counted* first = instance.Get();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(42, instance->value);
    EXPECT_EQ(first, instance.Get());
    EXPECT_EQ(1, s_Constructed.load());
    instance.Destroy();
    EXPECT_EQ(1, s_Destroyed.load());
    EXPECT_FALSE(instance.IsCreated());
    instance.Destroy(); // nothing left to destroy
    EXPECT_EQ(1, s_Destroyed.load());
}

TEST_F(RuntimeStaticTest, InstanceReceivesItsLabelAndAlignment)
{
    RuntimeStatic<TakesLabel> labelled(kMemManager);
    // The arrow creates the object too, as nothing has called Get before it.
    EXPECT_EQ(kMemManager, labelled->label);
    labelled.Destroy();

    RuntimeStatic<Wide> wide(kMemDefault, 64);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(wide.Get()) % 64);
    EXPECT_EQ(64u, wide.GetAlignment());
    wide.Destroy();
}

TEST_F(RuntimeStaticTest, RacingFirstUsersConstructOnceAndShareThePointer)
{
    RuntimeStatic<Counted> instance(kMemDefault);
    const int kThreads = 8;
    // The threads wait for this flag so that they reach Get close together instead of one by one
    // as they are started.
    std::atomic<bool> go{false};
    // Each thread writes its own slot, and the slots are read after the joins, so no lock is
    // needed.
    std::vector<Counted*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                while (!go.load())
                    std::this_thread::yield();
                seen[i] = instance.Get();
            });
    }
    go = true;
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(1, s_Constructed.load());
    for (Counted* p : seen)
        EXPECT_EQ(seen[0], p);
    instance.Destroy();
}

TEST(RuntimeStatic, NamesAreCutTo31CharactersAndNullIsEmpty)
{
    // The name has 40 characters; the first 31 are kept, which ends the text on the 0 that opens
    // the fourth run of digits. A null name reads back as an empty string.
    RuntimeStatic<Eager> instance(kMemDefault, 16, "0123456789012345678901234567890123456789", nullptr);
    EXPECT_STREQ("0123456789012345678901234567890", instance.GetAreaName());
    EXPECT_STREQ("", instance.GetObjectName());
    RuntimeStaticBase::SetNames(&instance, "Area", "Object");
    EXPECT_STREQ("Area", instance.GetAreaName());
    EXPECT_STREQ("Object", instance.GetObjectName());
}

TEST(RuntimeStatic, EagerInstanceExistsAfterStartupAndLazyOneDoesNot)
{
    // Nothing in the tests touches this holder earlier, so its object must come from start-up.
    EXPECT_TRUE(s_Eager.IsCreated());
    EXPECT_EQ(7, s_Eager->value);
    EXPECT_FALSE(s_Lazy.IsCreated());
}
