// The instanced packers: the bytes each instance's struct receives from render nodes and from a
// draw call's arrays, merged groups, element conversions, and the members they refuse.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/2D/SpriteRendererNode.h"
#include "Runtime/GfxDevice/InstancedDrawCallData.h"
#include "Runtime/GfxDevice/InstancedPropertyList.h"
#include "Runtime/GfxDevice/InstancedPropertyPacking.h"
#include "Runtime/GfxDevice/Tests/TestRenderNodes.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
int32_t Id(const char* name)
{
    return FastPropertyName::FromName(name).index;
}

// Copies the bytes instead of casting the pointer, which would break the aliasing rules. The
// offset is in bytes.
float FloatAt(const std::vector<uint8_t>& bytes, size_t at)
{
    float value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Like FloatAt for other element types; T must be trivially copyable.
template <typename T>
T ValueAt(const std::vector<uint8_t>& bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// Only the address matters: it gives nodes a draw callback that differs from the sprite
// renderer's.
void DrawOtherNode(const RenderNodeQueue&, uint32_t, uint32_t, int) {}

// Nodes with their entries: slot 0 the item, slots 1-7 SH, 8 occlusion, 9-10 lightmaps.
struct NodeFixture
{
    // 1 item + 7 SH + 1 occlusion + 2 lightmap slots = 11 entries per instance.
    static constexpr int kStride = 11;
    std::vector<RenderNode> nodes;
    std::vector<InstanceEntrySlot> entries;
    InstancedNodeSource source;

    // The source keeps raw pointers into the two vectors, so neither may be resized once the
    // fixture is built, and a copied fixture would still point at the first one's data.
    explicit NodeFixture(int count) : nodes(static_cast<size_t>(count), MakeTestRenderNode()), entries(static_cast<size_t>(count * kStride))
    {
        for (int i = 0; i < count; ++i)
        {
            // The item of instance i names node i, so what a test sets on nodes[1] shows up in
            // instance 1.
            WriteBatchItem(entries[static_cast<size_t>(i * kStride)],
                           RenderBatchItem{static_cast<uint32_t>(i), 0, 0, 0});
            // Each value encodes its place as 100 * instance + 10 * slot + component: 123 is
            // instance 1, slot 2, component 3. No two places share a value, so a wrong slot or
            // instance is visible in the result.
            for (int s = 1; s < kStride; ++s)
                for (int c = 0; c < 4; ++c)
                    entries[static_cast<size_t>(i * kStride + s)].values[c] = static_cast<float>(100 * i + 10 * s + c);
        }
        source.entries = entries.data();
        source.stride = kStride;
        source.nodes = nodes.data();
        source.nodeCount = static_cast<uint32_t>(count);
        // The seven slots follow the order SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC, so SHAg is
        // read from slot 2 and SHC from slot 7.
        for (int s = 0; s < 7; ++s)
            source.shSlots[s] = 1 + s;
        source.occlusionSlot = 8;
        source.lightmapSlots[0] = 9;
        source.lightmapSlots[1] = 10;
    }

    // The buffer holds just the packed range, so instance first lands at byte 0. There is a base
    // for buffer 0 alone, hence lists packed here must put their members in that buffer.
    std::vector<uint8_t> Pack(const InstancedPropertyList& list, int stride, int first, int count,
                              const ShaderPropertySheet* shared = nullptr)
    {
        // The filler 0xCD lets tests tell bytes that were never written from zeros that were.
        std::vector<uint8_t> buffer(static_cast<size_t>(stride * count), 0xCD);
        uint8_t* bases[] = {buffer.data()};
        PackInstancedPropertiesFromNodes(list, bases, first, count, shared, source);
        return buffer;
    }
};

// The three sources are tried in order for each member. Node 1 has its own color and gets red,
// nodes 0 and 2 fall back to the shared grey, and _PackScale is in neither sheet and becomes 0.
TEST(InstancedPacking, OrdinaryValuesComeFromTheRendererThenTheSharedSheetElseZeros)
{
    const int32_t color = Id("_PackColor");
    const int32_t scale = Id("_PackScale");
    ShaderPropertySheet own(kMemShader);
    const float red[4] = {1, 0, 0, 1};
    own.SetVector(color, red, 0);
    ShaderPropertySheet shared(kMemShader);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    shared.SetVector(color, grey, 0);
    NodeFixture fixture(3);
    fixture.nodes[1].customProperties.sheet = &own;
    fixture.nodes[1].customProperties.hashWord = 7u << 1;
    InstancedPropertyList list;
    list.Add(color, 0, 0, 1, 4, 32, 0);
    list.Add(scale, 0, 0, 1, 1, 32, 16);
    const std::vector<uint8_t> out = fixture.Pack(list, 32, 0, 3, &shared);

    const float expected[3][5] = {{0.5f, 0.5f, 0.5f, 1, 0}, {1, 0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(FloatAt(out, static_cast<size_t>(32 * i + 4 * c)), expected[i][c]) << i << "," << c;
    // The members end at 16 + 4 = 20 while the stride is 32, so byte 20 is the first one of the
    // gap.
    EXPECT_EQ(out[20], 0xCD) << "nothing written past the members";
}

TEST(InstancedPacking, NodeBuiltinsFillTheirMembers)
{
    NodeFixture fixture(2);
    // This value shows that the mask is copied bit for bit into a member declared as float. A
    // conversion to float could not keep both the top and the lowest bit.
    fixture.nodes[0].rendererData.renderingLayerMask = 0x80000001u;
    fixture.nodes[0].lodFade = 0x9000;
    fixture.nodes[1].lodFade = 0xF123;
    // With this mode both fade values come out negative; node 0 keeps the default mode and stays
    // positive.
    fixture.nodes[1].lodFadeMode = 3;
    // The constructor takes rows, so 5, 6, 7 is the translation. The packed matrix is stored by
    // columns, which puts the translation at bytes 48, 52 and 56.
    fixture.nodes[1].transformInfo.worldMatrix = Matrix4x4f(2, 0, 0, 5, 0, 2, 0, 6, 0, 0, 2, 7, 0, 0, 0, 1);

    InstancedPropertyList list;
    list.Add(Id("tevra_RenderingLayerArray"), 0, 0, 1, 1, 0x100, 0);
    list.Add(Id("tevra_LODFadeArray"), 0, 0, 1, 2, 0x100, 4);
    list.Add(Id("tevra_ProbesOcclusionArray"), 0, 0, 1, 4, 0x100, 16);
    list.Add(Id("tevra_DynamicLightmapSTArray"), 0, 0, 1, 4, 0x100, 32);
    list.Add(Id("tevra_ObjectToWorldArray"), 0, 0, 4, 4, 0x100, 48);
    list.Add(Id("tevra_WorldToObjectArray"), 0, 0, 4, 4, 0x100, 112);
    list.Add(Id("tevra_SHCArray"), 0, 0, 1, 4, 0x100, 176);
    list.FindMergedGroups();
    // Only the matrix pair is complete and back to back. The dynamic lightmap and SHC stand
    // without the rest of a group and take the single-member path.
    ASSERT_EQ(list.GetMergedGroups(), 1u << 14);
    const std::vector<uint8_t> out = fixture.Pack(list, 0x100, 0, 2);

    EXPECT_EQ(ValueAt<uint32_t>(out, 0), 0x80000001u);
    EXPECT_FLOAT_EQ(FloatAt(out, 4), 0x9000 / 65535.0f);
    EXPECT_FLOAT_EQ(FloatAt(out, 8), 0x9000 / 65535.0f);
    EXPECT_FLOAT_EQ(FloatAt(out, 0x104), -0xF123 / 65535.0f);
    // The second fade value keeps just the top four bits of the 16-bit fade: 0xF123 becomes
    // 0xF000. For node 0 the two values agree because 0x9000 has no lower bits.
    EXPECT_FLOAT_EQ(FloatAt(out, 0x108), -0xF000 / 65535.0f);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(FloatAt(out, 16 + 4 * c), 80.0f + c) << "occlusion, slot 8";
        EXPECT_EQ(FloatAt(out, 0x100 + 32 + 4 * c), 200.0f + c) << "dynamic lightmap, slot 10";
        EXPECT_EQ(FloatAt(out, 176 + 4 * c), 70.0f + c) << "SHC, slot 7";
    }
    // Instance 1: its world matrix, then the inverse (scale 1/2, translation -position/2).
    const size_t world = 0x100 + 48;
    EXPECT_EQ(FloatAt(out, world + 0), 2.0f);
    EXPECT_EQ(FloatAt(out, world + 48), 5.0f);
    const size_t inverse = 0x100 + 112;
    // Inverting a scale of 2 and a translation of (5, 6, 7) gives 1/2 on the diagonal, then -5/2 =
    // -2.5 at byte 48 and -7/2 = -3.5 at byte 56.
    EXPECT_FLOAT_EQ(FloatAt(out, inverse + 0), 0.5f);
    EXPECT_FLOAT_EQ(FloatAt(out, inverse + 48), -2.5f);
    EXPECT_FLOAT_EQ(FloatAt(out, inverse + 56), -3.5f);
}

// A world matrix with zero scale has no inverse. The member must still be written, with sixteen
// zeros and not with filler or infinities.
TEST(InstancedPacking, ASingularWorldMatrixGivesAZeroInverse)
{
    NodeFixture fixture(1);
    fixture.nodes[0].transformInfo.worldMatrix = Matrix4x4f(0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1);
    InstancedPropertyList list;
    list.Add(Id("tevra_WorldToObjectArray"), 0, 0, 4, 4, 64, 0);
    const std::vector<uint8_t> out = fixture.Pack(list, 64, 0, 1);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(FloatAt(out, static_cast<size_t>(4 * c)), 0.0f) << c;
}

TEST(InstancedPacking, MergedSHGroupIsOneBlockAndANoMergeBitKeepsItApart)
{
    NodeFixture fixture(2);
    InstancedPropertyList list;
    list.Add(Id("tevra_SHArArray"), 0, 0, 1, 4, 48, 0);
    list.Add(Id("tevra_SHAgArray"), 0, 0, 1, 4, 48, 16);
    list.Add(Id("tevra_SHAbArray"), 0, 0, 1, 4, 48, 32);
    list.FindMergedGroups();
    // Packs the same list twice, first as one merged block and then with bit 4 forbidding the
    // merge for SH A. Both ways must give the same bytes, so one set of expectations serves both.
    for (uint32_t noMerge : {0u, 1u << 4})
    {
        fixture.source.noMergeMask = noMerge;
        // Starts at instance 1, whose values begin at 110, 120 and 130 for the three coefficients.
        // Reading from instance 0 by mistake would give 10, 20 and 30.
        const std::vector<uint8_t> out = fixture.Pack(list, 48, 1, 1);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(FloatAt(out, static_cast<size_t>(16 * k + 4 * c)), 100.0f + 10.0f * (1 + k) + c)
                    << "no-merge " << noMerge << " coefficient " << k;
    }
}

TEST(InstancedPacking, HalfAndIntegerMembersAreConverted)
{
    const int32_t name = Id("_PackConverted");
    ShaderPropertySheet shared(kMemShader);
    // Chosen for the edges: the fractions show that integers are cut towards zero (1.5 to 1, -2.75
    // to -2), 65504 is the largest finite half, and 3.0e9 lies above INT32_MAX.
    const float value[4] = {1.5f, -2.75f, 65504.0f, 3.0e9f};
    shared.SetVector(name, value, 0);
    NodeFixture fixture(1);
    InstancedPropertyList list;
    // The same property is listed twice at different offsets, once as halves in bytes 0 to 7 and
    // once as integers in bytes 8 to 23. The SH halves fill the remaining 8 bytes of the stride.
    list.Add(name, 0, 3, 1, 4, 32, 0);
    list.Add(name, 0, 1, 1, 4, 32, 8);
    list.Add(Id("tevra_SHAgArray"), 0, 3, 1, 4, 32, 24);
    const std::vector<uint8_t> out = fixture.Pack(list, 32, 0, 1, &shared);
    // Stops before the fourth component, since 3.0e9 is outside the range of a half.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(ValueAt<uint16_t>(out, static_cast<size_t>(2 * c)), FloatToHalf(value[c])) << c;
    EXPECT_EQ(ValueAt<int32_t>(out, 8), 1);
    EXPECT_EQ(ValueAt<int32_t>(out, 12), -2);
    EXPECT_EQ(ValueAt<int32_t>(out, 16), 65504);
    EXPECT_EQ(ValueAt<int32_t>(out, 20), INT32_MAX) << "saturates instead of overflowing";
    EXPECT_EQ(ValueAt<uint16_t>(out, 24), FloatToHalf(20.0f)) << "SHAg from slot 2 as half";
}

TEST(InstancedPacking, MembersThePackerCannotServeAreLoggedAndLeftUnwritten)
{
    struct Case
    {
        const char* name;
        int type, rows, columns;
        const char* message;
    };
    // Built-in members are reported as unhandled when their element type is not served; ordinary
    // members are reported as ignored when their shape and type are not. The names in the messages
    // are the listed ones, so LODFade and SHAr appear without their Array ending.
    const Case cases[] = {
        {"tevra_LODFadeArray", 3, 1, 2, "Instancing: Unhandled property 'tevra_LODFade'. Values are undefined."},
        {"tevra_ObjectToWorldArray", 3, 4, 4, "Instancing: Unhandled property 'tevra_ObjectToWorldArray'."},
        {"tevra_SHArArray", 1, 1, 4, "Instancing: Unhandled property 'tevra_SHAr'."},
        {"_PackRotation", 0, 3, 3,
         "Instancing: Ignore property '_PackRotation' because the data type is not supported. Values are undefined."},
        {"_PackWide", 1, 4, 4, "Instancing: Ignore property '_PackWide' because the data type is not supported."},
    };
    for (const Case& c : cases)
    {
        NodeFixture fixture(1);
        InstancedPropertyList list;
        // The list accepts these members. They are turned down only when values are packed.
        ASSERT_NE(list.Add(Id(c.name), 0, c.type, c.rows, c.columns, 64, 0), nullptr) << c.name;
        // Created after Add, so the captured text comes from the packing alone.
        LogCapture capture;
        const std::vector<uint8_t> out = fixture.Pack(list, 64, 0, 1);
        EXPECT_TRUE(capture.Contains(c.message)) << c.name << ": " << capture.Text();
        for (uint8_t byte : out)
            ASSERT_EQ(byte, 0xCD) << c.name;
    }
}

TEST(InstancedPacking, SpriteValuesOnlyForSpriteRenderers)
{
    InstancedPropertyList list;
    list.Add(Id("tevra_SpriteFlipArray"), 0, 0, 1, 2, 32, 0);
    list.Add(Id("tevra_SpriteRendererColorArray"), 0, 0, 1, 4, 32, 8);
    list.FindMergedGroups();
    // The flip takes 8 bytes and the color starts at offset 8, so the two form the merged sprite
    // group, bit 2.
    ASSERT_EQ(list.GetMergedGroups(), 1u << 2);

    NodeFixture sprites(2);
    SpriteRenderNodeData data[2];
    data[1].flipX = 1;
    data[1].color[0] = 0.25f;
    for (int i = 0; i < 2; ++i)
    {
        // The draw callback is what makes a node count as a sprite renderer, and customData then
        // leads to its flip and color. The data array has to outlive the packing.
        sprites.nodes[static_cast<size_t>(i)].drawCallback = &DrawSpriteRendererNode;
        sprites.nodes[static_cast<size_t>(i)].customData = &data[i];
    }
    const std::vector<uint8_t> out = sprites.Pack(list, 32, 0, 2);
    // Instance 1 starts at byte 32. A set flipX gives -1 and an unset flipY 1; of the color just
    // the first component was changed, the rest keep their default of 1.
    const float expected[6] = {-1, 1, 0.25f, 1, 1, 1};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(FloatAt(out, static_cast<size_t>(32 + 4 * c)), expected[c]) << c;

    NodeFixture others(3);
    for (RenderNode& node : others.nodes)
    {
        node.drawCallback = &DrawOtherNode;
        node.rendererInstanceID = 4242;
    }
    LogCapture capture;
    const std::vector<uint8_t> untouched = others.Pack(list, 32, 0, 3);
    const std::string text = capture.Text();
    const std::string warning =
        "Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers.";
    ASSERT_NE(text.find(warning), std::string::npos);
    // Searches again from one character past the first hit. Three nodes with two sprite members
    // each must still yield a single warning.
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << "once per packing";
    for (uint8_t byte : untouched)
        ASSERT_EQ(byte, 0xCD);
}

// A call of 16 instances whose sheet holds arrays of 10.
struct CallFixture
{
    // Held by shared_ptr because a call record shares ownership of its sheet; most tests pass a
    // copy of the pointer and keep their own.
    std::shared_ptr<ShaderPropertySheet> sheet = std::make_shared<ShaderPropertySheet>(kMemShader);
    Vector4f ambient[7];

    CallFixture()
    {
        for (int i = 0; i < 7; ++i)
            ambient[i] = Vector4f(static_cast<float>(i), 0, 0, 0);
    }

    // The call counterpart of NodeFixture::Pack: same filler, a single base, and instance first at
    // byte 0.
    std::vector<uint8_t> Pack(const InstancedPropertyList& list, const InstancedDrawCallData& call, int stride,
                              int first, int count, const ShaderPropertySheet* shared = nullptr)
    {
        std::vector<uint8_t> buffer(static_cast<size_t>(stride * count), 0xCD);
        uint8_t* bases[] = {buffer.data()};
        PackInstancedPropertiesFromCall(list, bases, first, count, shared, call);
        return buffer;
    }
};

TEST(InstancedPacking, CallArraysServeTheirLengthThenTheSharedValueOrDefaults)
{
    CallFixture fixture;
    const int32_t weight = Id("_PackWeight");
    const int32_t other = Id("_PackOther");
    float weights[10];
    for (int i = 0; i < 10; ++i)
        weights[i] = static_cast<float>(i + 1);
    fixture.sheet->SetArrayProperty(weight, kShaderPropFloat, weights, 10);
    ShaderPropertySheet shared(kMemShader);
    // The array has 10 entries but the packed range runs to instance 15. The shared -1 marks the
    // instances beyond the array's end.
    shared.SetFloat(weight, 0, -1.0f);

    InstancedPropertyList list;
    list.Add(weight, 0, 0, 1, 1, 48, 0);
    // Found in neither sheet, so it falls back to 0, whereas the occlusion that nobody supplies
    // falls back to ones.
    list.Add(other, 0, 0, 1, 1, 48, 4);
    list.Add(Id("tevra_ProbesOcclusionArray"), 0, 0, 1, 4, 48, 16);
    const InstancedDrawCallData call(fixture.sheet, fixture.ambient, nullptr, nullptr, nullptr);

    // The chunk from instance 8: k counts from the call's first instance.
    const std::vector<uint8_t> out = fixture.Pack(list, call, 48, 8, 8, &shared);
    for (int i = 0; i < 8; ++i)
    {
        // Output index i and call index k differ by the chunk's start: i = 0 reads entry 8 and
        // gives 9, i = 1 gives 10, and from i = 2 on the shared value applies.
        const int k = 8 + i;
        const size_t at = static_cast<size_t>(48 * i);
        EXPECT_EQ(FloatAt(out, at), k < 10 ? static_cast<float>(k + 1) : -1.0f) << k;
        EXPECT_EQ(FloatAt(out, at + 4), 0.0f) << k;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(FloatAt(out, at + 16 + 4 * static_cast<size_t>(c)), 1.0f) << k;
    }
}

TEST(InstancedPacking, CallSHComesFromTheCallRecordWhenGiven)
{
    CallFixture fixture;
    // One set of three vectors for the whole call: both instances must receive the same twelve
    // numbers.
    const Vector4f shA[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    InstancedPropertyList list;
    list.Add(Id("tevra_SHArArray"), 0, 0, 1, 4, 64, 0);
    list.Add(Id("tevra_SHAgArray"), 0, 0, 1, 4, 64, 16);
    list.Add(Id("tevra_SHAbArray"), 0, 0, 1, 4, 64, 32);
    list.Add(Id("tevra_SHCArray"), 0, 0, 1, 4, 64, 48);
    list.FindMergedGroups();
    const InstancedDrawCallData given(fixture.sheet, fixture.ambient, shA, nullptr, nullptr);
    // The mask uses the group bits of the property list. 0x1004 is bits 2 and 12, the sprite and
    // lightmap groups, and 0x80 is bit 7 for SH B, which was not given. Bit 4 is absent because SH
    // A was, so it may be copied as one block.
    EXPECT_EQ(given.noMergeMask, 0x1004u | 0x80u);
    const std::vector<uint8_t> out = fixture.Pack(list, given, 64, 0, 2);
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(FloatAt(out, static_cast<size_t>(64 * i + 4 * c)), static_cast<float>(c + 1)) << i;
    // SHC was not given: an ordinary lookup that finds nothing.
    EXPECT_EQ(FloatAt(out, 48), 0.0f);

    // Without any SH argument bit 4 joins the mask, and presence stays 0 although the ambient
    // coefficients were passed.
    const InstancedDrawCallData ambient(fixture.sheet, fixture.ambient, nullptr, nullptr, nullptr);
    EXPECT_EQ(ambient.noMergeMask, 0x1004u | 0x10u | 0x80u);
    EXPECT_EQ(ambient.presence, 0u);
}

TEST(InstancedPacking, CallMatricesFollowTheIndexArrayAndZeroOutsideIt)
{
    CallFixture fixture;
    Matrix4x4f matrices[3];
    // Matrix m is a plain translation by m + 1 along x, so the x read back names the matrix used
    // and 0 is left to mean none.
    for (int m = 0; m < 3; ++m)
        matrices[m] = Matrix4x4f(1, 0, 0, static_cast<float>(m + 1), 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    fixture.sheet->SetArrayProperty(Id("tevra_ObjectToWorldArray"), kShaderPropMatrix, matrices, 3);
    InstancedPropertyList list;
    list.Add(Id("tevra_ObjectToWorldArray"), 0, 0, 4, 4, 128, 0);
    list.Add(Id("tevra_WorldToObjectArray"), 0, 0, 4, 4, 128, 64);
    list.FindMergedGroups();

    struct Case
    {
        const char* label;
        int indexCount;
        std::vector<uint32_t> indices;
        // Per instance: the translation x expected, 0 for a zero matrix.
        std::vector<float> translation;
    };
    // An index count of -1 means that instance i uses matrix i, so instance 3 finds none of the
    // three. With indices {2, 0, 7}, instance 0 takes matrix 2 (x = 3), instance 1 matrix 0 (x =
    // 1), index 7 is past the matrices, and instance 3 is past the indices.
    const Case cases[] = {
        {"no index array", -1, {}, {1, 2, 3, 0}},
        {"index array", 3, {2, 0, 7}, {3, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        InstancedDrawCallData call(fixture.sheet, fixture.ambient, nullptr, nullptr, nullptr);
        call.indexCount = c.indexCount;
        // The call borrows the case's index array, which has to stay alive until the packing is
        // done.
        call.indices = c.indices.data();
        const std::vector<uint8_t> out = fixture.Pack(list, call, 128, 0, 4);
        for (int i = 0; i < 4; ++i)
        {
            const size_t at = static_cast<size_t>(128 * i);
            const float x = c.translation[static_cast<size_t>(i)];
            EXPECT_EQ(FloatAt(out, at + 48), x) << c.label << " " << i;
            // The diagonal tells a real matrix from a zeroed one.
            EXPECT_EQ(FloatAt(out, at + 0), x != 0 ? 1.0f : 0.0f) << c.label << " " << i;
            // The inverse of a translation is its negative. For a zero matrix -x is -0.0, which
            // compares equal to 0.
            EXPECT_EQ(FloatAt(out, at + 64 + 48), -x) << c.label << " inverse " << i;
        }
    }
}

TEST(InstancedPacking, CallRecordCopiesShareTheSheet)
{
    CallFixture fixture;
    std::weak_ptr<ShaderPropertySheet> watch = fixture.sheet;
    {
        // Moving the pointer empties fixture.sheet, so the record becomes the only owner. With a
        // plain copy the fixture would keep the sheet alive and the checks below would prove
        // nothing.
        auto original = std::make_unique<InstancedDrawCallData>(std::move(fixture.sheet), fixture.ambient, nullptr,
                                                                nullptr, nullptr);
        const InstancedDrawCallData copy = *original;
        original.reset();
        EXPECT_FALSE(watch.expired()) << "the copy still holds the sheet";
    }
    // The copy was destroyed with the inner scope, and the sheet must go with its last owner. A
    // surviving sheet would mean a leaked reference.
    EXPECT_TRUE(watch.expired());
}
} // namespace
