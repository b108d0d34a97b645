// Instance IDs of objects stored in files: handed out, looked up, preallocated, exhausted.
#include <gtest/gtest.h>
#include <algorithm>
#include <utility>
#include <vector>
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
SerializedObjectIdentifier Id(int32_t file, int64_t local)
{
    return SerializedObjectIdentifier{file, local};
}

// Must match the logged message, since the tests search the captured log for this text.
const char kOverflowText[] = "The highest instance ID in the Remapper has overflown.";
} // namespace

TEST(Remapper, HandsOutEvenIDsFromTwoAndNeverReusesThem)
{
    Remapper remapper;
    // The counter starts at 0 and rises by 2 before an ID is given out, so the first is 2.
    EXPECT_EQ(2, remapper.GetOrCreateInstanceID(Id(0, 1)));
    EXPECT_EQ(4, remapper.GetOrCreateInstanceID(Id(0, 2)));
    EXPECT_EQ(2, remapper.GetOrCreateInstanceID(Id(0, 1))) << "the same identifier keeps its ID";
    remapper.Remove(2);
    // Remove drops the mapping but does not lower the counter, which stands at 4, so the next ID
    // is 6.
    EXPECT_EQ(6, remapper.GetOrCreateInstanceID(Id(0, 1))) << "a removed ID is not handed out again";
    SerializedObjectIdentifier found;
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(2, found));
    // A failed lookup leaves the identifier at file -1, local ID 0.
    EXPECT_EQ(Id(-1, 0), found);
    EXPECT_TRUE(remapper.InstanceIDToIdentifier(6, found));
    EXPECT_EQ(Id(0, 1), found);
}

TEST(Remapper, IdentifiersAreOrderedByFileThenLocalIDAndLocalIDsAre64Bit)
{
    Remapper remapper;
    const int64_t big = int64_t(1) << 40;
    const int32_t a = remapper.GetOrCreateInstanceID(Id(1, big));
    const int32_t b = remapper.GetOrCreateInstanceID(Id(1, big + 1));
    const int32_t c = remapper.GetOrCreateInstanceID(Id(2, big));
    EXPECT_EQ(3u, remapper.GetMappedCount()) << "local IDs differing above 32 bits are distinct";
    SerializedObjectIdentifier found;
    ASSERT_TRUE(remapper.InstanceIDToIdentifier(b, found));
    // A local ID cut to 32 bits would come back as 1 here.
    EXPECT_EQ(Id(1, big + 1), found);
    // The same local ID in two files denotes two objects.
    EXPECT_NE(a, c);
}

TEST(Remapper, FileIndexMinusOneGivesZeroAndCreatesNothing)
{
    Remapper remapper;
    // File index -1 means no file, and 0 is the ID for no object. The counter must not move
    // either, or such requests would use up IDs.
    EXPECT_EQ(0, remapper.GetOrCreateInstanceID(Id(-1, 5)));
    EXPECT_EQ(0u, remapper.GetMappedCount());
    EXPECT_EQ(0, remapper.GetHighestID());
}

TEST(Remapper, PreallocatedRangeMapsLocalIDsArithmetically)
{
    Remapper remapper;
    int32_t first = 0, last = 0;
    // A highest local ID of 5 needs six IDs, for 0 to 5: the first is 0 + 2 = 2 and the last is 2
    // + 2 * 5 = 12.
    ASSERT_TRUE(remapper.PreallocateRange(5, 7, first, last));
    EXPECT_EQ(2, first);
    EXPECT_EQ(12, last);
    // Computed as first + 2 * local ID: 2 + 2 * 3 = 8.
    EXPECT_EQ(8, remapper.GetOrCreateInstanceID(Id(7, 3)));
    EXPECT_EQ(0u, remapper.GetMappedCount()) << "range IDs are not entered into the maps";

    struct Case
    {
        int32_t instanceID;
        bool found;
        SerializedObjectIdentifier identifier;
    };
    // The way back is (ID - first) / 2, so 8 gives 3 and 9 gives 7 / 2 = 3. ID 14 lies beyond last
    // and belongs to nobody yet.
    const Case cases[] = {
        {8, true, Id(7, 3)}, {9, true, Id(7, 3)}, // the division truncates
        {2, true, Id(7, 0)}, {12, true, Id(7, 5)}, {14, false, Id(-1, 0)},
    };
    for (const Case& c : cases)
    {
        SerializedObjectIdentifier found;
        EXPECT_EQ(c.found, remapper.InstanceIDToIdentifier(c.instanceID, found)) << c.instanceID;
        EXPECT_EQ(c.identifier, found) << c.instanceID;
    }
    // Other files keep counting after the range.
    EXPECT_EQ(14, remapper.GetOrCreateInstanceID(Id(3, 1)));

    // The range was the only record of its IDs, so clearing it makes 8 unknown. The counter stays
    // at 14, which is why the object gets 16 and not its former 8.
    remapper.ClearPreallocation();
    SerializedObjectIdentifier found;
    EXPECT_FALSE(remapper.InstanceIDToIdentifier(8, found)) << "range IDs are forgotten with the range";
    EXPECT_EQ(16, remapper.GetOrCreateInstanceID(Id(7, 3))) << "a former range object gets a new ID";
}

