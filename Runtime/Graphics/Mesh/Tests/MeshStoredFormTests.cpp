// The mesh's stored form: the plain and the packed form, the option that forces the plain one,
// the fields that are never written back, both byte orders, and the corruption table of stored
// geometry that cannot be used (each refused with its message, leaving an empty mesh).
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Tests/OldMeshRecords.h"
#include "Runtime/Graphics/Mesh/VertexDataTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The bit is passed to the writer and the reader separately. On writing it stores the plain fields
// whatever the compression level, and on reading it takes the plain fields even from a packed
// mesh.
constexpr uint32_t kPlainForm = 0x4000;

// The mesh is not const because writing goes through the same transfer function as reading and may
// refresh derived data such as the bone bounds.
std::vector<uint8_t> Write(Mesh& mesh, uint32_t options = 0)
{
    BinaryWrite writer(options);
    mesh.VirtualTransfer(writer);
    EXPECT_FALSE(writer.HasError());
    // The writer owns its buffer, so the bytes are copied out before it is destroyed.
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}

// No error is checked here because some tests pass in corrupted bytes on purpose. They judge the
// outcome by the log and by the state of the mesh.
void Read(Mesh& mesh, const std::vector<uint8_t>& bytes, uint32_t options = 0)
{
    BinaryRead reader(bytes.data(), bytes.size(), options);
    mesh.VirtualTransfer(reader);
}

// The position of a little-endian word pair in the stream (the first match).
size_t Find(const std::vector<uint8_t>& bytes, uint32_t first, uint32_t second)
{
    // Two neighbouring words are searched for together because a single small value such as 4
    // would match in many places. The search moves byte by byte, so the match need not be aligned.
    uint8_t pattern[8];
    std::memcpy(pattern, &first, 4);
    std::memcpy(pattern + 4, &second, 4);
    auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 8);
    return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

void Patch(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // A pattern that was not found would make the write land far outside the buffer, so the patch
    // stops here. The value replaces four bytes in place and the stream keeps its length.
    ASSERT_NE(at, std::string::npos);
    std::memcpy(bytes.data() + at, &value, 4);
}

// Only the cooked collision fields of the stored mesh, read by name.
struct CollisionFields
{
    // A small stand-alone record is enough because the checked reader matches fields by name and
    // passes over the others in the stream.
    dynamic_array<uint8_t> convex{kMemTempAlloc};
    dynamic_array<uint8_t> triangles{kMemTempAlloc};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(convex, "m_BakedConvexCollisionMesh");
        transfer.Transfer(triangles, "m_BakedTriangleCollisionMesh");
    }
};
} // namespace

class MeshStoredFormTest : public MeshTest
{
protected:
    // The quad has four vertices, six indices and normals, so both forms have more than positions
    // to carry.
    Mesh* Source(const char* name = "Source")
    {
        Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles, name);
        const std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
        mesh->SetNormals(normals.data(), 4);
        return mesh;
    }
};

