// The renderer's stored form: the type tree's fields, the plain layout, the flag bytes kept to
// their widths, every field through write and read in both byte orders, fields an older tree
// lacks, the previous probe anchor, reference remapping and streams that cannot be read.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Without the owner link the stream starts with the renderer's own fields.
constexpr uint32_t kOwnFieldsOnly = kTransferNoHierarchyLinks;
// This bit is masked out of the tree's meta flags before they are compared with the expected ones,
// since the serializer adds it to vector nodes by itself.
constexpr uint32_t kSerializerVectorFlag = 0x200000;

// Most tests here follow one path: build a source renderer, turn it into bytes with Write and into
// a type tree with Generate, then read the bytes into a fresh renderer and compare. The bytes and
// the tree must be made with the same options, or the tree describes fields the stream does not
// have.
class RendererStoredFormTest : public UnloadTestFixture
{
protected:
    MeshRenderer& AddRenderer(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        return *static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>()));
    }
    // The material is created directly and not through a fixture helper, so its ID is added to
    // m_Made by hand.
    Material* MakeMaterial()
    {
        Material* material = Material::CreateMaterial(nullptr, 0);
        m_Made.push_back(material->GetInstanceID());
        return material;
    }
    // The reference tests need IDs of real transforms. Each call makes a new game object, so
    // calling twice with one name gives two different IDs.
    int32_t TransformID(const char* name) { return MakeGameObject(name).QueryComponent<Transform>()->GetInstanceID(); }

    // With the default options the first byte is m_Enabled, and the fixed offsets used in the
    // tests below count from there. The bytes are copied out because the writer, which is local,
    // ends with the call.
    static std::vector<uint8_t> Write(Renderer& renderer, uint32_t options = kOwnFieldsOnly)
    {
        BinaryWrite writer(options);
        renderer.VirtualTransfer(writer);
        // EXPECT is used because an ASSERT would need a plain return, which a function returning a
        // vector cannot have.
        EXPECT_FALSE(writer.HasError());
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    // The tree comes from the same VirtualTransfer that writes and reads the data, so it lists the
    // fields in stream order.
    static void Generate(Renderer& renderer, TypeTree& tree, uint32_t options = kOwnFieldsOnly)
    {
        TypeTreeGenerate generate(tree, options);
        renderer.VirtualTransfer(generate);
    }

    // A renderer with every stored field away from its default.
    MeshRenderer& Configured(const char* name)
    {
        MeshRenderer& renderer = AddRenderer(name);
        renderer.SetEnabled(false);
        renderer.SetCastShadows(3);
        // This field and m_DynamicOccludee keep a single bit and default to 1, so 0 is their one
        // other value.
        renderer.SetReceiveShadows(0);
        renderer.SetDynamicOccludee(0);
        renderer.SetMotionVectors(2);
        renderer.SetLightProbeUsage(4);
        renderer.SetReflectionProbeUsage(3);
        renderer.SetRenderingLayerMask(0x80000005u);
        renderer.SetRendererPriority(-7);
        renderer.SetLightmapIndex(3);
        renderer.SetLightmapIndexDynamic(0xFFFE);
        renderer.SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.125f, -1.0f));
        renderer.SetLightmapTilingOffsetDynamic(Vector4f(2.0f, 3.0f, 4.0f, 5.0f));
        // Three slots are made but only 0 and 2 are filled. The empty slot in the middle shows
        // that a null reference is stored, read and remapped in its place and not skipped.
        renderer.SetMaterialCount(3);
        renderer.SetMaterialID(MakeMaterial()->GetInstanceID(), 0);
        renderer.SetMaterialID(MakeMaterial()->GetInstanceID(), 2);
        // First submesh 1 with count 2 ends exactly at the three materials, so the range stays
        // within the list set above.
        renderer.SetStaticBatchInfo(1, 2);
        renderer.m_StaticBatchRoot = PPtr<Transform>::FromInstanceID(TransformID("Root"));
        renderer.m_ProbeAnchor = PPtr<Transform>::FromInstanceID(TransformID("Anchor"));
        renderer.m_LightProbeVolumeOverride = PPtr<GameObject>(&MakeGameObject("Volume"));
        // The layer's ID and its value are two separate stored fields, so they get unrelated
        // values. A mix-up of the two would show in the comparison.
        renderer.SetSortingLayerID(0x12345678);
        renderer.SetSortingLayer(-3);
        renderer.SetSortingOrder(-300);
        return renderer;
    }

    // References are compared by instance ID, so the check does not depend on whether their
    // targets are loaded. The trace text names the reader, because one test calls this for several
    // of them.
    static void ExpectSameStoredFields(const MeshRenderer& read, const MeshRenderer& source, const char* how)
    {
        SCOPED_TRACE(how);
        EXPECT_EQ(read.GetEnabled(), source.GetEnabled());
        EXPECT_EQ(read.GetCastShadows(), source.GetCastShadows());
        EXPECT_EQ(read.GetReceiveShadows(), source.GetReceiveShadows());
        EXPECT_EQ(read.GetDynamicOccludee(), source.GetDynamicOccludee());
        EXPECT_EQ(read.GetMotionVectors(), source.GetMotionVectors());
        EXPECT_EQ(read.GetLightProbeUsage(), source.GetLightProbeUsage());
        EXPECT_EQ(read.GetReflectionProbeUsage(), source.GetReflectionProbeUsage());
        EXPECT_EQ(read.GetRenderingLayerMask(), source.GetRenderingLayerMask());
        EXPECT_EQ(read.GetRendererPriority(), source.GetRendererPriority());
        EXPECT_EQ(read.GetLightmapIndex(), source.GetLightmapIndex());
        EXPECT_EQ(read.GetLightmapIndexDynamic(), source.GetLightmapIndexDynamic());
        EXPECT_EQ(read.GetLightmapTilingOffset(), source.GetLightmapTilingOffset());
        EXPECT_EQ(read.GetLightmapTilingOffsetDynamic(), source.GetLightmapTilingOffsetDynamic());
        // The loop below indexes the read renderer by the source's count, so a difference has to
        // stop here. ASSERT leaves only this helper: the calling test goes on.
        ASSERT_EQ(read.GetMaterialCount(), source.GetMaterialCount());
        for (int i = 0; i < source.GetMaterialCount(); ++i)
            EXPECT_EQ(read.GetMaterialID(i), source.GetMaterialID(i)) << "slot " << i;
        EXPECT_EQ(read.GetStaticBatchFirstSubMesh(), source.GetStaticBatchFirstSubMesh());
        EXPECT_EQ(read.GetStaticBatchSubMeshCount(), source.GetStaticBatchSubMeshCount());
        EXPECT_EQ(read.m_StaticBatchRoot.GetInstanceID(), source.m_StaticBatchRoot.GetInstanceID());
        EXPECT_EQ(read.m_ProbeAnchor.GetInstanceID(), source.m_ProbeAnchor.GetInstanceID());
        EXPECT_EQ(read.m_LightProbeVolumeOverride.GetInstanceID(), source.m_LightProbeVolumeOverride.GetInstanceID());
        EXPECT_EQ(read.GetSortingLayerID(), source.GetSortingLayerID());
        EXPECT_EQ(read.GetSortingLayer(), source.GetSortingLayer());
        EXPECT_EQ(read.GetSortingOrder(), source.GetSortingOrder());
    }
};

