// Skin weights in their fixed and variable forms: used in place when the vertex data holds the
// asked layout, converted once and cached otherwise, and the packed variable form's operations.
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<uint32_t> Words(const VariableBoneCountWeights& weights)
{
    return std::vector<uint32_t>(weights.m_Data.begin(), weights.m_Data.end());
}

// Words are laid out as n + 1 offsets for n vertices, counted from the start of the array, then
// the entries. {3, 4, 5, a, b} is two vertices: the first owns word 3, the second word 4, and 5 is
// the end.
VariableBoneCountWeights Packed(std::initializer_list<uint32_t> words)
{
    VariableBoneCountWeights weights(kMemTempAlloc);
    for (uint32_t w : words)
        weights.m_Data.push_back(w);
    return weights;
}

// The bone takes the low 16 bits and the weight the high 16, 65535 being full weight, so a bone
// index has to stay below 65536 or it spills into the weight.
uint32_t Entry(uint32_t bone, uint32_t weight)
{
    return bone | (weight << 16);
}
} // namespace

TEST(VariableBoneCountWeights, ResizeGrowsWithFullWeightOnBoneZeroAndShrinksDroppingEntries)
{
    struct Case
    {
        uint32_t from, to;
        std::vector<uint32_t> expected;
    };
    // Each added vertex adds an offset word, which pushes the entries back: from 2 to 3 vertices,
    // offsets 3, 4, 5 become 4, 5, 6 and a 7 follows. The new entry 0xFFFF0000 is weight 65535 on
    // bone 0. With no vertices left, one offset remains, holding 1, the length of the array.
    const Case cases[] = {
        {2, 3, {4, 5, 6, 7, 0x80000001, 0x80000002, 0xFFFF0000}},
        {2, 1, {2, 3, 0x80000001}},
        {2, 4, {5, 6, 7, 8, 9, 0x80000001, 0x80000002, 0xFFFF0000, 0xFFFF0000}},
        {2, 0, {1}},
    };
    for (const Case& c : cases)
    {
        VariableBoneCountWeights weights = Packed({3, 4, 5, 0x80000001, 0x80000002});
        weights.Resize(c.from, c.to);
        EXPECT_EQ(Words(weights), c.expected) << c.from << " to " << c.to;
        EXPECT_TRUE(weights.IsValid(c.to));
    }
}

TEST(VariableBoneCountWeights, ResizeDropsOffsetsThatDoNotDescribeTheVertices)
{
    // The middle offset 9 lies beyond the five words and above the end offset 5, so there are no
    // usable entry ranges to carry over and the whole array is emptied.
    VariableBoneCountWeights weights = Packed({3, 9, 5, 1, 2});
    weights.Resize(2, 3);
    EXPECT_TRUE(weights.empty());
}

TEST(VariableBoneCountWeights, FixedFormsTakeTheFirstEntriesScaledToOne)
{
    // Vertex 0: three entries; vertex 1: none; vertex 2: one.
    const VariableBoneCountWeights weights =
        Packed({4, 7, 7, 8, Entry(3, 100), Entry(5, 300), Entry(1, 600), Entry(9, 7)});
    // Vertex 0 keeps its first two entries, not its heaviest: 100 and 300 are divided by their sum
    // 400, and the 600 on bone 1 is left out.
    BoneWeights2 two[3];
    weights.GetBoneWeights2(two, 3);
    EXPECT_EQ(two[0].boneIndex[0], 3);
    EXPECT_EQ(two[0].boneIndex[1], 5);
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.25f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.75f);
    EXPECT_EQ(two[1].weight[0], 0.0f);
    EXPECT_EQ(two[1].boneIndex[0], 0);
    EXPECT_FLOAT_EQ(two[2].weight[0], 1.0f);
    EXPECT_EQ(two[2].weight[1], 0.0f);
    BoneWeights4 four[3];
    weights.GetBoneWeights4(four, 3);
    // With all three entries kept the sum is 1000, so the third weight is 600 / 1000.
    EXPECT_FLOAT_EQ(four[0].weight[2], 0.6f);
    EXPECT_EQ(four[0].boneIndex[2], 1);
    EXPECT_EQ(four[0].weight[3], 0.0f);
    int32_t first[3];
    weights.GetFirstBoneIndices(first, 3);
    EXPECT_EQ(first[0], 3);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(first[2], 9);
    EXPECT_EQ(weights.GetMaxBoneIndex(3), 9u);
    std::vector<std::vector<uint32_t>> lists;
    weights.BuildBoneToVertexLists(lists, 3);
    // There is one list per bone index up to the highest in use, 9, hence ten lists; a bone that
    // no vertex names gets an empty one.
    ASSERT_EQ(lists.size(), 10u);
    EXPECT_EQ(lists[3], std::vector<uint32_t>{0});
    EXPECT_EQ(lists[9], std::vector<uint32_t>{2});
    EXPECT_TRUE(lists[2].empty());
}

