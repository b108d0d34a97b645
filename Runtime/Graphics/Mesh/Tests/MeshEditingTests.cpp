// Editing meshes: channel arrays and their checks, indices per sub-mesh, triangles of every
// topology, bounds, normals, metrics and skin weights.
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include <string>
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Unlike Indices, which gives the stored indices, this gives them expanded to a triangle list. The
// copy into a std::vector lets a test compare it with a literal list.
std::vector<uint32_t> Triangles(const Mesh& mesh, int subMesh)
{
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh.GetTriangles(out, subMesh, true);
    return std::vector<uint32_t>(out.begin(), out.end());
}
} // namespace

TEST_F(MeshTest, VertexEditsKeepOrRecalculateTheBounds)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
    const AABB bounds = mesh->GetBounds();
    EXPECT_EQ(bounds.m_Center, Vector3f(0.5f, 0.5f, 0));
    // These positions reach 3 while the bounds still describe the unit quad. Replacing vertices
    // without changing their number leaves the bounds to the caller.
    const std::vector<Vector3f> same = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}};
    mesh->SetVertices(same.data(), 4);
    EXPECT_EQ(mesh->GetBounds().m_Center, bounds.m_Center) << "an unchanged count keeps the bounds";
    // The fifth vertex changes the count and forces new bounds. They span 0 to 3 in x and y and 0
    // to 4 in z, so centre and extent are both (1.5, 1.5, 2).
    const std::vector<Vector3f> five = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {0, 0, 4}};
    mesh->SetVertices(five.data(), 5);
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(1.5f, 1.5f, 2));
    EXPECT_EQ(mesh->GetBounds().m_Extent, Vector3f(1.5f, 1.5f, 2));
}

TEST_F(MeshTest, ChannelEditsAreCheckedAgainstTheVertices)
{
    struct Case
    {
        const char* what;
        void (*edit)(Mesh&);
        const char* error; // null: no message
        uint32_t vertexCount;
        // The mask has one bit per channel: bit 0 is positions, bit 1 normals, and 0x21 adds bit 5
        // for texture coordinate set 1.
        ShaderChannelMask channels;
    };
    // The edits are plain function pointers, so their lambdas cannot capture. These arrays are
    // static so that the lambdas can still use them.
    static const std::vector<Vector3f> three = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    static const std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    // A set or dimension out of range is ignored without a message, while a wrong element count is
    // reported. The four normals double as 12 floats of coordinates: enough for dimension 3 on
    // four vertices, but dimension 5 would need 20, so that call must return before reading.
    // Messages count the sets from one, which makes set 2 "uv3".
    const Case cases[] = {
        {"fewer vertices than the triangles use", [](Mesh& m) { m.SetVertices(three.data(), 3); },
         "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
         "triangles array.",
         4, 0x1},
        {"normals of every vertex", [](Mesh& m) { m.SetNormals(normals.data(), 4); }, nullptr, 4, 0x3},
        {"normals of three", [](Mesh& m) { m.SetNormals(normals.data(), 3); },
         "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", 4,
         0x1},
        {"no normals", [](Mesh& m) { m.SetNormals(nullptr, 0); }, nullptr, 4, 0x1},
        {"uv set 8", [](Mesh& m) { m.SetUV(8, &normals[0].x, 2, 4); }, nullptr, 4, 0x1},
        {"uv of dimension 5", [](Mesh& m) { m.SetUV(0, &normals[0].x, 5, 4); }, nullptr, 4, 0x1},
        {"uv2 of three floats", [](Mesh& m) { m.SetUV(1, &normals[0].x, 3, 4); }, nullptr, 4, 0x21},
        {"uv3 of two", [](Mesh& m) { m.SetUV(2, &normals[0].x, 2, 2); },
         "Mesh.uv3 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", 4,
         0x1},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own quad, whose triangles use vertex 3. That is why three vertices
        // are too few for it.
        Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
        LogCapture capture;
        c.edit(*mesh);
        // A row without a message requires an empty log, so an edit that is ignored must also be
        // silent.
        if (c.error == nullptr)
            EXPECT_TRUE(capture.Text().empty()) << c.what << ": " << capture.Text();
        else
            EXPECT_TRUE(capture.Contains(c.error)) << c.what << ": " << capture.Text();
        EXPECT_EQ(mesh->GetVertexCount(), c.vertexCount) << c.what;
        EXPECT_EQ(mesh->GetAvailableChannels(), c.channels) << c.what;
        // Vertex 3 must survive each edit, the accepted ones that add a channel as well as the
        // refused ones.
        EXPECT_EQ(Positions(*mesh)[3], Vector3f(0, 1, 0)) << c.what;
    }
}