// The bytes are copied instead of cast because an offset need not be aligned for T. The value is
// taken in the machine's own byte order, and the caller must keep offset plus the size of T within
// the vector.
template <class T>
T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Stands in for the ID mapping of a remap transfer: it logs each reference it is asked about, in
// order, and answers with the ID moved by a fixed offset.
class RemapRecorder : public GenerateIDFunctor
{
public:
    struct Visit
    {
        int32_t id;
        uint32_t metaFlags;
    };
    std::vector<Visit> visits;
    // At 0 the functor answers with the ID it was given, so it only records.
    int32_t offset = 0;

    int32_t RemapID(int32_t oldInstanceID, uint32_t metaFlags) override
    {
        visits.push_back({oldInstanceID, metaFlags});
        // ID 0 means an empty reference and must stay 0. Adding the offset would turn an empty
        // slot into a reference to some object.
        return oldInstanceID == 0 ? 0 : oldInstanceID + offset;
    }
};
} // namespace

TEST_F(RendererStoredFormTest, TheTypeTreeNamesEveryFieldWithItsTypeAndFlags)
{
    MeshRenderer& renderer = AddRenderer("Tree");
    renderer.SetMaterialCount(1);
    TypeTree tree;
    // Unlike the other tests, this one asks for the owner link too, so m_GameObject is the first
    // child in the tree.
    Generate(renderer, tree, kTransferNoOptions);
    ASSERT_FALSE(tree.IsEmpty());
    EXPECT_STREQ(tree.GetFieldName(0), "Base");
    EXPECT_STREQ(tree.GetTypeName(0), "MeshRenderer");

    struct Field
    {
        const char* name;
        const char* type;
        uint32_t meta;
        int32_t size; // 0: not checked
    };
    // The rows are in stream order and are matched to the tree by position. A field that is added,
    // removed or moved in the renderer needs the same change here.
    const Field fields[] = {
        {"m_GameObject", "PPtr<GameObject>", 0, 0},
        {"m_Enabled", "bool", 0x1, 1},
        {"m_CastShadows", "UInt8", 0x0, 1},
        {"m_ReceiveShadows", "UInt8", 0x100, 1},
        {"m_DynamicOccludee", "UInt8", 0x100, 1},
        {"m_MotionVectors", "UInt8", 0x0, 1},
        {"m_LightProbeUsage", "UInt8", 0x0, 1},
        {"m_ReflectionProbeUsage", "UInt8", 0x0, 1},
        {"m_RenderingLayerMask", "unsigned int", 0x0, 4},
        {"m_RendererPriority", "int", 0x0, 4},
        {"m_LightmapIndex", "UInt16", 0x800001, 2},
        {"m_LightmapIndexDynamic", "UInt16", 0x800001, 2},
        {"m_LightmapTilingOffset", "Vector4f", 0x800001, 0},
        {"m_LightmapTilingOffsetDynamic", "Vector4f", 0x800001, 0},
        {"m_Materials", "vector", 0x0, 0},
        {"m_StaticBatchInfo", "StaticBatchInfo", 0x1, 0},
        {"m_StaticBatchRoot", "PPtr<Transform>", 0x1, 0},
        {"m_ProbeAnchor", "PPtr<Transform>", 0x0, 0},
        {"m_LightProbeVolumeOverride", "PPtr<GameObject>", 0x0, 0},
        {"m_SortingLayerID", "int", 0x800001, 4},
        {"m_SortingLayer", "SInt16", 0x1, 2},
        {"m_SortingOrder", "SInt16", 0x1, 2},
        {"m_AdditionalVertexStreams", "PPtr<Mesh>", 0x1, 0},
    };
    std::vector<int> children;
    // Only direct children of the root are walked. Nested nodes, such as the array under
    // m_Materials or the two halves of the batch range, are not counted and are checked further
    // down.
    for (int child = tree.GetFirstChild(0); child != TypeTree::kNone; child = tree.GetNextSibling(child))
        children.push_back(child);
    // The loop below uses the child index to pick a row, so unequal counts must end the test. The
    // dump shows which field is extra or absent.
    ASSERT_EQ(children.size(), sizeof(fields) / sizeof(fields[0])) << tree.Dump().c_str();
    for (size_t i = 0; i < children.size(); ++i)
    {
        const Field& field = fields[i];
        const int node = children[i];
        SCOPED_TRACE(field.name);
        EXPECT_STREQ(tree.GetFieldName(node), field.name);
        EXPECT_STREQ(tree.GetTypeName(node), field.type);
        // The alignment bits and the vector bit are the serializer's own notes; the rest is the
        // field's.
        if (std::strcmp(field.name, "m_GameObject") != 0)
        {
            // The serializer's bits are cleared on the tree's side only. m_ReflectionProbeUsage,
            // for example, carries the align mark, as the end of this test requires, yet still
            // compares equal to 0x0 here.
            EXPECT_EQ(tree.GetNode(node).m_MetaFlag & ~uint32_t(kMetaAlignAfter | kMetaAnyChildAligns | kSerializerVectorFlag), field.meta);
        }
        if (field.size != 0)
        {
            EXPECT_EQ(tree.GetNode(node).m_ByteSize, field.size);
        }
    }

    // The material list and the batch range have the children the stored form names.
    const int materials = tree.FindChild(0, "m_Materials");
    // A vector node does not hold its elements directly: its first child is an Array node, and the
    // element type is found under that node's "data" child.
    const int array = tree.GetFirstChild(materials);
    ASSERT_NE(array, TypeTree::kNone);
    EXPECT_STREQ(tree.GetTypeName(array), "Array");
    EXPECT_STREQ(tree.GetFieldName(array), "Array");
    EXPECT_STREQ(tree.GetTypeName(tree.FindChild(array, "data")), "PPtr<Material>");
    const int batch = tree.FindChild(0, "m_StaticBatchInfo");
    // Two fields of 2 bytes make the batch range 4 bytes long, which the layout test relies on
    // when it steps over it.
    for (const char* name : {"firstSubMesh", "subMeshCount"})
    {
        const int child = tree.FindChild(batch, name);
        ASSERT_NE(child, TypeTree::kNone) << name;
        EXPECT_STREQ(tree.GetTypeName(child), "UInt16");
        EXPECT_EQ(tree.GetNode(child).m_ByteSize, 2);
    }
    // Alignment points: after the flag bytes, the material list, the references and the sorting.
    for (const char* name : {"m_ReflectionProbeUsage", "m_Materials", "m_LightProbeVolumeOverride", "m_SortingOrder"})
        EXPECT_NE(tree.GetNode(tree.FindChild(0, name)).m_MetaFlag & kMetaAlignAfter, 0u) << name;
}

