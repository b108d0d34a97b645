#include <gtest/gtest.h>
#include <climits>
#include <map>
#include <random>
#include <vector>
#include "Runtime/Containers/DenseIDMap.h"
#include "Runtime/Containers/Tests/CountedLabel.h"

namespace
{
struct DenseMapIdentifier
{
    int32_t file = -1; // -1: empty
    int64_t local = 0;
    friend bool operator==(const DenseMapIdentifier& a, const DenseMapIdentifier& b) { return a.file == b.file && a.local == b.local; }
};

// A value of its own for every key, never the empty 0.
int32_t DenseMapValueOf(int32_t key)
{
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(key) * 3u + 1u);
    return value != 0 ? value : 5;
}

std::vector<int32_t> DenseMapKeysInOrder(const core::dense_id_map<int32_t>& map)
{
    std::vector<int32_t> keys;
    map.for_each([&](int32_t key, int32_t value) {
        EXPECT_EQ(DenseMapValueOf(key), value) << "the value stored under " << key;
        keys.push_back(key);
    });
    return keys;
}
} // namespace

TEST(DenseIDMapTests, KeysOfEverySignAndParityAreDistinct)
{
    core::dense_id_map<int32_t> map(kMemDefault);
    const int32_t keys[] = {0, 1, 2, 3, -1, -2, -3, -4, 254, 255, 256, 257, -255, -256, -257,
                            1 << 20, (1 << 20) + 1, INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1};
    for (int32_t key : keys)
        EXPECT_TRUE(map.insert(key, DenseMapValueOf(key)).second) << key;
    EXPECT_EQ(sizeof(keys) / sizeof(keys[0]), map.size());
    for (int32_t key : keys)
    {
        ASSERT_NE(nullptr, map.find(key)) << key;
        EXPECT_EQ(DenseMapValueOf(key), map.get(key)) << key;
    }
    EXPECT_EQ(0, map.get(4));
    EXPECT_EQ(0, map.get(-5));
    EXPECT_EQ(nullptr, map.find(1 << 21));
}

TEST(DenseIDMapTests, InsertKeepsTheFirstValueAndAssignReplacesIt)
{
    core::dense_id_map<int32_t> map(kMemDefault);
    EXPECT_TRUE(map.insert(6, 10).second);
    const auto again = map.insert(6, 20);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(10, *again.first);
    map.assign(6, 30);
    EXPECT_EQ(30, map.get(6));
    EXPECT_EQ(1u, map.size());
    map.assign(6, 0); // the empty value erases
    EXPECT_FALSE(map.contains(6));
    EXPECT_TRUE(map.empty());
}

TEST(DenseIDMapTests, TheEmptyValueIsNeverStored)
{
    core::dense_id_map<DenseMapIdentifier> map(kMemDefault);
    const auto refused = map.insert(2, DenseMapIdentifier{});
    EXPECT_EQ(nullptr, refused.first);
    EXPECT_FALSE(refused.second);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(map.insert(2, DenseMapIdentifier{0, 5}).second) << "file 0 is a value, only -1 is empty";
    EXPECT_EQ(5, map.get(2).local);
    EXPECT_EQ(-1, map.get(4).file);
}

TEST(DenseIDMapTests, EraseAnswersWhetherTheKeyHadAValue)
{
    core::dense_id_map<int32_t> map(kMemDefault);
    map.insert(-12, 7);
    EXPECT_FALSE(map.erase(-14));
    EXPECT_FALSE(map.erase(1 << 30)) << "a key beyond every block";
    EXPECT_TRUE(map.erase(-12));
    EXPECT_FALSE(map.erase(-12));
    EXPECT_EQ(0, map.get(-12));
    EXPECT_TRUE(map.empty());
}

TEST(DenseIDMapTests, ForEachVisitsEveryKeyOnceInItsOrder)
{
    core::dense_id_map<int32_t> map(kMemDefault);
    // Inserted out of order; visited ascending within each parity: the negative even keys, the
    // negative odd ones, the non-negative even ones, the non-negative odd ones.
    const int32_t keys[] = {300000, 7, -2, 0, -1, 2, -40000, 9, INT_MIN, 4, -3, INT_MAX, -40002, -3000001};
    for (int32_t key : keys)
        map.insert(key, DenseMapValueOf(key));
    const std::vector<int32_t> expected = {INT_MIN, -40002, -40000, -2, -3000001, -3, -1, 0, 2, 4, 300000, 7, 9, INT_MAX};
    EXPECT_EQ(expected, DenseMapKeysInOrder(map));
}