TEST(Remapper, LocalIDsOutsideTheRangeGetOrdinaryIDs)
{
    // first + 2k for a k beyond the range would be an ID handed out later to another object.
    Remapper remapper;
    int32_t first = 0, last = 0;
    // Reserves 2, 4 and 6. By the range formula local ID 3 would become 8, the next ordinary ID,
    // and local ID -1 would become 0, the ID for no object.
    ASSERT_TRUE(remapper.PreallocateRange(2, 1, first, last));
    const int32_t beyond = remapper.GetOrCreateInstanceID(Id(1, 3));
    const int32_t negative = remapper.GetOrCreateInstanceID(Id(1, -1));
    EXPECT_GT(beyond, last);
    EXPECT_GT(negative, last);
    EXPECT_NE(beyond, negative);
    // Asking again must find the mapped entry and not take another ID.
    EXPECT_EQ(beyond, remapper.GetOrCreateInstanceID(Id(1, 3)));
}

TEST(Remapper, RangesTooLargeAreRefusedWithoutTakingIDs)
{
    struct Case
    {
        int64_t highestLocalID;
        bool accepted;
    };
    // Zero is the smallest valid range and takes a single ID. For 1 << 31 the last ID would be 2 +
    // 2^32. A negative highest local ID is refused like one that is too large.
    const Case cases[] = {
        {0, true},
        {Remapper::kMaxPreallocatedLocalID, true},
        {Remapper::kMaxPreallocatedLocalID + 1, false},
        {int64_t(1) << 31, false}, // first + 2k would not fit in 32 bits
        {int64_t(1) << 40, false},
        {-1, false},
    };
    for (const Case& c : cases)
    {
        Remapper remapper;
        LogCapture capture;
        // Starting from -1 makes it visible that a refusal writes 0 to first.
        int32_t first = -1, last = -1;
        EXPECT_EQ(c.accepted, remapper.PreallocateRange(c.highestLocalID, 0, first, last)) << c.highestLocalID;
        EXPECT_EQ(c.accepted, remapper.IsPreallocationActive());
        if (!c.accepted)
        {
            EXPECT_EQ(0, remapper.GetHighestID()) << "a refused range takes no IDs";
            EXPECT_EQ(0, first);
            EXPECT_TRUE(capture.Contains("too large")) << capture.Text();
        }
    }
}

TEST(Remapper, IncreasingPastTheLastIDIsRefused)
{
    struct Case
    {
        int32_t start;
        int32_t step;
        bool accepted;
    };
    // The highest ID may reach 2147483647 exactly, so 2147483646 + 1 passes and + 2 does not. The
    // last case adds up to 0 without overflowing; it is refused because the step is negative,
    // which would allow IDs to be handed out twice.
    const Case cases[] = {
        {2147483646, 1, true}, {2147483646, 2, false}, {2147483645, 2, true}, {0, 2147483647, true}, {2, -2, false},
    };
    for (const Case& c : cases)
    {
        Remapper remapper;
        // A new remapper already stands at 0, so that case needs no preparation.
        if (c.start != 0)
        {
            ASSERT_TRUE(remapper.IncreaseHighestID(c.start));
        }
        // Created after the preparation, so that it holds only what the tested step logs.
        LogCapture capture;
        EXPECT_EQ(c.accepted, remapper.IncreaseHighestID(c.step)) << c.start << " + " << c.step;
        // The sum is evaluated only for accepted steps; for a refused one it could overflow in the
        // test itself.
        EXPECT_EQ(c.accepted ? c.start + c.step : c.start, remapper.GetHighestID());
        EXPECT_EQ(!c.accepted, capture.Contains(kOverflowText)) << capture.Text();
    }
}