TEST_F(RendererStoredFormTest, ThePlainLayoutHasTheFlagBytesThenTheWordsAndAlignedReferences)
{
    MeshRenderer& renderer = Configured("Layout");
    MeshRenderer& empty = AddRenderer("Empty");
    // This renderer is the baseline: with an empty list, its stream differs in length from the
    // configured one by the three material references alone. The other values differ too, but they
    // take the same space whatever they hold.
    empty.SetMaterialCount(0);
    const std::vector<uint8_t> bytes = Write(renderer);
    const std::vector<uint8_t> none = Write(empty);
    // Three materials more than none: the size of one reference.
    ASSERT_EQ((bytes.size() - none.size()) % 3, 0u);
    // The size of a reference is measured and not written as a constant, and the offsets after the
    // material list are built from it.
    const size_t reference = (bytes.size() - none.size()) / 3;
    ASSERT_EQ(reference % 4, 0u);
    // 8 flag bytes with padding, 4 + 4 + 2 + 2 + 16 + 16, the count, 3 references, the batch
    // range, 3 references, 8 bytes of sorting, the additional streams.
    EXPECT_EQ(none.size(), 8u + 44u + 4u + 4u + 3 * reference + 8u + reference);

    // The values Configured sets, in stream order: enabled, cast shadows, receive shadows, dynamic
    // occludee, motion vectors, light probe usage and reflection probe usage.
    const uint8_t flags[7] = {0, 3, 0, 0, 2, 4, 3};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(bytes[i], flags[i]) << "flag byte " << i;
    // Seven flag bytes are followed by one byte of padding, so that the first 4-byte word starts
    // at offset 8.
    EXPECT_EQ(bytes[7], 0) << "padding";
    EXPECT_EQ(ReadAt<uint32_t>(bytes, 8), 0x80000005u);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 12), -7);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, 16), 3);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, 18), 0xFFFE);
    // Each tiling offset is four floats. The first starts at 20, so its last component is at 20 +
    // 12 = 32, and the dynamic one runs from 36 up to the material count at 52.
    EXPECT_EQ(ReadAt<float>(bytes, 20), 0.5f);
    EXPECT_EQ(ReadAt<float>(bytes, 32), -1.0f);
    EXPECT_EQ(ReadAt<float>(bytes, 36), 2.0f);
    EXPECT_EQ(ReadAt<int32_t>(bytes, 52), 3);
    // The count takes bytes 52 to 55, so the references start at 56 and the batch range follows
    // the third one. The empty slot takes as much room as a filled one.
    const size_t batch = 56 + 3 * reference;
    EXPECT_EQ(ReadAt<uint16_t>(bytes, batch), 1);
    EXPECT_EQ(ReadAt<uint16_t>(bytes, batch + 2), 2);
    // Past the 4 bytes of the batch range lie three references: the batch root, the probe anchor
    // and the light probe volume.
    const size_t sorting = batch + 4 + 3 * reference;
    EXPECT_EQ(ReadAt<int32_t>(bytes, sorting), 0x12345678);
    EXPECT_EQ(ReadAt<int16_t>(bytes, sorting + 4), -3);
    EXPECT_EQ(ReadAt<int16_t>(bytes, sorting + 6), -300);
    // The sorting fields take 4 + 2 + 2 bytes. One reference, the additional vertex streams, ends
    // the stream.
    EXPECT_EQ(bytes.size(), sorting + 8 + reference);
}