// Random inserts and erases, checked against an ordered map: values of type V (their width
// sets the page's slot count).
template <class V>
void AgreeWithAnOrderedMapOverRandomWork()
{
    core::dense_id_map<V> map(kMemDefault);
    std::map<int32_t, V> reference;
    std::mt19937 random(17);
    // Keys near the two ends of the instance-ID sequences, and a few anywhere.
    std::uniform_int_distribution<int32_t> nearby(-3000, 3000);
    std::uniform_int_distribution<int32_t> anywhere(INT_MIN, INT_MAX);
    for (int step = 0; step < 20000; ++step)
    {
        const int32_t key = step % 50 == 0 ? anywhere(random) : nearby(random);
        const V value = static_cast<V>(DenseMapValueOf(key));
        if (random() % 3 == 0)
        {
            EXPECT_EQ(reference.erase(key) == 1, map.erase(key)) << key;
        }
        else
        {
            const bool added = reference.emplace(key, value).second;
            EXPECT_EQ(added, map.insert(key, value).second) << key;
        }
    }
    ASSERT_EQ(reference.size(), map.size());
    for (const auto& [key, value] : reference)
        EXPECT_EQ(value, map.get(key)) << key;
    size_t visited = 0;
    map.for_each(
        [&](int32_t key, V value)
        {
            ++visited;
            EXPECT_EQ(reference.count(key), 1u) << key;
            EXPECT_EQ(reference[key], value) << key;
        });
    EXPECT_EQ(reference.size(), visited);
}

TEST(DenseIDMapTests, AgreesWithAnOrderedMapOverRandomWork)
{
    static_assert(core::dense_id_map<int32_t>::kPageSlots != core::dense_id_map<int64_t>::kPageSlots,
                  "both page shapes are tried");
    AgreeWithAnOrderedMapOverRandomWork<int32_t>();
    AgreeWithAnOrderedMapOverRandomWork<int64_t>();
}

TEST(DenseIDMapTests, MemoryFollowsTheLiveKeys)
{
    CountedLabel counted;
    core::dense_id_map<int32_t> map(counted.label);
    for (int32_t key = 2; key <= 20000; key += 2)
        map.insert(key, key);
    const size_t full = map.allocated_bytes();
    EXPECT_LT(full, 10000u * 8) << "neighbouring keys share pages";
    for (int32_t key = 2; key <= 20000; key += 2)
        map.erase(key);
    EXPECT_TRUE(map.empty());
    // The directory and one spare page and two spare nodes stay.
    EXPECT_LT(map.allocated_bytes(), 4096u);
    EXPECT_LE(counted.Allocations(), 4);

    // A key far from any other costs a page, a block, a group and a directory that grows with
    // the key (16 KiB at most for these values), not pages for the keys between.
    map.insert(1 << 29, 1);
    map.insert(-(1 << 29), 1);
    map.insert(INT_MAX, 1);
    EXPECT_LT(map.allocated_bytes(), 3u * (16384 + 3072));
}

TEST(DenseIDMapTests, ClearEmptiesTheMapAndItTakesKeysAgain)
{
    CountedLabel counted;
    {
        core::dense_id_map<int32_t> map(counted.label);
        for (int32_t key = -5000; key < 5000; ++key)
            map.insert(key, DenseMapValueOf(key));
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(0, map.get(10));
        EXPECT_TRUE(DenseMapKeysInOrder(map).empty());
        map.insert(10, 31);
        EXPECT_EQ(31, map.get(10));
    }
    EXPECT_EQ(0, counted.Allocations()) << "the map gives everything back when destroyed";
}

TEST(DenseIDMapTests, AKeyAddedAndErasedAgainAndAgainAllocatesNothingMore)
{
    CountedLabel counted;
    core::dense_id_map<int32_t> map(counted.label);
    map.insert(2, 1);
    map.erase(2);
    const int allocations = counted.Allocations();
    for (int32_t key = 4; key < 4000; key += 2)
    {
        map.insert(key, 1);
        map.erase(key);
    }
    EXPECT_EQ(allocations, counted.Allocations());
}

