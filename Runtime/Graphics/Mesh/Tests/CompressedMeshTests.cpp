// The packed mesh form: the bit layout and quantisation of the packed vectors, the weight
// encoding in 31ths, the colour channel's format on the way back, and the consistency checks
// that refuse a record before the mesh is touched.
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include <cmath>
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<uint32_t> Items(const PackedBitVectorInt& v)
{
    std::vector<uint32_t> out(v.m_NumItems);
    PackedBitVector::UnpackInts(v, out.data());
    return out;
}

// The raw items of a float vector, before scaling.
std::vector<uint32_t> RawItems(const PackedBitVectorFloat& v)
{
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < v.m_NumItems; ++k)
    {
        uint32_t q = 0;
        for (int b = 0; b < v.m_BitSize; ++b)
        {
            // Item k starts at bit k * m_BitSize, counted from the lowest bit of byte 0, and may
            // run over into the next byte. With 3-bit items, item 2 covers bits 6 to 8, so its top
            // bit is the lowest bit of byte 1. The product is taken in 64 bits so that a large
            // item count cannot wrap it.
            const uint64_t bit = uint64_t(k) * v.m_BitSize + uint64_t(b);
            q |= uint32_t((v.m_Data[bit / 8] >> (bit % 8)) & 1u) << b;
        }
        out.push_back(q);
    }
    return out;
}
} // namespace

TEST(PackedBitVector, FloatsQuantiseOverTheirRange)
{
    const float values[3] = {0.0f, 0.5f, 1.0f};
    PackedBitVectorFloat v;
    PackedBitVector::PackFloats(v, values, 1, 4, 3, 2, 0);
    EXPECT_EQ(v.m_BitSize, 2);
    EXPECT_EQ(v.m_Range, 1.0f);
    EXPECT_EQ(v.m_Start, 0.0f);
    // Two bits give the steps 0 to 3 over the range. 0.5 * 3 is 1.5, which rounds up to 2, and 2 /
    // 3 is the 0.6667 that comes back below. The two ends are exact.
    EXPECT_EQ(RawItems(v), (std::vector<uint32_t>{0, 2, 3}));
    ASSERT_EQ(v.m_Data.size(), 1u);
    EXPECT_EQ(v.m_Data[0], 0x38) << "least significant bit first: 00 10 11";
    float out[3];
    PackedBitVector::UnpackFloats(v, out, 1, 4, 0, -1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[1], 0.6667f, 1e-4);
    EXPECT_EQ(out[2], 1.0f);
}

TEST(PackedBitVector, EqualFloatsTakeNoBits)
{
    // With no spread the range is 0 and m_Start alone carries the value, so the 16 bits asked for
    // are dropped. Unpacking then has to fill the outputs without reading m_Data, which is empty.
    const float values[5] = {2.5f, 2.5f, 2.5f, 2.5f, 2.5f};
    PackedBitVectorFloat v;
    PackedBitVector::PackFloats(v, values, 1, 4, 5, 16, 0);
    EXPECT_EQ(v.m_BitSize, 0);
    EXPECT_TRUE(v.m_Data.empty());
    float out[5] = {};
    PackedBitVector::UnpackFloats(v, out, 1, 4, 0, -1);
    for (float f : out)
        EXPECT_EQ(f, 2.5f);
}

TEST(PackedBitVector, BitSizesOfIntsAndRangeAdjustedFloats)
{
    struct IntCase
    {
        std::vector<uint32_t> values;
        int bits;
    };
    // The width is that of the largest value: 5 is binary 101 and takes 3 bits, 255 takes 8, and
    // zeros alone take none.
    const IntCase ints[] = {{{0, 0, 0}, 0}, {{5}, 3}, {{1, 255, 3}, 8}, {{0xFFFFFFFFu}, 32}};
    for (const IntCase& c : ints)
    {
        PackedBitVectorInt v;
        PackedBitVector::PackInts(v, c.values.data(), uint32_t(c.values.size()));
        EXPECT_EQ(v.m_BitSize, c.bits);
        EXPECT_EQ(v.m_Data.size(), (c.values.size() * size_t(c.bits) + 7) / 8);
        EXPECT_EQ(Items(v), c.values);
    }
    const float uvs[3] = {0.0f, 3.0f, 8.0f};
    PackedBitVectorFloat v;
    PackedBitVector::PackFloats(v, uvs, 3, 0, 1, 10, PackedBitVector::kAdjustBitsToRange);
    // The range of 8 is 2 to the power 3, so the flag adds three bits to the 10 asked for and the
    // step stays close to that of a unit range. Asking for 22 would give 25, which is cut to 24.
    EXPECT_EQ(v.m_BitSize, 13);
    PackedBitVector::PackFloats(v, uvs, 3, 0, 1, 22, PackedBitVector::kAdjustBitsToRange);
    EXPECT_EQ(v.m_BitSize, 24) << "never more than 24 bits";
}