TEST_F(RendererStoredFormTest, StoredFlagBytesAreKeptToTheirFieldsWidths)
{
    struct Case
    {
        const char* field;
        size_t offset;
        uint8_t stored;
        uint8_t expected;
        // A pointer to the getter lets one loop check fields that are read through different
        // methods.
        uint8_t (BaseRenderer::*get)() const;
    };
    // The stored byte is cut to the field's low bits, neither clamped nor tested for nonzero. Cast
    // shadows keeps two bits, so 6 (110) becomes 2. Receive shadows keeps one, so 2 (10) becomes
    // 0. Light probe usage keeps three, so 9 (1001) becomes 1 and 0x0C (1100) becomes 4. The
    // offsets follow the order of the flag bytes, with m_Enabled at 0.
    const Case cases[] = {
        {"m_CastShadows", 1, 6, 2, &BaseRenderer::GetCastShadows},
        {"m_ReceiveShadows", 2, 3, 1, &BaseRenderer::GetReceiveShadows},
        {"m_ReceiveShadows", 2, 2, 0, &BaseRenderer::GetReceiveShadows},
        {"m_DynamicOccludee", 3, 0xFF, 1, &BaseRenderer::GetDynamicOccludee},
        {"m_MotionVectors", 4, 7, 3, &BaseRenderer::GetMotionVectors},
        {"m_LightProbeUsage", 5, 9, 1, &BaseRenderer::GetLightProbeUsage},
        {"m_LightProbeUsage", 5, 0x0C, 4, &BaseRenderer::GetLightProbeUsage},
        {"m_ReflectionProbeUsage", 6, 5, 1, &BaseRenderer::GetReflectionProbeUsage},
    };
    MeshRenderer& source = AddRenderer("Source");
    TypeTree tree;
    Generate(source, tree);
    for (const Case& c : cases)
    {
        // Each case starts from newly written bytes, so only one byte at a time differs from a
        // normal stream.
        std::vector<uint8_t> bytes = Write(source);
        bytes[c.offset] = c.stored;
        // The plain reader takes the fields in order, while the checked one goes by the type tree.
        // Both must cut the values to the same widths.
        for (bool checked : {false, true})
        {
            // A fresh renderer for each read keeps bits left by an earlier case from hiding or
            // causing a difference.
            MeshRenderer& read = AddRenderer("Read");
            const uint32_t before = read.GetRendererFlags();
            if (checked)
            {
                SafeBinaryRead reader(tree, bytes.data(), bytes.size(), kOwnFieldsOnly);
                read.VirtualTransfer(reader);
                EXPECT_FALSE(reader.HasError());
            }
            else
            {
                BinaryRead reader(bytes.data(), bytes.size(), kOwnFieldsOnly);
                read.VirtualTransfer(reader);
                EXPECT_FALSE(reader.HasError());
            }
            // The stored value is converted to int for the message, since a uint8_t would be
            // printed as a character.
            EXPECT_EQ((read.*c.get)(), c.expected) << c.field << " stored " << int(c.stored) << " checked " << checked;
            // The other bits of the flag word, the renderer kind among them, are untouched.
            EXPECT_EQ(read.GetRendererType(), kRendererMesh);
            // Only the low six bits are compared, because the field just read lies in the same
            // word and is expected to change it.
            EXPECT_EQ(read.GetRendererFlags() & 0x3F, before & 0x3F);
        }
    }
}

