// Combining meshes: refused inputs and targets, the union of channels with their fills, normal
// and tangent transforms by scale class, mirrored winding, lightmap tiling, skin data with
// offset bones, and the index format of large results.
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include <cmath>
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The defaults, identity and sub-mesh 0, let most calls name only the mesh. A null mesh goes
// through unchecked, which the test of refused inputs relies on. A field not set here, such as
// lightmapTilingOffset, is set by the caller on the returned copy.
CombineInstance Instance(Mesh* mesh, const Matrix4x4f& matrix = Matrix4x4f::identity, int32_t subMesh = 0)
{
    CombineInstance instance;
    instance.mesh = mesh;
    instance.subMeshIndex = subMesh;
    instance.matrix = matrix;
    return instance;
}

// The determinant is x * y * z, so Scale(-1, 1, 1) has determinant -1 and counts as mirrored,
// while Scale(2, 1, 1) is the non-uniform case.
Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = x;
    m.Get(1, 1) = y;
    m.Get(2, 2) = z;
    return m;
}

// Order is kept, and the expected values depend on it: it decides which vertices, bones and
// sub-meshes of the result belong to which input.
dynamic_array<CombineInstance> CombineList(std::initializer_list<CombineInstance> items)
{
    dynamic_array<CombineInstance> list(kMemTempAlloc);
    for (const CombineInstance& item : items)
        list.push_back(item);
    return list;
}
} // namespace

class MeshCombinerTest : public MeshTest
{
protected:
    // Seen from +z the corners run counter-clockwise. With three vertices per triangle, the
    // indices of the n-th combined instance start at 3 * n, counting from 0.
    Mesh* Triangle(const char* name = "Triangle")
    {
        return NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kMeshTopologyTriangles, name);
    }
};

TEST_F(MeshCombinerTest, RefusedInputsAreSkippedWithTheirMessages)
{
    Mesh* good = Triangle("Good");
    Mesh* unreadable = Triangle("Locked");
    unreadable->SetIsReadable(false);
    Mesh* empty = NewMesh("Empty");
    // With one sub-mesh the default index 0 is in range, so the missing vertices are the reason
    // left for skipping this mesh.
    empty->SetSubMeshCount(1, false);
    Mesh* target = NewMesh("Target");
    LogCapture capture;
    // Four instances to skip come before the good one, so a refusal must not end the whole call.
    // The null message gives the position in the list, the others the mesh name.
    CombineMeshes(CombineList({Instance(nullptr), Instance(good, Matrix4x4f::identity, 3), Instance(unreadable),
                        Instance(empty), Instance(good)}),
                  *target, false, false);
    EXPECT_TRUE(capture.Contains("Combine mesh instance 0 is null."));
    EXPECT_TRUE(capture.Contains("Submesh index 3 is invalid for mesh Good."));
    EXPECT_TRUE(capture.Contains("Cannot combine mesh that does not allow access: Locked"));
    EXPECT_FALSE(capture.Contains("Empty")) << "a mesh without vertices is skipped silently";
    EXPECT_EQ(target->GetVertexCount(), 3u);
    // Sub-meshes are not merged here, so a skipped instance that still left an empty sub-mesh
    // behind would raise this count above 1.
    EXPECT_EQ(target->GetSubMeshCount(), 1);
}