TEST_F(MeshTest, GrownVerticesGetWhiteColoursAndZeroNormals)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
    const std::vector<ColorRGBA32> red(4, ColorRGBA32(255, 0, 0, 255));
    mesh->SetColors32(red.data(), 4);
    // Growing from four vertices to six keeps the red of the first four. Vertices 4 and 5 have no
    // colour to keep and become opaque white, which the green of 255 at vertex 5 shows.
    std::vector<Vector3f> six = Quad();
    six.push_back({2, 0, 0});
    six.push_back({2, 2, 0});
    mesh->SetVertices(six.data(), 6);
    std::vector<ColorRGBA32> colors(6);
    mesh->GetColors32(colors.data());
    EXPECT_EQ(colors[3].r, 255);
    EXPECT_EQ(colors[3].g, 0);
    EXPECT_EQ(colors[5].g, 255);
    EXPECT_EQ(colors[5].a, 255);
    // Float colours convert the channel; 8-bit readers see the same colours.
    std::vector<ColorRGBAf> half(6, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    // The channel takes the format of the data handed in, so the 8-bit colours stored before give
    // way to floats.
    mesh->SetColors(half.data(), 6);
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelColor).format, kVertexFormatFloat);
    mesh->GetColors32(colors.data());
    // Values are rounded to nearest: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75 gives 64.
    // Truncation would give 127 and 63.
    EXPECT_EQ(colors[2].r, 128);
    EXPECT_EQ(colors[2].g, 64);
}

TEST_F(MeshTest, IndicesAreCheckedBeforeTheyAreStored)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> indices;
        MeshTopology topology;
        int subMesh;
        const char* error;
    };
    // Four indices make no whole number of triangles but do make one quad or a strip of two
    // triangles. The quad has vertices 0 to 3, so 4 is the first index out of range, and sub-mesh
    // 1 is the first past the single one there.
    const Case cases[] = {
        {"four triangle indices", {0, 1, 2, 3}, kMeshTopologyTriangles, 0,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"four quad indices", {0, 1, 2, 3}, kMeshTopologyQuads, 0, nullptr},
        {"a strip of four", {0, 1, 2, 3}, kMeshTopologyTriangleStrip, 0, nullptr},
        {"an index past the vertices", {0, 1, 4}, kMeshTopologyTriangles, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4"},
        {"sub-mesh 1 of 1", {0, 1, 2}, kMeshTopologyTriangles, 1,
         "Failed setting triangles. Submesh index is out of bounds."},
    };
    for (const Case& c : cases)
    {
        // The starting order 0, 2, 1 matches no row, so finding it afterwards proves that a
        // refused call stored nothing.
        Mesh* mesh = NewMesh(Quad(), {0, 2, 1});
        LogCapture capture;
        const bool set = mesh->SetIndices(c.indices.data(), static_cast<uint32_t>(c.indices.size()), c.subMesh,
                                          c.topology, 0, 0);
        EXPECT_EQ(set, c.error == nullptr) << c.what;
        if (c.error != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.error)) << c.what << ": " << capture.Text();
            EXPECT_EQ(Indices(*mesh, 0), (std::vector<uint32_t>{0, 2, 1})) << c.what;
        }
        else
        {
            EXPECT_EQ(Indices(*mesh, 0), c.indices) << c.what;
            EXPECT_EQ(mesh->GetSubMesh(0).topology, c.topology) << c.what;
        }
    }
    Mesh* mesh = NewMesh(Quad(), {});
    LogCapture capture;
    // A null pointer with a count of 3 is refused before anything is read, with a message of its
    // own.
    EXPECT_FALSE(mesh->SetIndices(nullptr, 3, 0, kMeshTopologyTriangles, 0, 0));
    EXPECT_TRUE(capture.Contains("failed setting triangles. triangles is NULL"));
}