TEST_F(RendererStoredFormTest, WriteThenReadRestoresEveryFieldInBothByteOrders)
{
    MeshRenderer& source = Configured("Source");
    TypeTree tree;
    Generate(source, tree);
    const std::vector<uint8_t> little = Write(source);

    MeshRenderer& plain = AddRenderer("Plain");
    {
        BinaryRead reader(little.data(), little.size(), kOwnFieldsOnly);
        plain.VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
        // Reaching the end shows that reading takes exactly the bytes that writing made, with no
        // field or padding left over.
        EXPECT_TRUE(reader.AtEnd());
    }
    ExpectSameStoredFields(plain, source, "plain reader");

    for (bool bigEndian : {false, true})
    {
        // The swap works in place, so each pass takes its own copy and the little-endian bytes
        // stay intact for the final comparison.
        std::vector<uint8_t> bytes = little;
        if (bigEndian)
        {
            std::string error;
            // Bytes alone do not show where a 2-byte or 4-byte value starts, so the swap needs the
            // tree that describes them.
            ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;
            // If the swap changed nothing, the second pass would only repeat the little-endian
            // one.
            ASSERT_NE(bytes, little);
        }
        MeshRenderer& read = AddRenderer("Checked");
        // The stream carries no mark of its byte order that this test relies on. The swap option
        // has to be passed whenever the bytes were swapped.
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(),
                              kOwnFieldsOnly | (bigEndian ? uint32_t(kTransferSwapEndian) : 0u));
        read.VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
        ExpectSameStoredFields(read, source, bigEndian ? "checked, big-endian" : "checked, little-endian");
    }

    // Writing what was read gives the same bytes.
    EXPECT_EQ(Write(plain), little);
}