TEST(DenseIDMapTests, APageGivenBackAndTakenForOtherKeysIsNotWrittenForItsOldKeys)
{
    // Inserts remember the page they found. Here that page empties and goes back, then takes a
    // key again; it empties once more and comes back (the spare) for keys of another page, and
    // the old keys then get a page of their own.
    core::dense_id_map<int32_t> map(kMemDefault);
    const int32_t first = 2;
    const int32_t other = first + 2 * 128 * 5; // five pages on
    ASSERT_TRUE(map.insert(first, DenseMapValueOf(first)).second);
    ASSERT_TRUE(map.insert(first + 2, DenseMapValueOf(first + 2)).second);
    ASSERT_TRUE(map.erase(first));
    ASSERT_TRUE(map.erase(first + 2)); // the page goes back
    ASSERT_TRUE(map.insert(first + 8, DenseMapValueOf(first + 8)).second);
    EXPECT_EQ(DenseMapValueOf(first + 8), map.get(first + 8)) << "the key went to the page given back";
    ASSERT_TRUE(map.erase(first + 8));
    ASSERT_TRUE(map.insert(other, DenseMapValueOf(other)).second);
    ASSERT_TRUE(map.insert(first + 4, DenseMapValueOf(first + 4)).second);
    EXPECT_EQ(DenseMapValueOf(other), map.get(other));
    EXPECT_EQ(DenseMapValueOf(first + 4), map.get(first + 4));
    EXPECT_EQ(0, map.get(other + 4)) << "the old keys' insert landed in the other page";
    EXPECT_EQ((std::vector<int32_t>{first + 4, other}), DenseMapKeysInOrder(map));
    map.clear();
    ASSERT_TRUE(map.insert(first + 6, DenseMapValueOf(first + 6)).second) << "clear forgets the page";
    EXPECT_EQ((std::vector<int32_t>{first + 6}), DenseMapKeysInOrder(map));
}

TEST(DenseIDMapTests, EachParityRemembersItsOwnPageAndForgetsItWhenItGoesBack)
{
    // Keys counting 1, 2, 3... alternate between the odd and the even keys' pages, and each
    // parity remembers its own. The odd page empties and goes back (the spare) while the even
    // one stays remembered; the spare then takes a far odd key, and the next near odd key must
    // get a page of its own rather than the one its parity remembered.
    core::dense_id_map<int32_t> map(kMemDefault);
    for (int32_t key = 1; key <= 6; ++key)
        ASSERT_TRUE(map.insert(key, DenseMapValueOf(key)).second);
    for (int32_t key : {1, 3, 5})
        ASSERT_TRUE(map.erase(key));
    const int32_t farOdd = 1 + 2 * 128 * 7;
    ASSERT_TRUE(map.insert(farOdd, DenseMapValueOf(farOdd)).second);
    ASSERT_TRUE(map.insert(7, DenseMapValueOf(7)).second);
    ASSERT_TRUE(map.insert(8, DenseMapValueOf(8)).second);
    EXPECT_EQ(0, map.get(farOdd + 6)) << "the near odd key landed in the far key's page";
    EXPECT_EQ(DenseMapValueOf(farOdd), map.get(farOdd));
    EXPECT_EQ((std::vector<int32_t>{2, 4, 6, 8, 7, farOdd}), DenseMapKeysInOrder(map));
    for (int32_t key : {2, 4, 6, 7, 8, farOdd})
        EXPECT_EQ(map.find(key), map.locate(key)) << key;
    EXPECT_EQ(nullptr, map.locate(3));
}

TEST(DenseIDMapTests, LocateFindsWhatFindFindsThroughInsertsAndErases)
{
    // locate starts from the page it or an insert remembered: over runs of neighbouring keys,
    // pages emptied and given back, and keys far apart, it must answer as find does.
    core::dense_id_map<int32_t> map(kMemDefault);
    std::mt19937 random(29);
    std::uniform_int_distribution<int32_t> nearby(-1200, 1200);
    for (int step = 0; step < 20000; ++step)
    {
        const int32_t key = step % 97 == 0 ? static_cast<int32_t>(random()) : nearby(random);
        switch (random() % 4)
        {
        case 0:
            map.erase(key);
            break;
        case 1:
            map.insert(key, DenseMapValueOf(key));
            break;
        default:
            break;
        }
        for (const int32_t probe : {key, key + 2, key - 256, key + 1})
        {
            const int32_t* located = map.locate(probe);
            const int32_t* found = map.find(probe);
            ASSERT_EQ(found, located) << "key " << probe << " at step " << step;
        }
    }
}