TEST_F(MeshTest, GrowingASubMeshMovesTheOnesAfterIt)
{
    for (IndexFormat format : {kIndexFormatUInt16, kIndexFormatUInt32})
    {
        Mesh* mesh = NewMesh();
        // Vertices come before indices, since the range check compares against the current vertex
        // count. Both sub-meshes must exist too before indices can be set on sub-mesh 1.
        mesh->SetVertices(Quad().data(), 4);
        mesh->SetIndexFormat(format);
        mesh->SetSubMeshCount(2, false);
        const uint32_t first[3] = {0, 1, 2};
        const uint32_t second[3] = {2, 3, 0};
        ASSERT_TRUE(mesh->SetIndices(first, 3, 0, kMeshTopologyTriangles, 0, 0));
        ASSERT_TRUE(mesh->SetIndices(second, 3, 1, kMeshTopologyTriangles, 0, 0));
        const uint32_t before = mesh->GetSubMesh(1).firstByte;
        const uint32_t nine[9] = {0, 1, 2, 0, 2, 3, 1, 2, 3};
        ASSERT_TRUE(mesh->SetIndices(nine, 9, 0, kMeshTopologyTriangles, 0, 0));
        // Sub-mesh 0 grows by six indices, which is 12 bytes at two bytes each and 24 at four.
        // Sub-mesh 1 must start that much later.
        EXPECT_EQ(mesh->GetSubMesh(1).firstByte - before, format == kIndexFormatUInt16 ? 12u : 24u);
        // The offset alone is not enough: the index data has to move with it, or sub-mesh 1 would
        // read the tail of the nine new indices.
        EXPECT_EQ(Indices(*mesh, 1), (std::vector<uint32_t>{2, 3, 0}));
        // And shrinking moves it back.
        ASSERT_TRUE(mesh->SetIndices(first, 3, 0, kMeshTopologyTriangles, 0, 0));
        EXPECT_EQ(mesh->GetSubMesh(1).firstByte, before);
        EXPECT_EQ(Indices(*mesh, 1), (std::vector<uint32_t>{2, 3, 0}));
    }
}

// A 16-bit index buffer keeps only the low 16 bits of a 32-bit index: vertex 70000 would draw as
// vertex 4464, which the range check cannot see. Such indices are refused.
TEST_F(MeshTest, LargeIndicesNeedThirtyTwoBitIndexBuffers)
{
    // With 70001 vertices, index 70000 is the last valid one. It passes the range check, so a
    // refusal can only come from the index format.
    std::vector<Vector3f> many(70001, Vector3f(0, 0, 0));
    many[70000] = Vector3f(1, 1, 1);
    for (IndexFormat format : {kIndexFormatUInt16, kIndexFormatUInt32})
    {
        Mesh* mesh = NewMesh("Terrain");
        mesh->SetVertices(many.data(), static_cast<uint32_t>(many.size()));
        mesh->SetIndexFormat(format);
        mesh->SetSubMeshCount(1, false);
        const uint32_t indices[3] = {0, 1, 70000};
        // Turning off the range check must not turn off the check against the 16-bit format, so
        // both settings expect the same result.
        for (int flags : {0, int(Mesh::kSetIndicesDontCheckRange)})
        {
            LogCapture capture;
            const bool set = mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, flags, 0);
            EXPECT_EQ(set, format == kIndexFormatUInt32) << format << " " << flags;
            EXPECT_EQ(capture.Contains("Index 70000 does not fit the 16-bit index format of mesh 'Terrain'"),
                      format == kIndexFormatUInt16)
                << capture.Text();
            // The sub-mesh was created empty, so a refused call leaves it with no indices at all,
            // not with shortened ones.
            EXPECT_EQ(Indices(*mesh, 0).size(), format == kIndexFormatUInt32 ? 3u : 0u);
        }
        if (format == kIndexFormatUInt32)
        {
            EXPECT_EQ(Indices(*mesh, 0)[2], 70000u);
        }
    }
    // 16-bit indices handed over as such are stored as they are.
    Mesh* mesh = NewMesh(Quad(), {});
    const uint16_t shorts[3] = {3, 2, 1};
    // The flag says that the pointer holds 16-bit values. Without it the array would be read as
    // 32-bit indices, past its six bytes.
    EXPECT_TRUE(mesh->SetIndices(shorts, 3, 0, kMeshTopologyTriangles, Mesh::kSetIndices16Bit, 0));
    EXPECT_EQ(Indices(*mesh, 0), (std::vector<uint32_t>{3, 2, 1}));
}

TEST_F(MeshTest, TrianglesOfEveryTopology)
{
    struct Case
    {
        const char* what;
        MeshTopology topology;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> triangles;
        const char* error;
    };
    // Every second triangle of a strip has its first two corners swapped to keep the winding: 0,
    // 1, 2, 3 gives 0, 1, 2 and then 2, 1, 3. In the degenerate row (0, 1, 1) and (1, 1, 2) are
    // dropped but still count for this alternation, so the third triangle keeps its order 1, 2, 3.
    const Case cases[] = {
        {"quad", kMeshTopologyQuads, {0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}, nullptr},
        {"strip", kMeshTopologyTriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}, nullptr},
        {"strip with a degenerate triangle", kMeshTopologyTriangleStrip, {0, 1, 1, 2, 3}, {1, 2, 3}, nullptr},
        {"lines", kMeshTopologyLines, {0, 1, 2, 3}, {}, "Failed getting triangles. Submesh topology is lines or points."},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewMesh(Quad(), c.indices, c.topology);
        LogCapture capture;
        EXPECT_EQ(Triangles(*mesh, 0), c.triangles) << c.what;
        // Rows with a null message compare false with false, so the log matters just for the row
        // of lines.
        EXPECT_EQ(c.error != nullptr && capture.Contains(c.error), c.error != nullptr) << c.what << capture.Text();
    }
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
    LogCapture capture;
    // An invalid sub-mesh gives an empty list as well as a message, so the caller gets no leftover
    // triangles.
    EXPECT_TRUE(Triangles(*mesh, 3).empty());
    EXPECT_TRUE(capture.Contains("Failed getting triangles. Submesh index is out of bounds."));
}