TEST_F(RendererStoredFormTest, AFieldMissingFromAnOlderTreeKeepsItsCurrentValue)
{
    // The values written here differ both from the defaults and from those the reading renderer is
    // given. Light probe usage, for example, is 0 in the stream, 1 by default and 3 in the reader,
    // so only a field left alone can still show 3.
    MeshRenderer& source = AddRenderer("Source");
    source.SetLightProbeUsage(0);
    source.SetCastShadows(0);
    source.SetSortingOrder(40);
    TypeTree tree;
    Generate(source, tree);
    // An older writer knew none of these fields under these names.
    for (const char* name : {"m_LightProbeUsage", "m_CastShadows", "m_SortingOrder"})
        tree.SetFieldName(tree.FindChild(0, name), (std::string(name) + "Old").c_str());
    // Only names in the tree were changed. The bytes still contain the three values, so the reader
    // must step over them by their size to find the fields that follow.
    const std::vector<uint8_t> bytes = Write(source);

    MeshRenderer& read = AddRenderer("Read");
    read.SetLightProbeUsage(3);
    read.SetCastShadows(2);
    read.SetSortingOrder(-5);
    // The checked reader is needed here: it matches fields by name, whereas the plain reader knows
    // nothing of the tree.
    SafeBinaryRead reader(tree, bytes.data(), bytes.size(), kOwnFieldsOnly);
    read.VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(read.GetLightProbeUsage(), 3);
    EXPECT_EQ(read.GetCastShadows(), 2);
    EXPECT_EQ(read.GetSortingOrder(), -5);
    // The fields around them were read.
    EXPECT_EQ(read.GetMotionVectors(), source.GetMotionVectors());
    EXPECT_EQ(read.GetSortingLayer(), source.GetSortingLayer());
}