TEST_F(MeshStoredFormTest, ACompressedMeshStoresOnlyThePackedRecord)
{
    Mesh* source = Source();
    source->SetMeshCompression(2);
    const std::vector<uint8_t> bytes = Write(*source);

    Mesh* read = NewMesh("Read");
    Read(*read, bytes);
    EXPECT_EQ(read->GetMeshCompression(), 2);
    ASSERT_EQ(read->GetVertexCount(), 4u);
    const std::vector<Vector3f> positions = Positions(*read);
    // Packed positions are quantised to a limited number of bits, so they come back close to the
    // originals and not equal. Indices are whole numbers and must be exact.
    for (size_t v = 0; v < 4; ++v)
        EXPECT_NEAR(positions[v].y, Quad()[v].y, 1e-4);
    EXPECT_EQ(Indices(*read, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(read->HasChannel(kShaderChannelNormal));

    // The plain fields of the same bytes are empty: read them through the option.
    Mesh* plain = NewMesh("Plain");
    LogCapture capture;
    // The option makes the reader ignore the packed record. Getting no vertices and no indices
    // shows that the geometry was not stored a second time in the plain fields.
    Read(*plain, bytes, kPlainForm);
    EXPECT_EQ(plain->GetVertexCount(), 0u);
    EXPECT_TRUE(plain->GetSharedMeshData().m_IndexBuffer.empty());
}

TEST_F(MeshStoredFormTest, ThePlainFormOptionStoresAndReadsThePlainFields)
{
    Mesh* source = Source();
    // The level remains a setting of the mesh even when the option keeps it from being applied, so
    // 3 has to come back although the data is plain.
    source->SetMeshCompression(3);
    const std::vector<uint8_t> bytes = Write(*source, kPlainForm);
    Mesh* read = NewMesh("Read");
    Read(*read, bytes, kPlainForm);
    EXPECT_EQ(read->GetMeshCompression(), 3);
    EXPECT_EQ(Positions(*read), Quad()) << "exact: nothing was quantised";
    EXPECT_EQ(Indices(*read, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(MeshStoredFormTest, ALevelWithoutBitSizesIsWrittenUncompressed)
{
    Mesh* source = Source();
    source->SetMeshCompression(7);
    std::vector<uint8_t> bytes;
    {
        // The capture is limited to the writing, which is where the unusable level is reported.
        LogCapture capture;
        bytes = Write(*source);
        EXPECT_TRUE(capture.Contains("compression level 7")) << capture.Text();
    }
    Mesh* read = NewMesh("Read");
    Read(*read, bytes);
    // The stored level is 0 and not 7, so a reader looks for the geometry in the plain fields,
    // where it was written.
    EXPECT_EQ(read->GetMeshCompression(), 0);
    EXPECT_EQ(Positions(*read), Quad());
}

TEST_F(MeshStoredFormTest, AMeshWithoutVertexBytesIsWrittenUncompressedKeepingItsLayoutAndStream)
{
    // A streamed mesh as loaded: the layout of its vertices and no bytes. Packing it would read
    // vertices that are not there (and allocate for as many as the layout claims).
    Mesh* source = Source();
    StreamingInfo stream;
    stream.path = "mem:/streamed.resS";
    stream.size = 4096;
    source->SetStreamData(stream);
    // This releases the vertex bytes but keeps the layout, so the mesh still claims 4 vertices
    // while holding none of their data.
    source->GetWritableSharedMeshData().m_VertexData.Deallocate();
    source->SetMeshCompression(2);
    std::vector<uint8_t> bytes;
    {
        LogCapture capture;
        bytes = Write(*source);
        EXPECT_TRUE(capture.Contains("Mesh 'Source' holds no vertex bytes to compress")) << capture.Text();
    }
    Mesh* read = NewMesh("Read");
    LogCapture capture;
    Read(*read, bytes);
    // A stream reference explains the absent bytes, so loading must be silent, unlike a mesh whose
    // bytes do not match its layout.
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(read->GetMeshCompression(), 0);
    // The count comes from the layout alone, since no vertex bytes were stored.
    EXPECT_EQ(read->GetVertexCount(), 4u);
    EXPECT_EQ(read->GetAvailableChannels(), source->GetAvailableChannels());
    EXPECT_EQ(std::string(read->GetStreamData().path.c_str()), "mem:/streamed.resS");
    EXPECT_EQ(Indices(*read, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(MeshStoredFormTest, SettingsBindPosesAndStreamReferenceRoundTrip)
{
    Mesh* source = Source();
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    // Element 12 is the x translation of a column-major matrix, so this bind pose moves points by
    // -1 along x.
    poses[1].m_Data[12] = -1.0f;
    source->SetBindPoses(poses, 2);
    BoneWeights4 weights[4] = {};
    // Vertices 0 and 2 belong fully to bone 0, and vertices 1 and 3 to bone 1.
    for (int v = 0; v < 4; ++v)
        weights[v].weight[0] = 1.0f, weights[v].boneIndex[0] = v % 2;
    ASSERT_TRUE(source->SetBoneWeights(weights, 4));
    // Two hashes go with the two bind poses, one for each bone.
    source->GetBoneNameHashesForWrite().push_back(11);
    source->GetBoneNameHashesForWrite().push_back(22);
    source->SetRootBoneNameHash(33);
    source->SetMeshUsageFlags(0x18);
    source->SetKeepIndices(true);
    StreamingInfo stream;
    stream.offset = 64;
    stream.size = 128;
    stream.path = "archive:/mesh.resS";
    source->SetStreamData(stream);
    // The parts have to agree with each other: one changed vertex, one shape covering that record,
    // one channel with one frame and one full weight. Vertex index 3 is the last of the four that
    // exist.
    BlendShapeData shapes(kMemTempAlloc);
    BlendShapeVertex changed;
    changed.index = 3;
    changed.vertex = Vector3f(0, 0, 1);
    shapes.vertices.push_back(changed);
    shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
    MeshBlendShapeChannel channel;
    channel.name = "Bulge";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    source->SetBlendShapeData(shapes);

    Mesh* read = NewMesh("Read");
    // The source is given no bone bounds by hand, so those checked below were worked out from the
    // poses and weights.
    Read(*read, Write(*source));
    ASSERT_EQ(read->GetBindPoses().size(), 2u);
    EXPECT_EQ(read->GetBindPoses()[1].m_Data[12], -1.0f);
    EXPECT_EQ(read->GetBoneNameHashes().size(), 2u);
    EXPECT_EQ(read->GetRootBoneNameHash(), 33u);
    EXPECT_EQ(read->GetMeshUsageFlags(), 0x18);
    EXPECT_TRUE(read->GetKeepIndices());
    EXPECT_EQ(read->GetStreamData().path, "archive:/mesh.resS");
    EXPECT_EQ(read->GetStreamData().size, 128u);
    ASSERT_EQ(read->GetBlendShapeData().channels.size(), 1u);
    EXPECT_EQ(read->GetBlendShapeData().channels[0].name, "Bulge");
    EXPECT_EQ(read->GetBlendShapeData().vertices[0].index, 3u);
    ASSERT_EQ(read->GetBonesAABB().size(), 2u) << "the bone bounds are brought up to date when written";
    // Bone 1 moves vertices 1 (x = 1) and 3 (x = 0), shifted by its bind pose's -1.
    EXPECT_EQ(read->GetBonesAABB()[1].min.x, -1.0f);
    // Vertex 1 at x = 1 becomes 0 and vertex 3 at x = 0 becomes -1, which gives the range -1 to 0.
    EXPECT_EQ(read->GetBonesAABB()[1].max.x, 0.0f);
    // Bone 0 has an identity pose, so its largest x is that of vertex 2, unchanged at 1.
    EXPECT_EQ(read->GetBonesAABB()[0].max.x, 1.0f);
}

TEST_F(MeshStoredFormTest, BoneBoundsAreClearedWhenAWeightNamesAMissingBone)
{
    Mesh* source = Source();
    Matrix4x4f pose;
    pose.SetIdentity();
    source->SetBindPoses(&pose, 1);
    BoneWeights4 weights[4] = {};
    // Vertex v names bone v while only bone 0 has a bind pose, so vertices 1 to 3 refer to bones
    // that do not exist.
    for (int v = 0; v < 4; ++v)
        weights[v].weight[0] = 1.0f, weights[v].boneIndex[0] = v;
    // The weights are accepted as they are. The message is expected only later, from the write and
    // read that the capture covers.
    ASSERT_TRUE(source->SetBoneWeights(weights, 4));
    LogCapture capture;
    Mesh* read = NewMesh("Read");
    Read(*read, Write(*source));
    EXPECT_TRUE(capture.Contains("Bone index is not within the number of bones."));
    // One bad index empties the whole list, including the bounds of bone 0, which on its own would
    // have been usable.
    EXPECT_TRUE(read->GetBonesAABB().empty());
}

TEST_F(MeshStoredFormTest, CookedCollisionFieldsAreWrittenEmpty)
{
    Mesh* source = Source();
    source->SetMeshUsageFlags(0x18);
    // The tree describes the fields of this mesh in stream order. The checked reader needs it to
    // find the two collision arrays among the others.
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    source->VirtualTransfer(generate);
    const std::vector<uint8_t> bytes = Write(*source);
    CollisionFields fields;
    // Each array starts with one byte, so finding it empty afterwards proves that the field was
    // present and read. An array that started empty would pass even if the names did not match.
    fields.convex.push_back(1);
    fields.triangles.push_back(1);
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.TransferRoot(fields, TypeOf<Mesh>());
    EXPECT_FALSE(reader.HasError());
    EXPECT_TRUE(fields.convex.empty());
    EXPECT_TRUE(fields.triangles.empty());
}

TEST_F(MeshStoredFormTest, TheCheckedReaderReadsBothByteOrders)
{
    // Compression 0 covers the plain form and 1 the packed one, each in both byte orders, which
    // makes four rounds.
    for (const int compression : {0, 1})
    {
        for (const bool bigEndian : {false, true})
        {
            Mesh* source = Source();
            // The indices are given again after the format is chosen, so that 32-bit values are
            // stored and their swap works on four-byte units.
            source->SetIndexFormat(kIndexFormatUInt32);
            source->SetSubMeshCount(1, false);
            const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
            ASSERT_TRUE(source->SetIndices(indices, 6, 0, kMeshTopologyTriangles, 0, 0));
            source->SetMeshCompression(compression);
            TypeTree tree;
            TypeTreeGenerate generate(tree);
            source->VirtualTransfer(generate);
            // The packed form needs no such step, since its geometry does not travel in these raw
            // arrays.
            if (bigEndian && compression == 0)
            {
                // The raw index and vertex bytes of a big-endian file are in that order too.
                source->SwapIndicesEndianess();
                // The type tree sees these bytes as single bytes, so the stream swap below cannot
                // know that they form larger values. They have to be reversed in the source before
                // it is written.
                source->GetWritableSharedMeshData().m_VertexData.SwapEndianess();
            }
            std::vector<uint8_t> bytes = Write(*source);
            if (bigEndian)
            {
                std::string error;
                // This swaps the typed values by walking the tree over the stream. Together with
                // the raw bytes swapped above it gives a complete big-endian file.
                ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;
            }
            Mesh* read = NewMesh("Read");
            // The reader is not expected to detect the order by itself; the flag tells it to swap.
            SafeBinaryRead reader(tree, bytes.data(), bytes.size(), bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
            read->VirtualTransfer(reader);
            ASSERT_FALSE(reader.HasError()) << compression << bigEndian;
            EXPECT_EQ(read->GetIndexFormat(), kIndexFormatUInt32);
            EXPECT_EQ(Indices(*read, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3})) << compression << bigEndian;
            const std::vector<Vector3f> positions = Positions(*read);
            ASSERT_EQ(positions.size(), 4u);
            // The tolerance is there for the packed form, and the same check serves the plain one.
            for (size_t v = 0; v < 4; ++v)
                EXPECT_NEAR(positions[v].x, Quad()[v].x, 1e-4) << compression << bigEndian;
            // The source's bounds are held apart from its raw vertex bytes, so they remain a valid
            // reference even when those bytes were swapped.
            EXPECT_EQ(read->GetBounds().m_Extent, source->GetBounds().m_Extent);
        }
    }
}

TEST_F(MeshStoredFormTest, UnusableStoredGeometryIsRefusedAsAnEmptyMesh)
{
    struct Case
    {
        const char* what;
        int compression;
        // Corrupts the source before it is written, or the written bytes.
        void (*before)(Mesh&);
        // This one works on the finished stream, for damage that is easier to make there than in a
        // mesh. A case uses one of the two hooks and leaves the other null.
        void (*after)(std::vector<uint8_t>&);
        const char* message;
    };
    // The numbers just miss what is valid. The first case raises the stored vertex count from 4 to
    // 5 over bytes for four, and the second claims 7 indices where the buffer holds 6. The last
    // replaces the 12 packed position items, three for each of 4 vertices, with 7, which is not a
    // multiple of three.
    const Case cases[] = {
        {"vertex bytes shorter than the layout", 0, nullptr,
         [](std::vector<uint8_t>& b) { Patch(b, Find(b, 4, 14), 5); }, "its vertex bytes do not match their layout"},
        {"a sub-mesh past the index buffer", 0,
         [](Mesh& m) { m.GetWritableSharedMeshData().m_SubMeshes[0].indexCount = 7; }, nullptr,
         "a sub-mesh reaches past the index buffer"},
        {"a sub-mesh of no topology", 0, [](Mesh& m) { m.GetWritableSharedMeshData().m_SubMeshes[0].topology = 9; },
         nullptr, "a sub-mesh reaches past the index buffer"},
        {"index format 2", 0, [](Mesh& m) { m.GetWritableSharedMeshData().m_IndexFormat = 2; }, nullptr,
         "unknown index format 2"},
        {"index format -1 in the packed form", 2, [](Mesh& m) { m.GetWritableSharedMeshData().m_IndexFormat = -1; },
         nullptr, "unknown index format -1"},
        {"bone-weight offsets outside their array", 0,
         [](Mesh& m)
         {
             dynamic_array<uint32_t>& w = m.GetWritableSharedMeshData().m_VariableBoneCountWeights.m_Data;
             // The array has nine words, so the places 5 to 8 exist and 40 lies far beyond its
             // end.
             const uint32_t words[9] = {5, 6, 7, 8, 40, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
             w.assign(words, words + 9);
         },
         nullptr, "its bone-weight offsets lie outside their array"},
        {"a blend shape naming a missing vertex", 0,
         [](Mesh& m)
         {
             BlendShapeData shapes(kMemTempAlloc);
             BlendShapeVertex v{};
             // The quad's vertices are numbered 0 to 3, so 4 is the first index that does not
             // exist.
             v.index = 4;
             shapes.vertices.push_back(v);
             shapes.shapes.push_back(MeshBlendShape{0, 1, false, false});
             m.SetBlendShapeData(shapes);
         },
         nullptr, "its blend shapes name vertices or frames that do not exist"},
        {"7 packed position items", 2, nullptr, [](std::vector<uint8_t>& b) { Patch(b, Find(b, 12, 0x3F800000u), 7); },
         "Corrupt compressed mesh"},
    };
    for (const Case& c : cases)
    {
        Mesh* source = Source();
        source->SetMeshCompression(c.compression);
        // The mesh is damaged after its compression level is set and before it is written, so the
        // writer stores the bad value as it stands.
        if (c.before != nullptr)
            c.before(*source);
        std::vector<uint8_t> bytes;
        {
            // Writing a damaged mesh may log something itself. Those messages are caught here so
            // that the later capture holds only what reading reports.
            LogCapture quiet;
            bytes = Write(*source);
        }
        if (c.after != nullptr)
            c.after(bytes);
        // The target starts with a vertex and a triangle of its own. Ending up empty therefore
        // shows that a refused read clears what was there and does not merely leave it alone.
        Mesh* read = NewMesh({{9, 9, 9}}, {0, 0, 0}, kMeshTopologyTriangles, "Read");
        LogCapture capture;
        Read(*read, bytes);
        EXPECT_TRUE(capture.Contains(c.message)) << c.what << ": " << capture.Text();
        EXPECT_EQ(read->GetVertexCount(), 0u) << c.what;
        EXPECT_EQ(read->GetSubMeshCount(), 0) << c.what;
        EXPECT_TRUE(read->GetSharedMeshData().m_IndexBuffer.empty()) << c.what;
        EXPECT_TRUE(read->GetSharedMeshData().m_VariableBoneCountWeights.empty()) << c.what;
        // Nothing is compared here. The call itself is the check: a mesh emptied by a refused read
        // can still be asked for its vertex streams.
        VertexStreamSet streams;
        read->GetVertexStreams(streams, nullptr);
    }
}

TEST_F(MeshStoredFormTest, TheCheckedReaderMapsOldPackedIndexFormatsTo16Bit)
{
    Mesh* source = NewMesh("Old");
    source->SetVertices(Quad().data(), 4);
    source->SetMeshCompression(1);
    // The value is set directly in the shared data, so it reaches the stream unchanged.
    source->GetWritableSharedMeshData().m_IndexFormat = 2;
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    source->VirtualTransfer(generate);
    std::vector<uint8_t> bytes;
    {
        LogCapture quiet;
        bytes = Write(*source);
    }
    Mesh* read = NewMesh("Read");
    LogCapture capture;
    // The stream and its tree are read by the checked reader first. The same bytes go to the plain
    // reader further down, so the two results differ only by the reader.
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    read->VirtualTransfer(reader);
    EXPECT_EQ(read->GetIndexFormat(), kIndexFormatUInt16);
    EXPECT_EQ(read->GetVertexCount(), 4u);
    // This has to come before the plain read, because both reads report into the same capture.
    EXPECT_FALSE(capture.Contains("cannot be read")) << capture.Text();
    Mesh* plain = NewMesh("Plain");
    Read(*plain, bytes);
    EXPECT_TRUE(capture.Contains("unknown index format 2")) << "the plain reader refuses it";
    EXPECT_EQ(plain->GetVertexCount(), 0u);
}

TEST_F(MeshStoredFormTest, EveryVectorNodeOfTheTypeTreeCarriesTheVectorFlag)
{
    Mesh* source = Source();
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    source->VirtualTransfer(generate);
    // The names are collected so that the loop cannot pass by finding nothing: the list further
    // down requires particular vector fields to be present.
    std::vector<std::string> vectors;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::string(tree.GetTypeName(i)) != "Vector3f")
            continue;
        vectors.push_back(tree.GetFieldName(i));
        // Only this one bit is tested, so other flags on the node do not matter.
        EXPECT_NE(tree.GetNode(i).m_MetaFlag & 0x200000u, 0u) << tree.GetFieldName(i);
    }
    // Sub-mesh bounds, blend-shape vertices, bone bounds and the mesh's bounds.
    for (const char* name : {"m_Center", "m_Extent", "vertex", "normal", "tangent", "m_Min", "m_Max"})
        EXPECT_NE(std::find(vectors.begin(), vectors.end(), name), vectors.end()) << name;
    // The flag marks vectors only: their boxes and the mesh root do not carry it.
    for (int i = 0; i < tree.GetNodeCount(); ++i)
        if (std::string(tree.GetTypeName(i)) == "AABB" || i == 0)
        {
            EXPECT_EQ(tree.GetNode(i).m_MetaFlag & 0x200000u, 0u) << tree.GetFieldName(i);
        }
}

namespace
{
// A mesh as versions 8 and older stored it: skin weights beside the index buffer and, up to
// version 5, one array per vertex channel in place of the vertex data.
struct OldStoredMesh
{
    // Transfer describes the record for the type tree and the writer alike, so the description and
    // the bytes follow the same field order. The version decides which of these fields the mesh
    // takes up when it reads them.
    int16_t version = 5;
    core::string name{"Old"};
    std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Vector2f> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Vector2f> uv1 = {{0.5f, 0.25f}, {0.75f, 1}}; // shorter than the positions
    std::vector<Vector3f> normals = std::vector<Vector3f>(4, Vector3f(0, 0, 1));
    // Red is in the lowest byte, so 0x80402010 means red 0x10, green 0x20, blue 0x40 and alpha
    // 0x80. The last colour has four different parts and would expose a wrong order that the pure
    // colours might hide.
    std::vector<OldColorRecord> colors = {{0xFF0000FFu}, {0xFF00FF00u}, {0xFFFF0000u}, {0x80402010u}};
    std::vector<OldSkinRecord> skin;
    // The pointer is borrowed. When it is set, the channel arrays above are not transferred at
    // all.
    Mesh* vertexDataOf = nullptr; // version 8: the vertex data of this mesh

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Not each transfer type has a version to set. For those without the function the call is
        // left out at compile time, so one Transfer serves them all.
        if constexpr (requires { transfer.SetVersion(int16_t{5}); })
            transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        // The compression level is 0 and the index buffer empty, so these tests are about vertices
        // and skin weights only.
        uint8_t compression = 0;
        int32_t indexFormat = 0;
        dynamic_array<uint8_t> indexBuffer(kMemTempAlloc);
        transfer.Transfer(compression, "m_MeshCompression");
        transfer.Transfer(indexFormat, "m_IndexFormat");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        dynamic_array<OldSkinRecord> skinArray(kMemTempAlloc);
        skinArray.assign(skin.data(), skin.data() + skin.size());
        transfer.Transfer(skinArray, "m_Skin");
        if (vertexDataOf != nullptr)
        {
            // The transfer gets a copy, which leaves the other mesh's vertex data as it was.
            VertexData data(vertexDataOf->GetVertexData());
            transfer.Transfer(data, "m_VertexData");
            return;
        }
        // The vectors are copied into the engine's array type for the transfer, so the test values
        // themselves are not changed by it.
        dynamic_array<Vector3f> p(kMemTempAlloc), n(kMemTempAlloc);
        dynamic_array<Vector2f> t0(kMemTempAlloc), t1(kMemTempAlloc);
        dynamic_array<OldColorRecord> c(kMemTempAlloc);
        p.assign(positions.data(), positions.data() + positions.size());
        n.assign(normals.data(), normals.data() + normals.size());
        t0.assign(uv.data(), uv.data() + uv.size());
        t1.assign(uv1.data(), uv1.data() + uv1.size());
        c.assign(colors.data(), colors.data() + colors.size());
        transfer.Transfer(p, "m_Vertices");
        transfer.Transfer(t0, "m_UV");
        transfer.Transfer(t1, "m_UV1");
        transfer.Transfer(n, "m_Normals");
        transfer.Transfer(c, "m_Colors");
    }
};

// Reads the old form through the checked reader, in either byte order.
void ReadOld(Mesh& mesh, OldStoredMesh& old, bool bigEndian)
{
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    // The record is announced under the mesh's type, which lets a real mesh read the resulting
    // stream as an old version of itself.
    generate.TransferRoot(old, TypeOf<Mesh>());
    BinaryWrite writer;
    old.Transfer(writer);
    std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    if (bigEndian)
    {
        std::string error;
        ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;
    }
    // The tree still describes the old fields, and the reader uses it to match them by name with
    // what the mesh asks for.
    SafeBinaryRead reader(tree, bytes.data(), bytes.size(), bigEndian ? uint32_t(kTransferSwapEndian) : 0u);
    mesh.VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
}
} // namespace

TEST_F(MeshStoredFormTest, VersionFiveChannelArraysBecomeTheVertexDataInBothByteOrders)
{
    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        OldStoredMesh old;
        Mesh* mesh = NewMesh("Read");
        LogCapture capture;
        ReadOld(*mesh, old, bigEndian);
        EXPECT_EQ(capture.Text(), "");
        ASSERT_EQ(mesh->GetVertexCount(), 4u);
        const int uv1 = kShaderChannelTexCoord0 + 1;
        // The set is compared exactly: a channel appears for each stored array, the shorter second
        // texture coordinates included, and for nothing else.
        EXPECT_EQ(mesh->GetAvailableChannels(), ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal) |
                                                    ChannelBit(kShaderChannelColor) |
                                                    ChannelBit(kShaderChannelTexCoord0) | ChannelBit(uv1));
        EXPECT_EQ(Positions(*mesh), old.positions);
        std::vector<Vector3f> normals(4);
        mesh->GetNormals(normals.data());
        EXPECT_EQ(normals, old.normals);
        std::vector<Vector2f> uv(4), second(4);
        // The elements are pairs of floats lying one after another, so the address of the first x
        // serves as the start of the whole output.
        mesh->GetUV(0, 2, &uv[0].x);
        mesh->GetUV(1, 2, &second[0].x);
        EXPECT_EQ(uv, old.uv);
        // Two elements were stored for four vertices. The first two keep their values and the rest
        // read as zero.
        EXPECT_EQ(second, (std::vector<Vector2f>{{0.5f, 0.25f}, {0.75f, 1}, {0, 0}, {0, 0}}))
            << "as many elements as the shorter array holds";
        std::vector<ColorRGBA32> colors(4);
        mesh->GetColors32(colors.data());
        EXPECT_EQ(colors[0].r, 0xFF);
        EXPECT_EQ(colors[1].g, 0xFF);
        EXPECT_EQ(colors[2].b, 0xFF);
        EXPECT_EQ(colors[3].r, 0x10);
        EXPECT_EQ(colors[3].g, 0x20);
        EXPECT_EQ(colors[3].b, 0x40);
        EXPECT_EQ(colors[3].a, 0x80);
    }
}

TEST_F(MeshStoredFormTest, OldSkinWeightsBecomeSkinChannelsWhenThereIsOnePerVertex)
{
    struct Case
    {
        const char* what;
        size_t records;
        bool fromVertexData; // version 8 stores the vertex data, not the arrays
        bool skinned;
        bool error;
    };
    const Case cases[] = {
        {"one per vertex", 4, false, true, false},
        {"one per vertex beside version-8 vertex data", 4, true, true, false},
        {"none", 0, false, false, false},
        {"too few", 3, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OldStoredMesh old;
        // Each record has its vertex number as first bone and 7 as second, so a shift between
        // vertices or a swap of the two influences would be noticed.
        for (size_t v = 0; v < c.records; ++v)
        {
            OldSkinRecord record;
            record.weight[0] = 0.75f;
            record.weight[1] = 0.25f;
            record.boneIndex[0] = int32_t(v);
            record.boneIndex[1] = 7;
            old.skin.push_back(record);
        }
        // In this case the positions come from the other mesh, which uses the same quad, so the
        // check on the positions below serves both sources.
        if (c.fromVertexData)
        {
            old.version = 8;
            old.vertexDataOf = NewMesh(Quad(), {0, 1, 2}, kMeshTopologyTriangles, "Layout");
        }
        Mesh* mesh = NewMesh("Read");
        LogCapture capture;
        ReadOld(*mesh, old, false);
        // No records at all is a mesh without skin and is not reported. Three records for four
        // vertices fit no vertex layout, so they are reported and dropped.
        EXPECT_EQ(capture.Contains("Serialized bone weights have unexpected size"), c.error) << capture.Text();
        ASSERT_EQ(mesh->GetVertexCount(), 4u) << "the vertices stay either way";
        EXPECT_EQ(Positions(*mesh), Quad());
        EXPECT_EQ(mesh->HasChannel(kShaderChannelBlendIndices), c.skinned);
        EXPECT_EQ(mesh->HasChannel(kShaderChannelBlendWeights), c.skinned);
        if (!c.skinned)
            continue;
        // A BoneWeights4 covers the weights and the bone indices together. The iterator starts at
        // the weights channel and also reads the indices, which relies on them following directly
        // in each vertex.
        StrideIterator<BoneWeights4> weights =
            mesh->GetVertexData().MakeBegin<BoneWeights4>(kShaderChannelBlendWeights);
        ASSERT_FALSE(weights.IsNull());
        for (int32_t v = 0; v < 4; ++v, ++weights)
        {
            EXPECT_FLOAT_EQ((*weights).weight[0], 0.75f);
            EXPECT_FLOAT_EQ((*weights).weight[1], 0.25f);
            EXPECT_EQ((*weights).boneIndex[0], v);
            EXPECT_EQ((*weights).boneIndex[1], 7);
        }
    }
}

TEST_F(MeshStoredFormTest, TheCurrentVersionIgnoresTheOldFields)
{
    // A version-10 file that happens to carry the old names reads neither.
    OldStoredMesh old;
    old.version = 10;
    OldSkinRecord record;
    // There is one record for each of the four stored positions, so a wrong count cannot be the
    // reason that no skin channels appear.
    old.skin.assign(4, record);
    Mesh* mesh = NewMesh("Read");
    ReadOld(*mesh, old, false);
    // Positions were in the stream, but the current version does not look for them. ReadOld has
    // already checked that such unread fields are no error.
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_FALSE(mesh->HasChannel(kShaderChannelBlendIndices));
}