TEST_F(MeshTest, NormalsFollowTheTriangles)
{
    Mesh* mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so counter-clockwise
    // triangles face +z. The mesh below uses 0, 2, 1 and faces -z.
    mesh->RecalculateNormals();
    std::vector<Vector3f> normals(3);
    mesh->GetNormals(normals.data());
    for (const Vector3f& n : normals)
        EXPECT_EQ(n, Vector3f(0, 0, 1));
    // A vertex of no triangle keeps a zero normal; sub-mesh bounds cover only their vertices.
    Mesh* loose = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}}, {0, 2, 1});
    loose->RecalculateNormals();
    std::vector<Vector3f> four(4);
    loose->GetNormals(four.data());
    EXPECT_EQ(four[0], Vector3f(0, 0, -1));
    // No triangle adds to this vertex, so its sum has zero length. It must stay zero and not turn
    // into the NaN that dividing by that length would give.
    EXPECT_EQ(four[3], Vector3f(0, 0, 0));
    // Vertex 3 at (9, 9, 9) is in no triangle; counting it would move the centre to (4.5, 4.5,
    // 4.5).
    EXPECT_EQ(loose->GetSubMesh(0).localAABB.m_Center, Vector3f(0.5f, 0.5f, 0));
}

TEST_F(MeshTest, MetricsOfTwoUvSets)
{
    Mesh* mesh = NewMesh("Banner");
    LogCapture capture;
    EXPECT_EQ(mesh->GetMeshMetric(0), 1.0f);
    EXPECT_TRUE(capture.Text().empty());
    // Set 2 is the first one out of range. It returns the same 1.0 as set 0 does on this empty
    // mesh, so the log is what tells the two apart.
    EXPECT_EQ(mesh->GetMeshMetric(2), 1.0f);
    EXPECT_TRUE(capture.Contains("Invalid uvSetIndex 2 for GetMeshMetric on Banner")) << capture.Text();
}

TEST_F(MeshTest, BoneWeightsMatchTheVertices)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
    // Weights come first, then bone indices: half on bone 1 and half on bone 2, hence the highest
    // bone index of 2 below. Three entries are one short of the quad's four vertices.
    std::vector<BoneWeights4> weights(3, BoneWeights4{{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}});
    LogCapture capture;
    EXPECT_FALSE(mesh->SetBoneWeights(weights.data(), 3));
    EXPECT_TRUE(capture.Contains("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as "
                                 "the Mesh.vertices array."));
    // A refused call must not leave the channel behind, since the mesh would then count as skinned
    // without having weights.
    EXPECT_FALSE(mesh->HasChannel(kShaderChannelBlendWeights));
    weights.push_back(weights[0]);
    EXPECT_TRUE(mesh->SetBoneWeights(weights.data(), 4));
    EXPECT_EQ(mesh->GetBonesPerVertex(), 4);
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 2);
    // Skin weights sit in a stream of their own after the geometry.
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetChannel(kShaderChannelBlendWeights).stream, 1);
    // Four weights and four bone indices of four bytes each make 32 bytes per vertex.
    EXPECT_EQ(data.GetStream(1).stride, 32u);
    // Adding the second stream rebuilds the vertex data, and the positions must come through
    // unchanged.
    EXPECT_EQ(Positions(*mesh)[2], Vector3f(1, 1, 0));
    // Null with a count of 0 is a valid request to remove the skin, not an error, and brings the
    // bones per vertex back to 0.
    EXPECT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_EQ(mesh->GetBonesPerVertex(), 0);
}

TEST_F(MeshTest, ClearKeepsOrDropsTheLayout)
{
    for (bool keep : {false, true})
    {
        Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
        // The temporary vector lives until the end of the full expression, so its pointer is valid
        // for the whole call.
        mesh->SetNormals(std::vector<Vector3f>(4, Vector3f(0, 0, 1)).data(), 4);
        mesh->Clear(keep);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetSubMeshCount(), 0);
        // Keeping the layout leaves positions and normals declared (0x3) with no vertices behind
        // them. Sub-meshes and index data go in both modes.
        EXPECT_EQ(mesh->GetAvailableChannels(), keep ? 0x3u : 0u);
        EXPECT_TRUE(mesh->GetSharedMeshData().m_IndexBuffer.empty());
    }
}