TEST_F(RendererStoredFormTest, AStoredEmptyMaterialListEmptiesTheRendererAndKeepsTheRest)
{
    MeshRenderer& source = AddRenderer("Source");
    source.SetMaterialCount(0);
    source.SetRendererPriority(12);
    const std::vector<uint8_t> bytes = Write(source);
    MeshRenderer& read = AddRenderer("Read");
    // The list starts longer than the stored one and with a filled slot, so a count of 0 can only
    // come from the read emptying it.
    read.SetMaterialCount(4);
    read.SetMaterialID(MakeMaterial()->GetInstanceID(), 1);
    BinaryRead reader(bytes.data(), bytes.size(), kOwnFieldsOnly);
    read.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(read.GetMaterialCount(), 0);
    EXPECT_EQ(read.GetRendererPriority(), 12);
}

TEST_F(RendererStoredFormTest, ReadingANewProbeAnchorKeepsTheOldOneUntilTheNextAwake)
{
    MeshRenderer& source = AddRenderer("Source");
    const int32_t newAnchor = TransformID("New anchor");
    source.m_ProbeAnchor = PPtr<Transform>::FromInstanceID(newAnchor);
    const std::vector<uint8_t> bytes = Write(source);

    MeshRenderer& read = AddRenderer("Read");
    const int32_t oldAnchor = TransformID("Old anchor");
    // The old anchor must be in place before the read, because the read is what moves it to the
    // previous anchor.
    read.m_ProbeAnchor = PPtr<Transform>::FromInstanceID(oldAnchor);
    BinaryRead reader(bytes.data(), bytes.size(), kOwnFieldsOnly);
    read.VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(read.m_ProbeAnchor.GetInstanceID(), newAnchor);
    // The read replaces the anchor at once but keeps the ID it displaced, so that both are known
    // until the awake.
    EXPECT_EQ(read.GetPreviousProbeAnchor(), oldAnchor);
    read.AwakeFromLoad(kAwakeFromLoadFromFile);
    // The previous anchor is expected to be cleared for a renderer that is in the scene, so that
    // condition is made sure of first.
    ASSERT_TRUE(read.IsInScene());
    EXPECT_EQ(read.GetPreviousProbeAnchor(), 0);
}

TEST_F(RendererStoredFormTest, RemappingVisitsEveryReferenceInOrderAndWritesBack)
{
    MeshRenderer& renderer = Configured("Remapped");
    const int32_t material0 = renderer.GetMaterialID(0);
    const int32_t material2 = renderer.GetMaterialID(2);
    const int32_t root = renderer.m_StaticBatchRoot.GetInstanceID();
    const int32_t anchor = renderer.m_ProbeAnchor.GetInstanceID();
    const int32_t volume = renderer.m_LightProbeVolumeOverride.GetInstanceID();

    RemapRecorder recorder;
    // The second argument chooses whether the functor's answers are stored: false only visits the
    // references, true below also writes them back.
    PPtrRemapTransfer collect(&recorder, false, kOwnFieldsOnly);
    renderer.VirtualTransfer(collect);
    // Seven visits: the three material slots, the batch root, the probe anchor, the light probe
    // volume and the additional streams. Empty references, here slot 1 and the streams, are
    // visited as well, with ID 0.
    const int32_t expected[] = {material0, 0, material2, root, anchor, volume, 0};
    ASSERT_EQ(recorder.visits.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < recorder.visits.size(); ++i)
        EXPECT_EQ(recorder.visits[i].id, expected[i]) << "visit " << i;
    // Index 3 is the batch root, straight after the three materials. The bit tested is the 0x1
    // that the type tree test expects for the same field, while the probe anchor at index 4 has
    // none.
    EXPECT_NE(recorder.visits[3].metaFlags & 0x1u, 0u) << "the batch root is visited hidden";
    EXPECT_EQ(recorder.visits[4].metaFlags & 0x1u, 0u);
    EXPECT_NE(recorder.visits[6].metaFlags & 0x1u, 0u) << "the additional streams are visited hidden";
    EXPECT_EQ(renderer.GetMaterialID(0), material0) << "collecting writes nothing back";

    RemapRecorder shift;
    shift.offset = 1000;
    PPtrRemapTransfer remap(&shift, true, kOwnFieldsOnly);
    renderer.VirtualTransfer(remap);
    EXPECT_EQ(renderer.GetMaterialID(0), material0 + 1000);
    // The empty slot stays at 0 rather than becoming 1000, because the recorder does not shift ID
    // 0.
    EXPECT_EQ(renderer.GetMaterialID(1), 0);
    EXPECT_EQ(renderer.GetMaterialID(2), material2 + 1000);
    EXPECT_EQ(renderer.m_StaticBatchRoot.GetInstanceID(), root + 1000);
    EXPECT_EQ(renderer.m_ProbeAnchor.GetInstanceID(), anchor + 1000);
    EXPECT_EQ(renderer.m_LightProbeVolumeOverride.GetInstanceID(), volume + 1000);
    // The shifted IDs no longer name the objects this test made and could match nothing or
    // something unrelated, so the references are cleared before the fixture is taken down.
    renderer.SetMaterialCount(0);
    renderer.m_StaticBatchRoot = PPtr<Transform>();
    renderer.m_ProbeAnchor = PPtr<Transform>();
    renderer.m_LightProbeVolumeOverride = PPtr<GameObject>();
}

