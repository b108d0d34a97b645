/*
 * Exercises the reference-counted streaming tables: texture sizes per level, reuse of removed
 * slots, link blocks with compaction, and copying before a change. Each test creates its own
 * instance and must give back each reference it holds with Release. Compact and a copying Unshare
 * leave two live instances, so those tests release both.
 */
#include <gtest/gtest.h>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Streaming/Textures/TextureStreamingData.h"

namespace
{
const MemLabelId kLabel{kMemTextureStreamingId};

TEST(TextureStreamingData, SizesCountTheTopNineLevelsFromEachLevel)
{
    TextureStreamingData* data = TextureStreamingData::Create(kLabel);
    const int large = data->AddTexture(1024, 1024, kTexFormatRGBA32, 255, 0, 0);
    const int tiny = data->AddTexture(2, 2, kTexFormatRGBA32, 255, 0, 0);
    // The reference is taken after both adds and last used before the next one, since an add may
    // grow the array and move its records.
    const StreamingTextureRecord& big = data->GetTextures()[size_t(large)];
    int64_t expected = 0;
    // The sides 1024, 512 and so on down to 4 are nine levels at 4 bytes a texel, 5592384 bytes in
    // all. Entry 0 sums all nine, while entry 8 holds the 4 x 4 level alone, 64 bytes.
    for (int side = 1024; side >= 4; side /= 2)
        expected += 4 * int64_t(side) * side;
    EXPECT_EQ(expected, big.sizes[0]);
    EXPECT_EQ(4 * 4 * 4, big.sizes[8]);
    EXPECT_EQ(1024.0f * 1024.0f, big.texelCount);
    EXPECT_EQ(4 * 4 + 8 * 4, data->GetTextures()[size_t(tiny)].sizes[0]) << "levels 1 to 8 are 1 x 1 images";

    // Crunched formats count as their block formats.
    const int crunched = data->AddTexture(256, 256, kTexFormatDXT5Crunched, 255, 0, 0);
    // The expected sizes are computed for the uncrunched format, so the test does not repeat block
    // size arithmetic.
    int32_t dxt5[9];
    ComputeStreamingTextureSizes(256, 256, kTexFormatDXT5, dxt5);
    EXPECT_EQ(dxt5[0], data->GetTextures()[size_t(crunched)].sizes[0]);
    EXPECT_GT(data->GetTextures().capacity(), 99u) << "arrays grow to at least 100 entries";
    TextureStreamingData::Release(data);
}

TEST(TextureStreamingData, ARemovedTexturesSlotIsReusedWithItsReferencedBitCleared)
{
    TextureStreamingData* data = TextureStreamingData::Create(kLabel);
    data->AddTexture(64, 64, kTexFormatRGBA32, 255, 0, 0);
    // Priorities are clamped to the signed 8-bit range: 300 becomes 127 here, and -200 becomes
    // -128 further down.
    const int slot = data->AddTexture(64, 64, kTexFormatRGBA32, 255, 300, 2);
    EXPECT_EQ(127, data->GetTextures()[size_t(slot)].priority) << "priority clamped";
    // The top bit and the in-use flag are set by hand so that the reuse below can show that
    // neither leaks into the next texture.
    data->GetTextures()[size_t(slot)].loadedMip |= 0x80;
    data->GetInUseFlags()[size_t(slot)] = 1;
    data->RemoveTexture(slot);
    data->RemoveTexture(99); // beyond the array: ignored
    EXPECT_EQ(1, data->GetTextureCount());
    EXPECT_EQ(1, data->GetFreeTextureCount());
    // A removed slot stays in the array, marked by a texel count of -1, so the indices of other
    // textures do not shift.
    EXPECT_EQ(-1.0f, data->GetTextures()[size_t(slot)].texelCount);

    // The free slot is taken before the array grows, which is why the array still has two records
    // at the end.
    EXPECT_EQ(slot, data->AddTexture(32, 16, kTexFormatRGBA32, 255, -200, 1));
    const StreamingTextureRecord& record = data->GetTextures()[size_t(slot)];
    EXPECT_EQ(0, record.loadedMip & 0x80);
    EXPECT_EQ(1, record.loadedMip);
    EXPECT_EQ(-128, record.priority);
    EXPECT_EQ(0, data->GetInUseFlags()[size_t(slot)]);
    EXPECT_EQ(0, data->GetFreeTextureCount());
    EXPECT_EQ(2u, data->GetTextures().size());
    TextureStreamingData::Release(data);
}

TEST(TextureStreamingData, SmallLinkBlocksAreReusedAndLargeOnesWaitForCompaction)
{
    TextureStreamingData* data = TextureStreamingData::Create(kLabel);
    const int a = data->AddRenderer();
    const int b = data->AddRenderer();
    // Blocks of 40 and 3 links fill the first 43 places. Freeing both moves all 43 from the live
    // to the freed count without shrinking the array.
    data->AllocateLinks(data->GetRenderers()[size_t(a)], 40);
    StreamingTextureLink* three = data->AllocateLinks(data->GetRenderers()[size_t(b)], 3);
    three[0] = {7, 1.5f};
    const int32_t threeBlock = data->GetRenderers()[size_t(b)].firstLink;
    EXPECT_EQ(43u, data->GetLiveLinkCount());

    data->FreeLinks(data->GetRenderers()[size_t(a)]);
    data->FreeLinks(data->GetRenderers()[size_t(b)]);
    EXPECT_EQ(-1, data->GetRenderers()[size_t(b)].firstLink);
    EXPECT_EQ(43u, data->GetFreedLinkCount());

    const int c = data->AddRenderer();
    // Taking back the 3-link block lowers the freed count from 43 to 40. The next 40 links start
    // at 43 and bring the array to 83.
    data->AllocateLinks(data->GetRenderers()[size_t(c)], 3);
    EXPECT_EQ(threeBlock, data->GetRenderers()[size_t(c)].firstLink) << "the 3-link block comes back";
    const int d = data->AddRenderer();
    data->AllocateLinks(data->GetRenderers()[size_t(d)], 40);
    EXPECT_EQ(43, data->GetRenderers()[size_t(d)].firstLink) << "a 40-link block is appended, not reused";
    EXPECT_EQ(83u, data->GetLinks().size());
    EXPECT_EQ(40u, data->GetFreedLinkCount());
    // At this point 40 of the 83 links are freed; after compaction none are, and the same argument
    // gives the opposite answer.
    EXPECT_TRUE(data->NeedsCompaction(0.1));

    TextureStreamingData* compact = TextureStreamingData::Compact(data);
    EXPECT_EQ(43u, compact->GetLinks().size());
    EXPECT_EQ(0u, compact->GetFreedLinkCount());
    EXPECT_FALSE(compact->NeedsCompaction(0.1));
    // Compaction may move links, but renderer indices still hold, so c finds its three links in
    // the new instance.
    EXPECT_EQ(3u, compact->GetRenderers()[size_t(c)].GetLinkCount());
    TextureStreamingData::Release(data);
    TextureStreamingData::Release(compact);
}

TEST(TextureStreamingData, AJobsSnapshotNeverSeesAMainThreadChange)
{
    TextureStreamingData* data = TextureStreamingData::Create(kLabel);
    data->AddTexture(64, 64, kTexFormatRGBA32, 255, 0, 0);
    EXPECT_EQ(data, TextureStreamingData::Unshare(data)) << "alone: no copy";
    TextureStreamingData* snapshot = data;
    // The second reference is what forces Unshare to copy; with one holder it returned the same
    // pointer.
    TextureStreamingData::Retain(snapshot); // the job's reference
    data = TextureStreamingData::Unshare(data);
    ASSERT_NE(snapshot, data);
    data->AddTexture(128, 128, kTexFormatRGBA32, 255, 0, 0);
    const int renderer = data->AddRenderer();
    data->RemoveRenderer(renderer);
    EXPECT_EQ(1, snapshot->GetTextureCount());
    EXPECT_EQ(2, data->GetTextureCount());
    // Unshare gave up the caller's reference to the old instance when it copied, which leaves the
    // snapshot with the job's reference alone. That is why one Release for each pointer is enough.
    EXPECT_EQ(1, snapshot->GetRefCount());
    TextureStreamingData::Release(snapshot);
    TextureStreamingData::Release(data);
}
} // namespace