TEST(Remapper, ExhaustedIDSpaceRefusesNewObjectsAndRanges)
{
    Remapper remapper;
    // The largest even 32-bit ID. The next one, 2147483648, no longer fits.
    ASSERT_TRUE(remapper.IncreaseHighestID(2147483646));
    LogCapture capture;
    EXPECT_EQ(0, remapper.GetOrCreateInstanceID(Id(0, 1)));
    // A refused request must leave no entry behind, or the identifier would later be found with ID
    // 0.
    EXPECT_EQ(0u, remapper.GetMappedCount());
    EXPECT_TRUE(capture.Contains(kOverflowText));
    EXPECT_FALSE(capture.Contains("will now exit")) << "the application goes on: " << capture.Text();
    int32_t first = 0, last = 0;
    // Even a range for one object needs an ID, so it fails too and leaves the counter where it
    // was.
    EXPECT_FALSE(remapper.PreallocateRange(0, 0, first, last));
    EXPECT_FALSE(remapper.IsPreallocationActive());
    EXPECT_EQ(2147483646, remapper.GetHighestID());
}

TEST(Remapper, ManyObjectsOfSeveralFilesMapBothWaysThroughGrowthAndRemoval)
{
    // Neighbouring, strided and 64-bit local IDs of several files, far more than the maps start with.
    Remapper remapper;
    std::vector<std::pair<SerializedObjectIdentifier, int32_t>> made;
    for (int32_t file = 0; file < 3; ++file)
    {
        for (int64_t i = 0; i < 6000; ++i)
        {
            // File 0 has neighbouring local IDs from 1, file 1 has multiples of 4096 whose low 12
            // bits are zero, and file 2 has values above 32 bits in steps of 7. Such patterns
            // would crowd together in a map with a poor hash.
            const int64_t local = file == 0 ? i + 1 : file == 1 ? i * 4096 : (int64_t(1) << 40) + i * 7;
            const SerializedObjectIdentifier identifier = Id(file, local);
            made.emplace_back(identifier, remapper.GetOrCreateInstanceID(identifier));
        }
    }
    ASSERT_EQ(made.size(), remapper.GetMappedCount());
    // Takes out every third of the 18000 entries, which leaves gaps in all three patterns.
    for (size_t i = 0; i < made.size(); i += 3)
        remapper.Remove(made[i].second);
    for (size_t i = 0; i < made.size(); ++i)
    {
        SerializedObjectIdentifier found;
        const bool removed = i % 3 == 0;
        ASSERT_EQ(!removed, remapper.InstanceIDToIdentifier(made[i].second, found)) << i;
        // The entries are in the order of creation, so made.back() holds the highest ID given out
        // before the removals, and a new ID must exceed it.
        if (removed)
        {
            // A removed identifier gets a new ID; the others keep theirs.
            ASSERT_GT(remapper.GetOrCreateInstanceID(made[i].first), made.back().second) << i;
        }
        else
        {
            ASSERT_EQ(made[i].first, found) << i;
            ASSERT_EQ(made[i].second, remapper.GetOrCreateInstanceID(made[i].first)) << i;
        }
    }
    // The loop created each removed identifier again, which brings the count back to 18000.
    EXPECT_EQ(made.size(), remapper.GetMappedCount());
}