TEST_F(RendererStoredFormTest, StreamsThatCannotBeReadAreRefusedWithoutGrowingTheMaterialList)
{
    MeshRenderer& source = Configured("Source");
    TypeTree tree;
    Generate(source, tree);
    const std::vector<uint8_t> good = Write(source);
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*corrupt)(std::vector<uint8_t>&);
    };
    // The offsets come from the plain layout. Length 5 ends within the seven flag bytes, 30 within
    // the first tiling offset (20 to 35), 54 halfway through the material count (52 to 55), and 62
    // six bytes into the first reference. The last three cases keep the length and overwrite the
    // count at 52.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"cut inside the flag bytes", [](std::vector<uint8_t>& b) { b.resize(5); }},
        {"cut inside the lightmap offsets", [](std::vector<uint8_t>& b) { b.resize(30); }},
        {"cut before the material count ends", [](std::vector<uint8_t>& b) { b.resize(54); }},
        {"cut inside the materials", [](std::vector<uint8_t>& b) { b.resize(62); }},
        {"cut inside the sorting fields", [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }},
        {"a material count past the stream", [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 52, "\xff\xff\xff\x7f", 4); }},
        {"a negative material count", [](std::vector<uint8_t>& b) { std::memcpy(b.data() + 52, "\xfe\xff\xff\xff", 4); }},
        {"a material count one past the stream", [](std::vector<uint8_t>& b)
         {
             // The count is set to the length of the whole stream. As 56 bytes come before the
             // first reference, fewer bytes than that are left, so the list could not fit even at
             // one byte for each element.
             const int32_t count = int32_t(b.size());
             std::memcpy(b.data() + 52, &count, 4);
         }},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        c.corrupt(bytes);
        for (bool checked : {false, true})
        {
            MeshRenderer& read = AddRenderer("Read");
            LogCapture capture;
            // The result is kept outside the branches because each reader exists only within its
            // own.
            bool failed = false;
            if (checked)
            {
                SafeBinaryRead reader(tree, bytes.data(), bytes.size(), kOwnFieldsOnly);
                read.VirtualTransfer(reader);
                failed = reader.HasError();
            }
            else
            {
                BinaryRead reader(bytes.data(), bytes.size(), kOwnFieldsOnly);
                read.VirtualTransfer(reader);
                failed = reader.HasError();
            }
            EXPECT_TRUE(failed) << c.what << (checked ? " (checked)" : " (plain)");
            // Three is the count in the intact stream. A read cut short later on may leave the
            // list at that size, but a false count must be refused before the list is resized to
            // it.
            EXPECT_LE(read.GetMaterialCount(), 3) << c.what;
            EXPECT_EQ(read.GetRendererType(), kRendererMesh) << c.what;
            // A failed read can leave a partly filled list, so it is emptied before the next
            // renderer is made.
            read.SetMaterialCount(0);
        }
    }
}