class SkinWeightsTest : public MeshTest
{
protected:
    // Vertex v is bound 0.75 to bone v and 0.25 to bone v + 1, so a bone index read back tells
    // which vertex it came from. The two weights already add up to 1, so the two-bone form holds
    // the same values.
    Mesh* SkinnedQuad()
    {
        Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
        BoneWeights4 weights[4] = {};
        for (int v = 0; v < 4; ++v)
        {
            weights[v].weight[0] = 0.75f;
            weights[v].weight[1] = 0.25f;
            weights[v].boneIndex[0] = v;
            weights[v].boneIndex[1] = v + 1;
        }
        EXPECT_TRUE(mesh->SetBoneWeights(weights, 4));
        return mesh;
    }
    // Takes the const off so that tests can replace m_VariableBoneCountWeights directly, without
    // going through the mesh.
    SharedMeshData& Shared(Mesh& mesh) { return const_cast<SharedMeshData&>(mesh.GetSharedMeshData()); }
};

TEST_F(SkinWeightsTest, FourBoneRecordsInTheirOwnStreamAreUsedInPlace)
{
    Mesh* mesh = SkinnedQuad();
    SharedMeshData& shared = Shared(*mesh);
    const VertexData& data = mesh->GetVertexData();
    // The address in the vertex data where the stream with the blend indices starts; a returned
    // pointer equal to it shows that nothing was copied.
    const uint8_t* stream = data.GetDataPtr() + data.GetStream(data.GetChannel(kShaderChannelBlendIndices).stream).offset;
    size_t bytes = 0;
    EXPECT_EQ(shared.GetBoneWeights(4, bytes), stream);
    EXPECT_EQ(bytes, 4u * 32u);
    const auto* one = static_cast<const int32_t*>(shared.GetBoneWeights(1, bytes));
    EXPECT_EQ(bytes, 16u);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[2], 2);
    const auto* two = static_cast<const BoneWeights2*>(shared.GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two[3].weight[0], 0.75f);
    EXPECT_EQ(two[3].boneIndex[1], 4);
    EXPECT_TRUE(shared.m_BoneWeights4.empty()) << "the derived forms read the stream, not a 4-bone copy";
    EXPECT_EQ(shared.GetBoneWeights(2), two) << "the second request returns the cache";
}

TEST_F(SkinWeightsTest, IndicesWithoutWeightsGiveOneFullWeightBone)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
    ChannelFormat formats[kShaderChannelCount];
    std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
    // Only the index channel is added, with no weight channel beside it, so the expected weights
    // are supplied by the conversion: 1 for the first bone and 0 for the next.
    formats[kShaderChannelBlendIndices] = ChannelFormat{kVertexFormatUInt8, 4};
    mesh->AddChannels(ChannelBit(kShaderChannelBlendIndices), formats);
    SharedMeshData& shared = Shared(*mesh);
    const auto* four = static_cast<const BoneWeights4*>(shared.GetBoneWeights(4));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four[1].weight[0], 1.0f);
    EXPECT_EQ(four[1].weight[1], 0.0f);
    const auto* two = static_cast<const BoneWeights2*>(shared.GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
}