TEST_F(MeshCombinerTest, ATargetThatIsAlsoAnInputIsLeftUnchanged)
{
    Mesh* other = Triangle("Other");
    Mesh* target = NewMesh(Quad(), {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles, "Target");
    LogCapture capture;
    // The valid input comes first and the target second. The whole call must be refused before
    // anything is written, as dropping just the second instance would replace the quad with the
    // triangle.
    CombineMeshes(CombineList({Instance(other), Instance(target)}), *target, true, false);
    EXPECT_TRUE(capture.Contains("Cannot combine into a mesh that is also in the CombineInstances input: Target"));
    EXPECT_EQ(Positions(*target), Quad());
    EXPECT_EQ(Indices(*target, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    target->SetIsReadable(false);
    capture.Clear();
    // The target is no longer among the inputs, so lack of access is the ground for this refusal.
    // A count of 4 is still the quad; a combine that went ahead would leave 3.
    CombineMeshes(CombineList({Instance(other)}), *target, true, false);
    EXPECT_TRUE(capture.Contains("Cannot combine into mesh that does not allow access: Target"));
    EXPECT_EQ(target->GetVertexCount(), 4u);
}

TEST_F(MeshCombinerTest, ANegativeDeterminantReversesTheWindingEvenWithoutTransforming)
{
    Mesh* a = Triangle();
    Mesh* target = NewMesh("Target");
    // The third argument merges everything into one sub-mesh and the fourth applies the matrices.
    // The second instance's 0, 1, 2 become 3, 4, 5 by the vertex offset and then 5, 4, 3 by the
    // mirrored matrix, although the matrix is not applied to positions.
    CombineMeshes(CombineList({Instance(a), Instance(a, Scale(-1, 1, 1))}), *target, true, false);
    EXPECT_EQ(Indices(*target, 0), (std::vector<uint32_t>{0, 1, 2, 5, 4, 3}));
    const std::vector<Vector3f> positions = Positions(*target);
    EXPECT_EQ(positions[4], Vector3f(1, 0, 0)) << "positions are copied when not transforming";
    // Combining into the same target again replaces its contents, so the indices start at 0 once
    // more. Mirroring x turns a counter-clockwise triangle clockwise, and the reversed order 2, 1,
    // 0 turns it back.
    CombineMeshes(CombineList({Instance(a, Scale(-1, 1, 1))}), *target, false, true);
    EXPECT_EQ(Positions(*target)[1], Vector3f(-1, 0, 0));
    EXPECT_EQ(Indices(*target, 0), (std::vector<uint32_t>{2, 1, 0}));
}

TEST_F(MeshCombinerTest, NormalsAndTangentsFollowTheScaleClass)
{
    Mesh* a = Triangle();
    // A normal with equal x and y changes direction under unequal scaling, whereas one along an
    // axis would look right even with the wrong matrix. The tangent's w of -1 likewise shows
    // whether the sign is carried over.
    const std::vector<Vector3f> normals(3, Normalize(Vector3f(1, 1, 0)));
    a->SetNormals(normals.data(), 3);
    const std::vector<Vector4f> tangents(3, Vector4f(1, 0, 0, -1));
    a->SetTangents(tangents.data(), 3);
    struct Case
    {
        const char* what;
        Matrix4x4f matrix;
        Vector3f normal;
        Vector4f tangent;
    };
    const float h = std::sqrt(0.5f);
    // In the non-uniform row (0.5, 1, 0) normalises to about (0.447, 0.894, 0). Using the matrix
    // itself on the normal would give (0.894, 0.447, 0), so the two methods cannot be confused.
    // The tangent does go through the matrix: (2, 0, 0) is normalised back to (1, 0, 0).
    const Case cases[] = {
        {"no scale", Matrix4x4f::identity, Vector3f(h, h, 0), Vector4f(1, 0, 0, -1)},
        {"uniform scale: columns divided by their length", Scale(3, 3, 3), Vector3f(h, h, 0), Vector4f(1, 0, 0, -1)},
        // Inverse transpose of diag(2, 1, 1) on (h, h, 0) is (h/2, h, 0), normalised.
        {"non-uniform scale", Scale(2, 1, 1), Normalize(Vector3f(0.5f, 1, 0)), Vector4f(1, 0, 0, -1)},
        {"mirroring keeps the tangent's w", Scale(-1, 1, 1), Vector3f(-h, h, 0), Vector4f(-1, 0, 0, -1)},
    };
    for (const Case& c : cases)
    {
        Mesh* target = NewMesh("Target");
        CombineMeshes(CombineList({Instance(a, c.matrix)}), *target, true, true);
        std::vector<Vector3f> n(3);
        target->GetNormals(n.data());
        std::vector<Vector4f> t(3);
        target->GetTangents(t.data());
        // Normalising rounds, hence the tolerance, but w is passed on untouched and must match
        // exactly. Vertex 0 stands for all three because they share one normal and one tangent.
        EXPECT_NEAR(n[0].x, c.normal.x, 1e-5) << c.what;
        EXPECT_NEAR(n[0].y, c.normal.y, 1e-5) << c.what;
        EXPECT_NEAR(t[0].x, c.tangent.x, 1e-5) << c.what;
        EXPECT_EQ(t[0].w, c.tangent.w) << c.what;
    }
}

TEST_F(MeshCombinerTest, ChannelsOneInputLacksAreFilledAndLightmapsTiled)
{
    Mesh* plain = Triangle("Plain");
    Mesh* rich = Triangle("Rich");
    const std::vector<ColorRGBA32> red(3, ColorRGBA32(255, 0, 0, 255));
    rich->SetColors32(red.data(), 3);
    const float uv0[6] = {0, 0, 1, 0, 0, 1};
    rich->SetUV(0, uv0, 2, 3);
    plain->SetUV(0, uv0, 2, 3);
    const float uv3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    rich->SetUV(3, uv3, 3, 3);
    CombineInstance tiled = Instance(plain);
    // x and y scale the coordinates, z and w shift them. Vertex 1 has u = 1, so its lightmap u is
    // 1 * 0.5 + 0.25 = 0.75.
    tiled.lightmapTilingOffset = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
    Mesh* target = NewMesh("Target");
    CombineMeshes(CombineList({tiled, Instance(rich)}), *target, true, false);
    ASSERT_EQ(target->GetVertexCount(), 6u);
    std::vector<ColorRGBA32> colors(6);
    target->GetColors32(colors.data());
    // Vertices 0 to 2 come from the plain mesh and 3 to 5 from the red one. Green tells them
    // apart: 255 in white, 0 in red.
    EXPECT_EQ(colors[0].g, 255) << "no colours: opaque white";
    EXPECT_EQ(colors[3].g, 0);
    // Neither input has set 1, and one tiled instance is enough to add it for the whole target.
    ASSERT_TRUE(target->HasChannel(kShaderChannelTexCoord0 + 1)) << "a tiled lightmap adds texture coordinate 1";
    std::vector<float> uv1(12);
    target->GetUV(1, 2, uv1.data());
    EXPECT_EQ(uv1[2], 1.0f * 0.5f + 0.25f) << "from the primary coordinates, scaled and offset";
    EXPECT_EQ(target->GetVertexData().GetChannel(kShaderChannelTexCoord0 + 3).GetDimension(), 3);
    // Six vertices of three floats: out3[3] to out3[5] are vertex 1 of the plain mesh, its (1, 0)
    // widened to (1, 0, 0). Index 9 + 3 skips the plain mesh's nine floats and lands on vertex 1
    // of the rich one, whose first value is 4.
    std::vector<float> out3(18);
    target->GetUV(3, 3, out3.data());
    EXPECT_EQ(out3[3], 1.0f) << "the plain mesh fills set 3 from the nearest lower set it has: set 0";
    EXPECT_EQ(out3[5], 0.0f) << "components past the source's own are zero";
    EXPECT_EQ(out3[9 + 3], 4.0f);
}

TEST_F(MeshCombinerTest, SkinDataConcatenatesBindPosesAndOffsetsBones)
{
    Mesh* skinned = Triangle("Skinned");
    // The two poses differ so that their order can be checked after combining.
    Matrix4x4f poses[2] = {Matrix4x4f::identity, Scale(2, 2, 2)};
    skinned->SetBindPoses(poses, 2);
    BoneWeights4 weights[3] = {};
    // The vertices follow bones 0, 1 and 0 with full weight; the other influences stay zero from
    // the initialiser.
    for (int v = 0; v < 3; ++v)
        weights[v].weight[0] = 1.0f, weights[v].boneIndex[0] = v % 2;
    ASSERT_TRUE(skinned->SetBoneWeights(weights, 3));
    skinned->GetBoneNameHashesForWrite().push_back(7);
    skinned->GetBoneNameHashesForWrite().push_back(8);
    skinned->SetRootBoneNameHash(99);
    Mesh* plain = Triangle("Plain");
    Mesh* target = NewMesh("Target");
    // Vertices 0 to 2 and 6 to 8 are skinned, 3 to 5 are not. The plain mesh adds no bind poses,
    // so the total is 2 + 0 + 2 = 4. Poses and name hashes are appended even when equal, which is
    // why 7 and 8 appear twice.
    CombineMeshes(CombineList({Instance(skinned), Instance(plain), Instance(skinned)}), *target, false, false);
    ASSERT_EQ(target->GetBindPoses().size(), 4u);
    EXPECT_EQ(target->GetBindPoses()[3].Get(0, 0), 2.0f);
    EXPECT_EQ(std::vector<uint32_t>(target->GetBoneNameHashes().begin(), target->GetBoneNameHashes().end()),
              (std::vector<uint32_t>{7, 8, 7, 8}));
    EXPECT_EQ(target->GetRootBoneNameHash(), 99u);
    const auto* out = static_cast<const BoneWeights4*>(
        const_cast<SharedMeshData&>(target->GetSharedMeshData()).GetBoneWeights(4));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[1].boneIndex[0], 1);
    EXPECT_EQ(out[4].weight[0], 0.0f) << "an input without skin data gets zero weights";
    // Vertex 7 is vertex 1 of the second skinned input: its bone 1 moves up by the two poses
    // already there and becomes 3. Without the offset it would follow the first input's bone.
    EXPECT_EQ(out[7].boneIndex[0], 3) << "the second skinned input's bones start after the first's";
    EXPECT_EQ(target->GetSubMeshCount(), 3);
    // Unmerged sub-meshes still index the target's shared vertices, so the third one starts at 6.
    EXPECT_EQ(Indices(*target, 2), (std::vector<uint32_t>{6, 7, 8}));
}

TEST_F(MeshCombinerTest, MoreVerticesThan16BitIndicesNameGive32BitIndices)
{
    // One grid has 40000 vertices and fits 16-bit indices; two have 80000 and do not. The target
    // must therefore choose its format from the combined count and not from that of its inputs.
    const uint32_t side = 200;
    std::vector<Vector3f> positions(side * side);
    for (uint32_t i = 0; i < positions.size(); ++i)
        positions[i] = Vector3f(float(i % side), float(i / side), 0);
    Mesh* grid = NewMesh(positions, {0, 1, side * side - 1});
    ASSERT_EQ(grid->GetIndexFormat(), kIndexFormatUInt16);
    Mesh* target = NewMesh("Target");
    CombineMeshes(CombineList({Instance(grid), Instance(grid)}), *target, true, false);
    EXPECT_EQ(target->GetIndexFormat(), kIndexFormatUInt32);
    // The last index is 39999 + 40000 = 79999. Cut to 16 bits it would be 14463, a valid vertex
    // but the wrong one.
    EXPECT_EQ(Indices(*target, 0).back(), 2 * side * side - 1) << "not cut to its low 16 bits";
}

TEST_F(MeshCombinerTest, SourceChannelsInOtherFormatsAreConverted)
{
    Mesh* a = Triangle();
    ChannelFormat formats[kShaderChannelCount];
    // Starting from the defaults keeps the layout of the other channels, so just positions and set
    // 0 become half floats.
    std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
    formats[kShaderChannelVertex] = ChannelFormat{kVertexFormatFloat16, 4};
    formats[kShaderChannelTexCoord0] = ChannelFormat{kVertexFormatFloat16, 2};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    a->SetUV(0, uv, 2, 3);
    // Count and channels stay the same and the formats change, so the positions and coordinates
    // already stored are converted in place. They are 0 and 1, which half floats hold exactly, so
    // the results can be compared without a tolerance.
    a->ResizeVertices(3, a->GetAvailableChannels(), ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0),
                      formats);
    Mesh* target = NewMesh("Target");
    CombineMeshes(CombineList({Instance(a, Scale(2, 2, 2))}), *target, true, true);
    EXPECT_EQ(Positions(*target)[1], Vector3f(2, 0, 0));
    std::vector<float> out(6);
    target->GetUV(0, 2, out.data());
    EXPECT_EQ(out[2], 1.0f);
}