// Inserts through a run hint agree with plain inserts: runs of even keys two apart across page
// edges, broken by gaps, repeats, odd and negative keys, near INT32_MAX, and keys inserted
// beside the hint without it.
TEST(DenseIDMapTests, FindsThroughAHintFindWhatPlainFindsFind)
{
    core::dense_id_map<int32_t> map(kMemDefault);
    // Stored: a run over several pages with holes, odd and negative keys, keys near the limits.
    for (int32_t key = 2; key <= 900; key += 2)
    {
        if (key % 10 != 0)
            map.insert(key, DenseMapValueOf(key));
    }
    for (int32_t key : {3, 5, 257, -2, -4, -300, INT32_MAX - 1, INT32_MIN})
        map.insert(key, DenseMapValueOf(key));
    // Asked for: runs across stored and absent pages, pages that were never made (beyond 900, past
    // the directory), and jumps back to pages the hint has left.
    std::vector<int32_t> asked;
    for (int32_t key = 0; key <= 1400; key += 2)
        asked.push_back(key);
    for (int32_t key :
         {3, 4, 5, 6, 257, 256, -2, -4, -6, -300, 2, INT32_MAX - 1, INT32_MAX - 3, INT32_MIN, 1 << 29, 900})
        asked.push_back(key);
    core::dense_id_map<int32_t>::find_hint hint;
    for (int32_t key : asked)
        EXPECT_EQ(map.find(key), map.find(key, hint)) << key;
    // A fresh hint on an empty map finds nothing.
    core::dense_id_map<int32_t> empty(kMemDefault);
    core::dense_id_map<int32_t>::find_hint none;
    EXPECT_EQ(nullptr, empty.find(2, none));
    EXPECT_EQ(nullptr, empty.find(-1, none));
}

TEST(DenseIDMapTests, AnInsertedRunStoresUpToItsFirstTakenKeyOrEmptyValue)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> stored; // keys in the map before the run
        int32_t first;
        size_t count;
        int32_t emptyAt; // the run's value at this index is the empty 0; -1: none
        size_t expected;
    };
    const Case cases[] = {
        {"one page", {}, 2, 10, -1, 10},
        {"from the middle of a page across three", {}, 100, 200, -1, 200},
        {"stops at a key already taken", {2, 40}, 10, 100, -1, 15},
        {"a taken first key stores nothing", {10}, 10, 5, -1, 0},
        {"stops at the empty value", {}, 2, 300, 130, 130},
        {"an empty first value makes no page", {}, 1000, 8, 0, 0},
        {"the empty value on a page's first key", {}, 2, 300, 127, 127},
        {"no room past INT32_MAX", {}, INT32_MAX - 5, 10, -1, 3},
        {"zero is no run", {}, 0, 4, -1, 0},
        {"negative keys are no run", {}, -10, 4, -1, 0},
        {"nothing asked", {}, 2, 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        core::dense_id_map<int32_t> map(kMemDefault);
        std::map<int32_t, int32_t> expected;
        for (int32_t key : c.stored)
        {
            map.insert(key, DenseMapValueOf(key));
            expected.emplace(key, DenseMapValueOf(key));
        }
        const auto valueAt = [&](size_t i) {
            return static_cast<int64_t>(i) == c.emptyAt
                       ? 0
                       : DenseMapValueOf(static_cast<int32_t>(c.first + 2 * int64_t(i)));
        };
        const size_t stored = map.insert_run(c.first, c.count, valueAt);
        EXPECT_EQ(c.expected, stored) << c.what;
        for (size_t i = 0; i < stored; ++i)
        {
            const int32_t key = static_cast<int32_t>(c.first + 2 * int64_t(i));
            expected.emplace(key, DenseMapValueOf(key));
        }
        EXPECT_EQ(expected.size(), map.size()) << c.what;
        for (const auto& [key, value] : expected)
            EXPECT_EQ(value, map.get(key)) << c.what << ": key " << key;
        map.for_each([&](int32_t key, int32_t) { EXPECT_EQ(1u, expected.count(key)) << c.what << ": key " << key; });
        // Pages for the keys stored and no more: as much memory as plain inserts of them take.
        core::dense_id_map<int32_t> plain(kMemDefault);
        for (const auto& [key, value] : expected)
            plain.insert(key, value);
        EXPECT_EQ(plain.allocated_bytes(), map.allocated_bytes()) << c.what;
        // What the run stored erases as any key does.
        for (const auto& [key, value] : expected)
            EXPECT_TRUE(map.erase(key)) << c.what << ": key " << key;
        EXPECT_TRUE(map.empty()) << c.what;
    }
}