TEST_F(SkinWeightsTest, RefusedRequests)
{
    Mesh* mesh = SkinnedQuad();
    SharedMeshData& shared = Shared(*mesh);
    {
        LogCapture capture;
        // Starts at 1 so that the zero expected below shows that a refused request writes the
        // size.
        size_t bytes = 1;
        EXPECT_EQ(shared.GetBoneWeights(3, bytes), nullptr);
        EXPECT_EQ(bytes, 0u);
        EXPECT_TRUE(capture.Contains("Unknown bonesPerVertex in GetBoneWeights()"));
    }
    // Opened after the first capture has closed, so the message about 3 bones is not in the text
    // that must be empty at the end.
    LogCapture capture;
    EXPECT_EQ(shared.GetBoneWeights(255), nullptr) << "skin channels are not variable weights";
    Mesh* plain = NewMesh(Quad(), {0, 1, 2});
    EXPECT_EQ(Shared(*plain).GetBoneWeights(4), nullptr);
    EXPECT_EQ(Shared(*plain).GetBoneWeights(3), nullptr) << "no skin data: null without a message";
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(SkinWeightsTest, VariableWeightsFollowTheVertexCountAndFeedTheFixedForms)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
    SharedMeshData& shared = Shared(*mesh);
    shared.m_VariableBoneCountWeights =
        Packed({5, 6, 7, 8, 9, Entry(1, 65535), Entry(2, 65535), Entry(3, 65535), Entry(4, 65535)});
    size_t bytes = 0;
    EXPECT_NE(shared.GetBoneWeights(255, bytes), nullptr);
    // Five offsets and four entries of four bytes each.
    EXPECT_EQ(bytes, 9u * 4u);
    const auto* one = static_cast<const int32_t*>(shared.GetBoneWeights(1));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[3], 4);
    const std::vector<Vector3f> five = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}};
    // Growing to five vertices must extend the variable weights too: the new vertex gets bone 0 at
    // full weight, while vertex 3 keeps bone 4.
    mesh->SetVertices(five.data(), 5);
    EXPECT_TRUE(mesh->GetSharedMeshData().m_VariableBoneCountWeights.IsValid(5));
    const auto* four = static_cast<const BoneWeights4*>(Shared(*mesh).GetBoneWeights(4));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four[4].boneIndex[0], 0);
    EXPECT_EQ(four[4].weight[0], 1.0f);
    EXPECT_EQ(four[3].boneIndex[0], 4);
}

TEST(MeshSkinningMarkers, EveryMarkerIsFoundByItsNameOnceTheProfilerIsUp)
{
    // Remembered so that the test destroys the manager only if it created it; one that was already
    // up stays for the rest of the process.
    const bool hadManager = GetProfilerManager() != nullptr;
    if (!hadManager)
        ProfilerManager::Create();
    ProfilerManager& manager = *GetProfilerManager();
    const struct
    {
        const char* name;
        const ProfilerMarker* marker;
    } markers[] = {
        {"MeshSkinning.Update", &g_MeshSkinningUpdateMarker},
        {"MeshSkinning.UpdateImmediate", &g_MeshSkinningUpdateImmediateMarker},
        {"MeshSkinning.Prepare", &g_MeshSkinningPrepareMarker},
        {"MeshSkinning.Render", &g_MeshSkinningRenderMarker},
        {"MeshSkinning.WaitForSkinThreads", &g_MeshSkinningWaitForSkinThreadsMarker},
        {"MeshSkinning.SkinOnGPU", &g_MeshSkinningSkinOnGPUMarker},
        {"MeshSkinning.CalcMatrices", &g_MeshSkinningCalcMatricesMarker},
        {"UpdateSkinnedMeshBoundingVolumes", &g_UpdateSkinnedMeshBoundingVolumesMarker},
    };
    for (const auto& entry : markers)
    {
        // Compares addresses, so a different marker registered under the same name would fail.
        EXPECT_EQ(manager.FindMarker(entry.name), entry.marker) << entry.name;
        EXPECT_NE(entry.marker->GetId(), kInvalidProfilerMarkerId) << entry.name;
    }
    if (!hadManager)
        ProfilerManager::Destroy();
}
