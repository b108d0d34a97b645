/*
 * Exercises the open-addressing table behind core::hash_set and core::hash_map, mostly through
 * exact bucket counts and free budgets. The budget is how many unused slots may still be filled
 * before a rebuild: two thirds of the buckets, rounded down, less the slots taken since the last
 * rebuild. Erasing doesn't give budget back, and several tests rely on that to force a rebuild at
 * a chosen insert. Helper types steer hashes into collisions and count live elements, while a
 * reference map checks long random runs.
 */
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Containers/HashSet.h"
#include "Runtime/Containers/Tests/CountedLabel.h"

namespace
{
// Left incomplete on purpose: the maps here store only pointers to it, which need no definition.
struct Object;

// Sends chosen keys to chosen hashes, to drive collisions and the marker values.
struct TableHash
{
    // Keys 1000 to 1003 get the four highest hash values, keys from 2000 up share one hash, and
    // the rest are hashed as usual.
    uint32_t operator()(int key) const
    {
        switch (key)
        {
            case 1000: return 0xFFFFFFFFu;
            case 1001: return 0xFFFFFFFEu;
            case 1002: return 0xFFFFFFFDu;
            case 1003: return 0xFFFFFFFCu;
            default: return key >= 2000 ? 0x12345678u : core::hash_integer(static_cast<uint32_t>(key));
        }
    }
};

// Counts live instances, so that leaked or doubly destroyed elements show.
struct Tracked
{
    // Copy and move constructors both count up, because a moved-from object is still destroyed
    // later and counts down then. Assignment creates no object and leaves the count alone.
    static inline int live = 0;
    int value;
    explicit Tracked(int v = 0) : value(v) { ++live; }
    Tracked(const Tracked& other) : value(other.value) { ++live; }
    Tracked(Tracked&& other) noexcept : value(other.value) { ++live; }
    ~Tracked() { --live; }
    Tracked& operator=(const Tracked&) = default;
};
} // namespace