TEST(Remapper, AFilesIDsAskedForAtOnceAreTheIDsAskedForOneByOne)
{
    // Two remappers with the same history; one is asked per identifier, the other per file. The
    // local IDs mix known and new ones, a repeat within the call, 64-bit ones, negative ones and
    // ones inside and beyond a preallocated range of another file and of this one.
    const int64_t big = int64_t(1) << 40;
    const std::vector<int64_t> locals = {1,
                                         2,
                                         2,
                                         9,
                                         big,
                                         big + 3,
                                         -4,
                                         0,
                                         3,
                                         4,
                                         100000,
                                         (int64_t(1) << 30) - 1,
                                         int64_t(1) << 30,
                                         -(int64_t(1) << 30) - 1,
                                         1};
    // -1 stands for no range, 3 for a range of another file and 5 for one of the file being asked
    // about. In the last case local IDs 0 to 3 lie inside the range, and 2 was already mapped
    // before it existed.
    for (const int32_t rangeFile : {-1, 3, 5})
    {
        Remapper single;
        Remapper bulk;
        for (Remapper* remapper : {&single, &bulk})
        {
            remapper->GetOrCreateInstanceID(Id(5, 2));
            remapper->GetOrCreateInstanceID(Id(5, big));
            remapper->GetOrCreateInstanceID(Id(4, 9));
            int32_t first = 0, last = 0;
            if (rangeFile != -1)
            {
                ASSERT_TRUE(remapper->PreallocateRange(3, rangeFile, first, last));
            }
        }
        std::vector<int32_t> expected;
        // The order matters: new IDs are given out in the order of the requests, so both remappers
        // must see the same sequence.
        for (const int64_t local : locals)
            expected.push_back(single.GetOrCreateInstanceID(Id(5, local)));
        // A slot the call fails to fill keeps -1 and breaks the comparison.
        std::vector<int32_t> got(locals.size(), -1);
        // Has to be read before the call, which raises it; IDs up to this value existed already.
        const int32_t highestBefore = bulk.GetHighestID();
        const size_t old = bulk.GetOrCreateInstanceIDs(5, locals.data(), locals.size(), got.data());
        EXPECT_EQ(expected, got) << "range of file " << rangeFile;
        // Every ID that existed before the call is counted as old: the loader skips its check
        // for loaded and queued objects only when none is.
        const size_t existed = static_cast<size_t>(
            std::count_if(got.begin(), got.end(), [&](int32_t id) { return id != 0 && id <= highestBefore; }));
        // The result may count too many as old but never too few. The second 1 in the list, for
        // instance, repeats an ID made within the same call and may be counted either way.
        EXPECT_LE(existed, old) << "range of file " << rangeFile;
        EXPECT_LE(old, locals.size());
        EXPECT_EQ(single.GetHighestID(), bulk.GetHighestID());
        EXPECT_EQ(single.GetMappedCount(), bulk.GetMappedCount());
        for (const int32_t id : got)
        {
            SerializedObjectIdentifier a, b;
            EXPECT_EQ(single.InstanceIDToIdentifier(id, a), bulk.InstanceIDToIdentifier(id, b));
            EXPECT_EQ(a, b);
        }
    }
    // A file's first load makes every ID new, and says so.
    {
        Remapper fresh;
        const std::vector<int64_t> plain = {1, 2, 3, 7};
        std::vector<int32_t> ids(plain.size(), 0);
        EXPECT_EQ(0u, fresh.GetOrCreateInstanceIDs(5, plain.data(), plain.size(), ids.data()));
        // The same request again finds all four, so the count equals the number of local IDs.
        EXPECT_EQ(plain.size(), fresh.GetOrCreateInstanceIDs(5, plain.data(), plain.size(), ids.data()));
    }
    // File index -1 gives zeros and creates nothing.
    Remapper remapper;
    std::vector<int32_t> none(3, -1);
    remapper.GetOrCreateInstanceIDs(-1, locals.data(), none.size(), none.data());
    EXPECT_EQ(std::vector<int32_t>(3, 0), none);
    EXPECT_EQ(0u, remapper.GetMappedCount());
}

TEST(Remapper, LocalIDsAroundTheLimitOfTheSmallMapAreDistinctAndMapBothWays)
{
    // Small local IDs and larger ones are kept apart: the IDs on either side of the limit, and of
    // the 32-bit one, must neither collide nor lose their identifiers.
    const int64_t limit = int64_t(1) << 30;
    // The list has neighbours on both sides of each border. Cut to 32 bits, INT32_MAX + 1 would
    // turn into INT32_MIN, which is in the list as well, so the two would share an ID.
    const std::vector<int64_t> locals = {
        limit - 2,  limit - 1, limit, limit + 1, -limit, -limit - 1, INT32_MAX, INT32_MIN, int64_t(INT32_MAX) + 1,
        -limit + 1, 1,         0};
    Remapper remapper;
    std::vector<int32_t> ids;
    for (const int64_t local : locals)
    {
        ids.push_back(remapper.GetOrCreateInstanceID(Id(7, local)));
        ASSERT_NE(0, ids.back()) << local;
    }
    for (size_t i = 0; i < locals.size(); ++i)
    {
        EXPECT_EQ(ids[i], remapper.GetOrCreateInstanceID(Id(7, locals[i]))) << locals[i];
        // The ID occurs once in the whole list, so no two local IDs share it.
        EXPECT_EQ(1, std::count(ids.begin(), ids.end(), ids[i])) << locals[i];
        SerializedObjectIdentifier found;
        ASSERT_TRUE(remapper.InstanceIDToIdentifier(ids[i], found)) << locals[i];
        EXPECT_EQ(Id(7, locals[i]), found);
    }
    // Removed, each gets a new ID; the others keep theirs.
    remapper.Remove(ids[2]);
    remapper.Remove(ids[5]);
    for (size_t i = 0; i < locals.size(); ++i)
    {
        // The IDs were given out in rising order, so a new one must be greater than ids.back().
        const int32_t again = remapper.GetOrCreateInstanceID(Id(7, locals[i]));
        if (i == 2 || i == 5)
            EXPECT_GT(again, ids.back()) << locals[i];
        else
            EXPECT_EQ(ids[i], again) << locals[i];
    }
}