TEST(PackedBitVector, QuaternionsRoundTripWithinTheirPrecision)
{
    const float q[8] = {0.5f, -0.5f, 0.5f, 0.5f, 0.0f, 0.0f, -0.8f, 0.6f};
    PackedBitVectorQuat v;
    PackedBitVector::PackQuaternions(v, q, 2);
    // Each quaternion takes 32 bits. The comparison below is by component, so a result with its
    // four signs flipped would fail even though it is the same rotation.
    EXPECT_EQ(v.m_Data.size(), 8u);
    float out[8];
    PackedBitVector::UnpackQuaternions(v, out);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], q[i], 4e-3) << i;
}

class CompressedMeshTest : public MeshTest
{
protected:
    // The parameter is a reference to an array of exactly four, one entry per vertex of the quad,
    // so another length does not compile.
    Mesh* SkinnedQuad(const BoneWeights4 (&weights)[4])
    {
        Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
        EXPECT_TRUE(mesh->SetBoneWeights(weights, 4));
        return mesh;
    }
};

TEST_F(CompressedMeshTest, WeightsPackIn31thsAndDecodeToTheirSums)
{
    BoneWeights4 weights[4] = {};
    // Weights are stored in 31ths until the sum reaches 31 or three are written, the fourth being
    // the remainder. Row 0 gives 15 and 16, so that 15.5 twice still sums to 31. Row 1 gives 12, 9
    // and 6 from 12.4, 9.3 and 6.2, which leaves 4 unstored. The rows of zeros and of one give a
    // single 31 each.
    const float rows[4][4] = {{0.5f, 0.5f, 0, 0}, {0.4f, 0.3f, 0.2f, 0.1f}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 4; ++k)
        {
            weights[v].weight[k] = rows[v][k];
            // Index 10 * v + k names its own vertex and slot, so the packed list shows which slots
            // were kept: two for vertex 0, four for vertex 1 and one for each of the others.
            weights[v].boneIndex[k] = 10 * v + k;
        }
    Mesh* mesh = SkinnedQuad(weights);
    CompressedMesh packed;
    CompressedMesh::Compress(packed, *mesh, kMeshCompressionBits[1]);
    EXPECT_EQ(Items(packed.m_Weights), (std::vector<uint32_t>{15, 16, 12, 9, 6, 31, 31}));
    EXPECT_EQ(Items(packed.m_BoneIndices), (std::vector<uint32_t>{0, 1, 10, 11, 12, 13, 20, 30}));

    Mesh* read = NewMesh("Read");
    ASSERT_TRUE(CompressedMesh::Decompress(packed, *read));
    std::vector<BoneWeights4> out(4);
    const auto* decoded = static_cast<const BoneWeights4*>(
        const_cast<SharedMeshData&>(read->GetSharedMeshData()).GetBoneWeights(4));
    ASSERT_NE(decoded, nullptr);
    EXPECT_FLOAT_EQ(decoded[0].weight[0], 15.0f / 31);
    EXPECT_FLOAT_EQ(decoded[0].weight[1], 16.0f / 31);
    EXPECT_EQ(decoded[0].weight[2], 0.0f);
    EXPECT_FLOAT_EQ(decoded[1].weight[3], 4.0f / 31);
    EXPECT_EQ(decoded[1].boneIndex[3], 13);
    EXPECT_EQ(decoded[2].weight[0], 1.0f) << "all-zero weights: full weight on the first bone";
    EXPECT_EQ(decoded[2].boneIndex[0], 20);
    EXPECT_EQ(decoded[3].boneIndex[0], 30);
}