TEST(HashSetTests, IntegerHashIsJenkinsSixStep)
{
    const struct
    {
        uint32_t key, hash;
    } cases[] = {
        {0x0u, 0x6b4ed927u},        {0x1u, 0xb48681b6u},        {0x2au, 0xc343bb70u},
        {0xffffffffu, 0xfe64c182u}, {0x80000000u, 0x7e7b3c12u}, {0xfffffff4u, 0x8a5e3b9bu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hash, core::hash_integer(c.key)) << std::hex << c.key;
    // The int -12 has the bit pattern 0xfffffff4, so signed keys must hash like their unsigned
    // form.
    EXPECT_EQ(core::hash_integer(0xfffffff4u), core::hash<int>()(-12));
    // The precomputed hash of a 64-bit key is its upper half; the low 1 has no part in it.
    EXPECT_EQ(0xDEADBEEFu, core::hash_precomputed64()(0xDEADBEEF00000001ull));
}

TEST(HashSetTests, SlotLayoutsMatchStoredHashPlusElement)
{
    using InstanceIDMap = core::hash_map<int, Object*>;
    using IntMap = core::hash_map<int, int>;
    struct CellValue
    {
        float a[3], b[3];
        int32_t c, d;
    };
    using CellMap = core::hash_map<uint64_t, CellValue, core::hash_precomputed64>;

    // A slot is a 4-byte hash, padding up to the element's alignment, then the element: 4 + 4 + 16
    // = 24 with 8-byte pointers, 4 + 8 = 12 for two ints, and 8 + 40 = 48 for the cell map. In
    // these cases the mask unit is the largest power of two that divides the slot size, such as 8
    // for 24 and 16 for 48.
    EXPECT_EQ(24u, InstanceIDMap::kSlotSize);
    EXPECT_EQ(8u, InstanceIDMap::kMaskUnit);
    EXPECT_EQ(12u, IntMap::kSlotSize);
    EXPECT_EQ(4u, IntMap::kMaskUnit);
    EXPECT_EQ(8u, core::hash_set<int>::kSlotSize);
    EXPECT_EQ(8u, core::hash_set<int>::kMaskUnit);
    EXPECT_EQ(48u, CellMap::kSlotSize);
    EXPECT_EQ(16u, CellMap::kMaskUnit);
}

TEST(HashSetTests, NewAndClearedSetsUseTheSharedEmptyTable)
{
    core::hash_set<int> set;
    // One bucket with no budget lets lookups run without a special case for an empty set, and
    // sends the first insert into growth, which allocates 64 buckets.
    EXPECT_EQ(1u, set.bucket_count());
    EXPECT_EQ(0u, set.free_budget());
    EXPECT_TRUE(set.find(7) == set.end());
    EXPECT_TRUE(set.begin() == set.end());
    EXPECT_EQ(0u, set.erase(7));

    set.insert(7);
    EXPECT_EQ(64u, set.bucket_count());
    set.clear();
    EXPECT_EQ(1u, set.bucket_count());
    EXPECT_EQ(0u, set.size());
    EXPECT_TRUE(set.find(7) == set.end());
    EXPECT_TRUE(set.begin() == set.end());
}

TEST(HashSetTests, GrowthDoublesPastTheLoadLimit)
{
    core::hash_set<int> set;
    set.insert(0);
    EXPECT_EQ(64u, set.bucket_count());
    // 64 * 2 / 3 is 42, and the first key has used one.
    EXPECT_EQ(41u, set.free_budget());
    for (int i = 1; i < 42; ++i)
        set.insert(i);
    EXPECT_EQ(64u, set.bucket_count());
    EXPECT_EQ(0u, set.free_budget());

    // The 43rd key finds the budget spent and the table nearly all live, so the table doubles. The
    // new budget is 128 * 2 / 3 = 85, less the 43 keys now stored.
    set.insert(42);
    EXPECT_EQ(128u, set.bucket_count());
    EXPECT_EQ(85u - 43u, set.free_budget());
    for (int i = 0; i <= 42; ++i)
        EXPECT_TRUE(set.contains(i)) << i;
    EXPECT_FALSE(set.contains(43));
}

TEST(HashSetTests, ExhaustedBudgetWithFewLiveElementsRebuildsAtTheSameSize)
{
    core::hash_set<int> set;
    for (int i = 0; i < 42; ++i)
        set.insert(i);
    // Erased slots stay marked as deleted so that probes for other keys can pass over them, which
    // is why the budget remains 0 with just two keys left.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(1u, set.erase(i));
    EXPECT_EQ(2u, set.size());
    EXPECT_EQ(0u, set.free_budget());

    // With so few live keys the rebuild only has to drop the deleted slots. Doubling would leave a
    // budget of 85 - 3 = 82 instead.
    set.insert(100);
    EXPECT_EQ(64u, set.bucket_count());
    // 42 - 2 after the rebuild, one of which the new key took.
    EXPECT_EQ(39u, set.free_budget());
    EXPECT_TRUE(set.contains(40));
    EXPECT_TRUE(set.contains(41));
    EXPECT_TRUE(set.contains(100));
    EXPECT_FALSE(set.contains(5));
}

TEST(HashSetTests, InsertReusesDeletedSlotsWithoutSpendingBudget)
{
    core::hash_set<int> set;
    set.insert(1);
    set.insert(2);
    const uint32_t budget = set.free_budget();
    set.erase(1);
    // The key follows the same probe path as before and finds its own deleted slot, which was paid
    // for when it was first filled. The budget stays at 42 - 2 = 40.
    auto result = set.insert(1);
    EXPECT_TRUE(result.second);
    EXPECT_EQ(budget, set.free_budget());
    EXPECT_EQ(2u, set.size());
}

TEST(HashSetTests, HashesThatLookLikeMarkersAreStoredAndFound)
{
    core::hash_map<int, int, TableHash> map;
    for (int key : {1000, 1001, 1002, 1003, 1, 2})
        EXPECT_TRUE(map.insert(key, key * 10).second);
    for (int key : {1000, 1001, 1002, 1003, 1, 2})
    {
        auto it = map.find(key);
        ASSERT_TRUE(it != map.end()) << key;
        EXPECT_EQ(key * 10, it->second);
    }
    // All four marker-like hashes collide once their low bits are cleared.
    EXPECT_EQ(0xFFFFFFFCu, map.stored_hash(1000));
    EXPECT_EQ(0xFFFFFFFCu, map.stored_hash(1001));
    EXPECT_EQ(0xFFFFFFFCu, map.stored_hash(1003));

    // The keys that share this stored hash are told apart by comparing keys. Erasing one must not
    // end the probe for those placed after it, such as 1002.
    map.erase(1001);
    EXPECT_TRUE(map.find(1001) == map.end());
    EXPECT_TRUE(map.find(1000) != map.end());
    EXPECT_TRUE(map.find(1002) != map.end());
}

TEST(HashSetTests, FullCollisionChainsSurviveGrowthAndErase)
{
    // Every key hashes alike: each probe walks the whole chain.
    core::hash_map<int, int, TableHash> map;
    // Budgets of 42, 85 and 170 run out on the way to 200 keys, so the single chain is rebuilt at
    // 128, 256 and 512 buckets.
    for (int i = 0; i < 200; ++i)
        map.insert(2000 + i, i);
    for (int i = 0; i < 200; i += 2)
        map.erase(2000 + i);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(i % 2 == 1, map.find(2000 + i) != map.end()) << i;
}

TEST(HashSetTests, InsertingAnExistingKeyKeepsItsValue)
{
    core::hash_map<int, int> map;
    auto first = map.insert(5, 50);
    auto second = map.insert(5, 99);
    EXPECT_TRUE(first.second);
    EXPECT_FALSE(second.second);
    // The iterators can be compared because the refused insert doesn't move the slots.
    EXPECT_TRUE(first.first == second.first);
    EXPECT_EQ(50, second.first->second);
    EXPECT_EQ(1u, map.size());

    map[5] = 7;
    // Indexing a missing key inserts it with a value-initialized int, hence the 0 below.
    map[6];
    EXPECT_EQ(7, map.find(5)->second);
    EXPECT_EQ(0, map.find(6)->second);
}

TEST(HashSetTests, GrowthAndEraseUnderLoadMatchAReferenceMap)
{
    std::mt19937 random(1234);
    core::hash_map<int, int> map;
    std::unordered_map<int, int> reference;
    for (int step = 0; step < 200000; ++step)
    {
        // Keys from a range a little larger than the live set, so inserts hit deleted slots,
        // existing keys and fresh ones alike; the range widens to force growth.
        const int range = 1000 + step / 20;
        // Keys run from about minus a quarter to three quarters of the range, so negative ones are
        // covered too. The cast comes before the subtraction to keep it signed.
        const int key = static_cast<int>(random() % range) - range / 4;
        const unsigned op = random() % 10;
        if (op < 5)
        {
            auto result = map.insert(key, step);
            auto expected = reference.insert({key, step});
            ASSERT_EQ(expected.second, result.second);
            // Each insert offers the step number as its value, so overwriting an existing entry
            // would differ from the reference here.
            ASSERT_EQ(expected.first->second, result.first->second);
        }
        else if (op < 8)
            ASSERT_EQ(reference.erase(key), map.erase(key));
        else
        {
            auto it = map.find(key);
            auto expected = reference.find(key);
            ASSERT_EQ(expected == reference.end(), it == map.end());
            if (it != map.end())
            {
                ASSERT_EQ(expected->second, it->second);
            }
        }
        ASSERT_EQ(reference.size(), map.size());
        // Holds for the one-bucket empty table as well, where 1 * 2 / 3 is 0.
        ASSERT_LE(map.size(), map.bucket_count() * 2 / 3);
    }

    // The lookups in the loop catch stray entries; the count catches entries the iteration
    // skipped.
    size_t visited = 0;
    for (const auto& entry : map)
    {
        ++visited;
        auto expected = reference.find(entry.first);
        ASSERT_TRUE(expected != reference.end());
        EXPECT_EQ(expected->second, entry.second);
    }
    EXPECT_EQ(reference.size(), visited);
}

TEST(HashSetTests, ElementsAreDestroyedExactlyOnce)
{
    ASSERT_EQ(0, Tracked::live);
    {
        core::hash_map<int, Tracked> map;
        for (int i = 0; i < 500; ++i)
            map.insert(i, Tracked(i));
        for (int i = 0; i < 500; i += 3)
            map.erase(i);
        // Erasing 0, 3, ... 498 removes 167 of 500, so 333 instances remain. The temporaries
        // passed to insert are gone by now.
        EXPECT_EQ(static_cast<int>(map.size()), Tracked::live);

        core::hash_map<int, Tracked> copy(map);
        EXPECT_EQ(2 * static_cast<int>(map.size()), Tracked::live);
        // Moving the map hands over its slots without creating elements: the total stays at 666
        // and the source falls back to the one-bucket empty table.
        core::hash_map<int, Tracked> moved(std::move(copy));
        EXPECT_EQ(0u, copy.size());
        EXPECT_EQ(1u, copy.bucket_count());
        EXPECT_EQ(2 * static_cast<int>(map.size()), Tracked::live);
        moved.clear();
        EXPECT_EQ(static_cast<int>(map.size()), Tracked::live);
    }
    EXPECT_EQ(0, Tracked::live);
}

TEST(HashSetTests, CopiesAndAssignmentsAreIndependent)
{
    core::hash_map<int, std::string> map;
    for (int i = 0; i < 100; ++i)
        map.insert(i, std::string(40, static_cast<char>('a' + i % 26)));
    map.erase(10);

    core::hash_map<int, std::string> copy(map);
    core::hash_map<int, std::string> assigned;
    assigned.insert(-1, "gone");
    assigned = map;
    // Changes to the source after copying must not reach either copy: key 20 has to keep its run
    // of 'u' there, and key 30 has to stay.
    map[20] = "changed";
    map.erase(30);

    for (auto* other : {&copy, &assigned})
    {
        EXPECT_EQ(99u, other->size());
        EXPECT_TRUE(other->find(-1) == other->end());
        EXPECT_TRUE(other->find(10) == other->end());
        EXPECT_EQ(std::string(40, 'a' + 20 % 26), other->find(20)->second);
        EXPECT_TRUE(other->find(30) != other->end());
    }

    auto& self = copy; // assigning through an alias: a self-assignment the compiler cannot see
    copy = self;
    EXPECT_EQ(99u, copy.size());
}

TEST(HashSetTests, ReserveAvoidsRehashing)
{
    core::hash_set<int> set;
    set.reserve(1000);
    const uint32_t buckets = set.bucket_count();
    // For instance, 1024 buckets would carry only 682 keys, while 2048 carry 1365.
    EXPECT_GE(buckets * 2 / 3, 1000u);
    for (int i = 0; i < 1000; ++i)
        set.insert(i);
    EXPECT_EQ(buckets, set.bucket_count());
}

TEST(HashSetTests, ArgumentsTakenFromTheTableSurviveARehash)
{
    core::hash_map<int, std::string> map;
    for (int i = 0; i < 42; ++i)
        map.insert(i, std::string(30, static_cast<char>('a' + i % 26)));
    ASSERT_EQ(0u, map.free_budget());

    // Each insert below rehashes first; its arguments live in the slots being moved.
    auto first = map.find(7);
    // The value is a reference into the old slots, so it must be read or copied before those slots
    // are freed. The iterator isn't used again after this insert.
    map.insert(first->first + 100, first->second);
    EXPECT_EQ(std::string(30, 'h'), map.find(107)->second);

    core::hash_map<int, std::string> copy(map);
    // Keys built from the growing size are new each time, so the loop ends with the budget at
    // exactly 0 and the next insert has to rebuild.
    while (copy.free_budget() != 0)
        copy.insert(static_cast<int>(1000 + copy.size()), "filler");
    const std::pair<const int, std::string>& element = *copy.find(8);
    EXPECT_FALSE(copy.insert(element).second);
    EXPECT_EQ(std::string(30, 'i'), copy.find(8)->second);

    // Uses up whatever budget the last rebuild left, with keys from 5000 so that they miss the
    // earlier fillers.
    while (copy.free_budget() != 0)
        copy.insert(static_cast<int>(5000 + copy.size()), "filler");
    // Here the key itself is a reference into a slot and has to outlast the rebuild.
    copy[copy.find(9)->first] = "nine";
    EXPECT_EQ("nine", copy.find(9)->second);
}

TEST(HashSetTests, SlotsAreAllocatedAndFreedWithTheSetsLabel)
{
    CountedLabel counted;
    {
        core::hash_map<int, Object*> map(counted.label);
        EXPECT_EQ(counted.label, map.get_memory_label());
        EXPECT_EQ(0, counted.Allocations());
        map.insert(1, nullptr);
        EXPECT_EQ(1, counted.Allocations());
        // One allocation holds the whole slot array, buckets times slot size: 64 * 24 = 1536
        // bytes.
        EXPECT_EQ(64u * 24u, counted.allocator.GetAllocatedMemorySize());
        // Brings the map to 43 keys, one over the budget of 42, so it grows exactly once.
        for (int i = 2; i <= 43; ++i)
            map.insert(i, nullptr);
        EXPECT_EQ(1, counted.Allocations()); // the old slots were freed on growth
        EXPECT_EQ(128u * 24u, counted.allocator.GetAllocatedMemorySize());
        core::hash_map<int, Object*> copy(map);
        EXPECT_EQ(2, counted.Allocations());
        map.clear();
        EXPECT_EQ(1, counted.Allocations());
    }
    // Checked after the inner scope so that the destructors have run; the counting label is
    // declared outside because the maps free through it.
    EXPECT_EQ(0, counted.Allocations());
    EXPECT_EQ(kMemHashMap, core::hash_set<int>().get_memory_label());
}

TEST(HashSetTests, SequentialHashPutsRunsOfKeysInNeighbouringSlots)
{
    using Hash = core::hash_sequential<8, 2>;
    const Hash hash;
    // Keys 16 .. 30 step 2 are one run of 8: one slot (8 units of hash) apart.
    for (int64_t key = 16; key < 30; key += 2)
        EXPECT_EQ(hash(key) + 8, hash(key + 2)) << key;
    // The next run starts elsewhere, and files move their runs apart.
    EXPECT_NE(hash(30) + 8, hash(32));
    EXPECT_NE(Hash::Combine(100, 1), Hash::Combine(100, 2));
    // The two inputs differ only in bit 40, so a combination that dropped the high bits would make
    // them equal.
    EXPECT_NE(Hash::Combine(uint64_t(1) << 40, 0), Hash::Combine(0, 0)) << "bits above 35 count";
}

TEST(HashSetTests, SequentialHashTablesHoldEveryKeyPatternThroughGrowthAndErase)
{
    struct Case
    {
        const char* name;
        int32_t first;
        int32_t step;
    };
    // Instance IDs of a load, of objects made at run time, and strided ones that share their low
    // bits (power-of-two steps), which an identity hash would pile onto a few slots.
    const Case cases[] = {
        {"loaded", 2, 2}, {"runtime", -10, -2}, {"stride 1024", 2, 1024}, {"stride 65536", 4, 65536}, {"odd", 1, 3},
    };
    for (const Case& c : cases)
    {
        core::hash_map<int32_t, int32_t, core::hash_sequential<8, 2>> map;
        map.reserve(1000);
        const uint32_t reserved = map.bucket_count();
        // The widest stride reaches 4 + 65536 * 19999, about 1.31 billion. More than 32768 keys
        // would overflow the 32-bit key computation for that case.
        const int count = 20000; // well past the reserve: the table grows
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(map.insert(c.first + c.step * i, i).second) << c.name << " " << i;
        EXPECT_GT(map.bucket_count(), reserved) << c.name;
        for (int i = 0; i < count; i += 2)
            ASSERT_EQ(1u, map.erase(c.first + c.step * i)) << c.name;
        // The insert must report success, which shows that the erased keys are really gone.
        // Negated values then tell these entries from the untouched odd ones.
        for (int i = 0; i < count; i += 2)
            ASSERT_TRUE(map.insert(c.first + c.step * i, -i).second) << c.name;
        ASSERT_EQ(static_cast<size_t>(count), map.size()) << c.name;
        for (int i = 0; i < count; ++i)
        {
            auto found = map.find(c.first + c.step * i);
            ASSERT_TRUE(found != map.end()) << c.name << " " << i;
            ASSERT_EQ(i % 2 == 0 ? -i : i, found->second) << c.name;
        }
        // One step before the first key was never inserted, for example 0 for the loaded case and
        // -8 for the runtime one.
        EXPECT_TRUE(map.find(c.first - c.step) == map.end()) << c.name;
    }
}