TEST_F(CompressedMeshTest, ChannelsComeBackNearTheirValues)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
    // The first two normals differ in the sign of z alone. In a unit vector x and y fix z up to
    // its sign, so a lost sign would show up below as an error of 2.
    const std::vector<Vector3f> normals = {{0, 0, 1}, {0, 0, -1}, {0.6f, 0, 0.8f}, {0, 1, 0}};
    mesh->SetNormals(normals.data(), 4);
    const std::vector<Vector4f> tangents = {{1, 0, 0, 1}, {0, 0.6f, -0.8f, -1}, {1, 0, 0, -1}, {0, 1, 0, 1}};
    mesh->SetTangents(tangents.data(), 4);
    const float uv3[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0.5f, 0, 1, 8};
    mesh->SetUV(0, uv3, 3, 4);
    CompressedMesh packed;
    CompressedMesh::Compress(packed, *mesh, kMeshCompressionBits[1]);
    EXPECT_EQ(packed.m_UVInfo, 0x6u) << "set 0 present with 3 components";

    Mesh* read = NewMesh("Read");
    ASSERT_TRUE(CompressedMesh::Decompress(packed, *read));
    EXPECT_EQ(read->GetVertexCount(), 4u);
    EXPECT_EQ(Indices(*read, 0).size(), 0u) << "sub-meshes are not part of the packed form";
    // Six indices of 2 bytes make 12. The bytes are restored, but with no sub-mesh covering them
    // Indices has nothing to return.
    EXPECT_EQ(read->GetSharedMeshData().m_IndexBuffer.size(), 12u);
    const std::vector<Vector3f> p = Positions(*read);
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((&p[size_t(v)].x)[k], (&Quad()[size_t(v)].x)[k], 1e-5);
    std::vector<Vector3f> n(4);
    read->GetNormals(n.data());
    std::vector<Vector4f> t(4);
    read->GetTangents(t.data());
    for (size_t v = 0; v < 4; ++v)
    {
        EXPECT_NEAR(n[v].z, normals[v].z, 2e-2) << v;
        EXPECT_NEAR(t[v].z, tangents[v].z, 2e-2) << v;
        EXPECT_EQ(t[v].w, tangents[v].w) << v;
    }
    EXPECT_EQ(read->GetVertexData().GetChannel(kShaderChannelTexCoord0).GetDimension(), 3);
    float uv[12];
    read->GetUV(0, 3, uv);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(uv[i], uv3[i], 1e-3) << i;
}

TEST_F(CompressedMeshTest, ColoursOutsideTheUnitRangeComeBackAsFloats)
{
    struct Case
    {
        float red;
        uint8_t format;
    };
    for (const Case& c : {Case{0.5f, kVertexFormatUNorm8}, Case{1.5f, kVertexFormatFloat}})
    {
        Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
        // Red alone varies and the other components lie within 0 to 1, so red decides the
        // channel's format.
        const std::vector<ColorRGBAf> colors(4, ColorRGBAf(c.red, 0.25f, 1.0f, 1.0f));
        mesh->SetColors(colors.data(), 4);
        CompressedMesh packed;
        CompressedMesh::Compress(packed, *mesh, kMeshCompressionBits[2]);
        Mesh* read = NewMesh("Read");
        ASSERT_TRUE(CompressedMesh::Decompress(packed, *read));
        EXPECT_EQ(read->GetVertexData().GetChannel(kShaderChannelColor).format, c.format) << c.red;
        std::vector<ColorRGBAf> out(4);
        read->GetColors(out.data());
        EXPECT_NEAR(out[3].r, c.red, 1e-2);
    }
}

TEST_F(CompressedMeshTest, InconsistentRecordsAreRefusedWithTheMeshUnchanged)
{
    struct Case
    {
        const char* what;
        void (*corrupt)(CompressedMesh&);
    };
    const Case cases[] = {
        {"7 position items", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 7; }},
        {"normals of another count", [](CompressedMesh& c) { c.m_Normals.m_NumItems -= 2; }},
        {"normal signs of another count", [](CompressedMesh& c) { c.m_NormalSigns.m_NumItems = 1; }},
        {"colours of another count", [](CompressedMesh& c) { c.m_FloatColors.m_NumItems = 3; }},
        {"texture coordinates past their layout", [](CompressedMesh& c) { c.m_UVInfo |= 0x50; }},
        {"texture coordinates without layout", [](CompressedMesh& c) { c.m_UV.m_NumItems = 7; }},
        {"an index past the vertices",
         [](CompressedMesh& c) {
             uint32_t values[3] = {0, 1, 4};
             PackedBitVector::PackInts(c.m_Triangles, values, 3);
         }},
        {"weights for a vertex too many",
         [](CompressedMesh& c) {
             // One 31 completes a vertex, so five of them describe five vertices for a mesh of
             // four. Five bone indices go with them, so the two lists agree and the vertex count
             // is what fails.
             std::vector<uint32_t> w(5, 31), b(5, 0);
             PackedBitVector::PackInts(c.m_Weights, w.data(), 5);
             PackedBitVector::PackInts(c.m_BoneIndices, b.data(), 5);
         }},
        {"bone indices missing",
         [](CompressedMesh& c) {
             std::vector<uint32_t> w(4, 31), b(3, 0);
             PackedBitVector::PackInts(c.m_Weights, w.data(), 4);
             PackedBitVector::PackInts(c.m_BoneIndices, b.data(), 3);
         }},
        {"bytes shorter than the items", [](CompressedMesh& c) { c.m_Vertices.m_Data.pop_back(); }},
        {"a float bit size above 24", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 25; }},
        {"an integer bit size above 32", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 33; }},
        {"a flat vector of a billion items", [](CompressedMesh& c) {
             // At bit size 0 the items need no bytes, so an empty m_Data is long enough, and
             // 3000000000 is a multiple of three. The count itself has to be refused, before room
             // for a billion vertices is asked for.
             c.m_Vertices.m_NumItems = 3000000000u;
             c.m_Vertices.m_BitSize = 0;
             c.m_Vertices.m_Data.clear();
         }},
    };
    Mesh* source = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
    const std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    source->SetNormals(normals.data(), 4);
    const std::vector<ColorRGBAf> colors(4, ColorRGBAf(1, 0, 0, 1));
    source->SetColors(colors.data(), 4);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    source->SetUV(0, uv, 2, 4);
    CompressedMesh good;
    CompressedMesh::Compress(good, *source, kMeshCompressionBits[1]);
    {
        // The unchanged record must decode first; otherwise the refusals below could come from the
        // record and not from the one change made to it.
        Mesh* check = NewMesh("Check");
        ASSERT_TRUE(CompressedMesh::Decompress(good, *check));
    }
    for (const Case& c : cases)
    {
        CompressedMesh bad = good;
        c.corrupt(bad);
        // The target has two vertices at places the quad does not use, so a partial write by a
        // refused decode would change the count or the values read below.
        Mesh* target = NewMesh({{7, 7, 7}, {8, 8, 8}}, {0, 1, 0}, kMeshTopologyTriangles, "Target");
        LogCapture capture;
        EXPECT_FALSE(CompressedMesh::Decompress(bad, *target)) << c.what;
        EXPECT_TRUE(capture.Contains("Corrupt compressed mesh")) << c.what;
        EXPECT_EQ(Positions(*target), (std::vector<Vector3f>{{7, 7, 7}, {8, 8, 8}})) << c.what;
        EXPECT_EQ(Indices(*target, 0), (std::vector<uint32_t>{0, 1, 0})) << c.what;
    }
}

TEST_F(CompressedMeshTest, AnUnknownIndexFormatSkipsOnlyTheIndices)
{
    Mesh* source = NewMesh(Quad(), {0, 1, 2});
    CompressedMesh packed;
    CompressedMesh::Compress(packed, *source, kMeshCompressionBits[3]);
    Mesh* target = NewMesh({{7, 7, 7}}, {0, 0, 0}, kMeshTopologyTriangles, "Target");
    // The format is overwritten after the mesh was built, so its three indices are already stored
    // as 6 bytes.
    const_cast<SharedMeshData&>(target->GetSharedMeshData()).m_IndexFormat = 5;
    LogCapture capture;
    EXPECT_TRUE(CompressedMesh::Decompress(packed, *target));
    EXPECT_TRUE(capture.Contains("Unknown mesh index format 5"));
    EXPECT_EQ(target->GetVertexCount(), 4u);
    EXPECT_EQ(target->GetSharedMeshData().m_IndexBuffer.size(), 6u) << "the old index bytes stay";
}

TEST(PackedBitVector, NotANumberAndInfiniteRangesQuantiseToTheStart)
{
    // The NaN must not spread into the range: its neighbours 0 and 1 come back exactly when the
    // range is still 0 to 1.
    const float values[3] = {0.0f, std::nanf(""), 1.0f};
    PackedBitVectorFloat v;
    PackedBitVector::PackFloats(v, values, 1, 4, 3, 8, PackedBitVector::kAdjustBitsToRange);
    float out[3];
    PackedBitVector::UnpackFloats(v, out, 1, 4, 0, -1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 1.0f);
    // 3e38 minus -3e38 is 6e38, above the largest float of about 3.4e38, so the range is infinite.
    // The bit count derived from it must stop at the limit.
    const float wide[2] = {-3e38f, 3e38f};
    PackedBitVector::PackFloats(v, wide, 1, 4, 2, 10, PackedBitVector::kAdjustBitsToRange);
    EXPECT_EQ(v.m_BitSize, PackedBitVector::kMaxFloatBits);
}

TEST_F(CompressedMeshTest, ALayoutWithoutVerticesDecodesToAnEmptyMesh)
{
    CompressedMesh packed;
    // The layout announces three floats per vertex, but for zero vertices that asks for zero
    // items, so the record is consistent and is accepted.
    packed.m_UVInfo = 0x6;
    const float none[1] = {1.0f};
    PackedBitVector::PackFloats(packed.m_FloatColors, none, 4, 16, 0, 8, 0);
    Mesh* target = NewMesh({{7, 7, 7}}, {0, 0, 0}, kMeshTopologyTriangles, "Target");
    EXPECT_TRUE(CompressedMesh::Decompress(packed, *target));
    EXPECT_EQ(target->GetVertexCount(), 0u);
}
