// Meshes written by DataBuilder from the content's glTF models and from generated shapes, read
// back through the engine's serialized-file reader, and the table of models that do not hold
// together, each refused with its reason.
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "DataBuilder/MeshContent.h"
#include "DataBuilder/MeshInspector.h"
#include "DataBuilder/SerializedFileInspector.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Adds the slash itself, so the folder macro should expand to a path without one at its end.
std::string ModelPath(const char* name)
{
    return std::string(TEVRA_CONTENT_MODELS_FOLDER) + "/" + name;
}

// A file that cannot be opened gives an empty text and no failure here; it shows up later, when
// Replace does not find what it looks for.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the first occurrence of from in text; the test fails when it is not there.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Changing the first occurrence alone is what the cases count on: replacing "count": 24 alters
    // accessor 0, the positions, and leaves the normals at 24.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // std::string::replace throws when it starts at npos, so a missing text is reported as a
    // failure and the input is returned unchanged.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Adds a folder for each test and a round trip through an asset file, so that written meshes are
// judged by what the engine's reader reports about them.
class MeshContentTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        // The test's name in the path keeps the tests of this fixture from sharing files within a
        // run.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("tevra-mesh-content-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_Folder);
        MeshTest::TearDown();
    }
    // The engine's account of the mesh asset written from mesh.
    std::string WriteAndInspect(Mesh& mesh, const MeshAssetOptions& options)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(WriteMeshAsset(mesh, options, bytes, error)) << error;
        const std::string path = (m_Folder / "mesh.asset").string();
        // The stream is a temporary that closes at the end of the statement, so the asset is
        // complete before it is inspected. Calling this again in the same test replaces the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        std::ostringstream out;
        // The inspector must return 0, but a failure does not stop the test; the caller still gets
        // whatever was printed and shows it in its own messages.
        EXPECT_EQ(InspectSerializedFile(path, path, false, out), 0);
        return out.str();
    }
    std::filesystem::path m_Folder;
};
} // namespace

TEST_F(MeshContentTest, TheCrateModelIsACubeOf24VerticesAnd36Indices)
{
    Mesh* mesh = NewMesh("Crate");
    std::string error;
    ASSERT_TRUE(BuildMeshFromGltf(ModelPath("Crate.gltf"), *mesh, error)) << error;
    // Six faces of four vertices: the corners are not shared between faces, which lets each face
    // have its own normals. Two triangles a face make the 36 indices.
    EXPECT_EQ(mesh->GetVertexCount(), 24u);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 36u);
    EXPECT_TRUE(mesh->HasChannel(kShaderChannelNormal));
    EXPECT_TRUE(mesh->HasChannel(kShaderChannelTexCoord0));
    EXPECT_EQ(mesh->GetBounds().m_Extent, Vector3f(0.5f, 0.5f, 0.5f));
    // The same mesh is written twice, so the account must keep its counts, index size and inside
    // storage at either compression level.
    for (const int compression : {0, 2})
    {
        MeshAssetOptions options;
        options.compression = compression;
        const std::string account = WriteAndInspect(*mesh, options);
        EXPECT_NE(account.find("mesh 'Crate': 24 vertices; channels vertices Float x3"), std::string::npos) << account;
        EXPECT_NE(account.find("sub-mesh 0: triangles, 36 indices"), std::string::npos) << account;
        EXPECT_NE(account.find("16-bit indices"), std::string::npos) << account;
        EXPECT_NE(account.find("compression " + std::to_string(compression)), std::string::npos) << account;
        EXPECT_NE(account.find("vertex data inside"), std::string::npos) << account;
    }
}

TEST_F(MeshContentTest, TheMechModelHasTwoSkinnedSubMeshes)
{
    Mesh* mesh = NewMesh("Mech");
    std::string error;
    ASSERT_TRUE(BuildMeshFromGltf(ModelPath("Mech.gltf"), *mesh, error)) << error;
    EXPECT_EQ(mesh->GetSubMeshCount(), 2);
    EXPECT_EQ(mesh->GetVertexCount(), 5u * 24u);
    ASSERT_EQ(mesh->GetBindPoses().size(), 2u);
    // Row 1, column 3 is the y translation of the second joint's bind pose.
    EXPECT_EQ(mesh->GetBindPoses()[1].Get(1, 3), -1.75f);
    const auto* weights = static_cast<const BoneWeights4*>(mesh->GetWritableSharedMeshData().GetBoneWeights(4));
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights[0].boneIndex[0], 0);
    // Vertex 72 is also where sub-mesh 1 begins, as checked below, so this looks at the first
    // vertex of the second sub-mesh.
    EXPECT_EQ(weights[3 * 24].boneIndex[0], 1) << "the turret's vertices follow joint 1";
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 72u);
}

TEST_F(MeshContentTest, GeneratedShapesHaveTheirCountsAndAreStoredInEitherByteOrder)
{
    struct Case
    {
        const char* shape;
        uint32_t vertices;
        uint32_t indices;
    };
    // The products show the grids: a plane of 11 by 11 vertices has 10 by 10 quads of 6 indices,
    // or 600. A sphere has 17 rings of 25 vertices, one more than its 24 segments, and 16 bands of
    // quads. The cylinder adds two caps of 26 vertices and 24 triangles to its side.
    const Case cases[] = {{"quad", 4, 6},          {"plane", 121, 600},        {"cube", 24, 36},
                          {"sphere", 17 * 25, 16 * 24 * 6}, {"cylinder", 2 * 25 + 2 * 26, 24 * 6 + 2 * 24 * 3},
                          {"capsule", 18 * 25, 17 * 24 * 6}};
    for (const Case& c : cases)
    {
        Mesh* mesh = NewMesh(c.shape);
        std::string error;
        ASSERT_TRUE(BuildGeneratedMesh(c.shape, *mesh, error)) << error;
        EXPECT_EQ(mesh->GetVertexCount(), c.vertices) << c.shape;
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, c.indices) << c.shape;
        EXPECT_TRUE(mesh->HasChannel(kShaderChannelNormal)) << c.shape;
    }
    // This mesh goes through a refused shape first and is then built as a sphere, so a refusal
    // must leave it usable.
    Mesh* mesh = NewMesh("x");
    std::string error;
    EXPECT_FALSE(BuildGeneratedMesh("torus", *mesh, error));
    EXPECT_NE(error.find("no generated shape 'torus'"), std::string::npos);
    MeshAssetOptions options;
    // Both options are set on one asset, so the reader has to handle the swapped byte order before
    // it can report the vertex count and the readable flag.
    options.readable = false;
    options.bigEndian = true;
    ASSERT_TRUE(BuildGeneratedMesh("sphere", *mesh, error));
    const std::string account = WriteAndInspect(*mesh, options);
    // The mesh was created as "x", so the name 'sphere' in the asset comes from building the
    // shape. The count is 17 * 25.
    EXPECT_NE(account.find("mesh 'sphere': 425 vertices"), std::string::npos) << account;
    EXPECT_NE(account.find("not readable"), std::string::npos) << account;
}

// A light volume must cover everything the light reaches: every face of the spheres lies at least
// one unit from the centre and faces away from it (back faces are drawn from inside), and the
// pyramid holds a cone of half-angle 45 degrees up to z = 1.
TEST_F(MeshContentTest, LightVolumesEncloseTheUnitSphereAndFaceOutwards)
{
    struct Case
    {
        const char* shape;
        // A point within the volume, used to tell which way a face looks. The pyramid starts at z
        // = 0, so the origin is not inside it and a point halfway up is used.
        Vector3f inside;
        uint32_t triangles;
        float farthest;
    };
    // The icosphere's 320 triangles are the icosahedron's 20 split into four twice. An icosahedron
    // whose faces touch the unit sphere has corners about 1.26 from the centre, within the 1.3
    // allowed, and the pyramid's far corners at (1, 1, 1) are about 1.73 away.
    const Case cases[] = {{"icosahedron", Vector3f(0, 0, 0), 20, 1.3f},
                          {"icosphere", Vector3f(0, 0, 0), 320, 1.02f},
                          {"pyramid", Vector3f(0, 0, 0.5f), 6, 2.0f}};
    for (const Case& c : cases)
    {
        Mesh* mesh = NewMesh(c.shape);
        std::string error;
        ASSERT_TRUE(BuildGeneratedMesh(c.shape, *mesh, error)) << error;
        std::vector<Vector3f> positions(mesh->GetVertexCount());
        mesh->GetVertices(positions.data());
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        mesh->GetIndices(indices, 0, true);
        ASSERT_EQ(size_t(c.triangles) * 3, indices.size()) << c.shape;
        // The starting values lie beyond anything these shapes reach, so the first triangle
        // replaces both.
        float nearest = 100.0f, farthest = 0.0f;
        for (size_t t = 0; t < indices.size(); t += 3)
        {
            const Vector3f& a = positions[indices[t]];
            // The cross product follows the order of the corners, so its sign gives the winding.
            // At unit length, its dot product with any point of the face is the distance of the
            // face's plane from the origin.
            const Vector3f n = Normalize(Cross(positions[indices[t + 1]] - a, positions[indices[t + 2]] - a));
            EXPECT_GT(Dot(n, a - c.inside), 0.0f) << c.shape << " triangle " << t / 3 << " faces inwards";
            // The plane's distance is used and not that of the corners, because the middle of a
            // flat face comes closer to the centre than its corners do.
            nearest = std::min(nearest, Dot(n, a));
            for (int k = 0; k < 3; ++k)
                farthest = std::max(farthest, Magnitude(positions[indices[t + size_t(k)]]));
        }
        // The pyramid is left out because it has to hold a cone that starts at z = 0, not a sphere
        // around the origin.
        if (std::string(c.shape) != "pyramid")
        {
            // The small allowance below 1 is for float rounding in faces that just touch the
            // sphere.
            EXPECT_GE(nearest, 0.9999f) << c.shape << ": a face cuts into the unit sphere";
        }
        EXPECT_LE(farthest, c.farthest) << c.shape << ": the volume is looser than it needs to be";
    }
    // The spot cone at half-angle 45 degrees: its rim at z = 1 touches the sides from within.
    Mesh* pyramid = NewMesh("pyramid");
    std::string error;
    ASSERT_TRUE(BuildGeneratedMesh("pyramid", *pyramid, error));
    EXPECT_FLOAT_EQ(1.0f, pyramid->GetBounds().GetMax().z);
    EXPECT_FLOAT_EQ(1.0f, pyramid->GetBounds().GetMax().x);
    EXPECT_FLOAT_EQ(0.0f, pyramid->GetBounds().GetMin().z);
}

TEST_F(MeshContentTest, ModelsThatDoNotHoldTogetherAreRefusedWithTheirReason)
{
    const std::string crate = ReadText(ModelPath("Crate.gltf"));
    // The altered models are written to the test's folder, so the crate's binary data has to lie
    // beside them. Without it the cases about accessors could fail for want of a buffer instead.
    std::filesystem::copy_file(ModelPath("Crate.bin"), m_Folder / "Crate.bin");
    struct Case
    {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Most entries change one thing in a working crate. A count of 25 needs 300 bytes where 24
    // vertices fill 288. With 20 vertices the normals would be refused before the indices, so the
    // index case also removes the other attributes, and the case after it keeps the normals to get
    // that refusal.
    const Case cases[] = {
        {"not JSON", "{ nope", ""},
        {"no mesh", Replace(crate, "\"meshes\"", "\"unusedMeshes\""), "holds no mesh"},
        {"no positions", Replace(crate, "\"POSITION\"", "\"POSITION_X\""), "primitive 0 has no POSITION attribute"},
        {"an unknown accessor", Replace(crate, "\"NORMAL\": 1", "\"NORMAL\": 17"), "names accessor 17, which does not exist"},
        {"a position count past the buffer view", Replace(crate, "\"count\": 24", "\"count\": 25"),
         "accessor 0 (offset 0, 25 elements of 12 bytes every 12) reaches past the end of buffer view 0"},
        {"normals that are not three components", Replace(crate, "\"NORMAL\": 1", "\"NORMAL\": 2"),
         "primitive 0 NORMAL: accessor 2 has 2 components where 3 are needed"},
        {"indices of three components", Replace(crate, "\"indices\": 3", "\"indices\": 0"),
         "primitive 0 indices: accessor 0 has 3 components where 1 are needed"},
        {"an index past the vertices",
         Replace(Replace(crate, "\"count\": 24", "\"count\": 20"), ",\n      \"NORMAL\": 1,\n      \"TEXCOORD_0\": 2",
                 ""),
         "primitive 0 indices: accessor 3 names vertex 20 of 20"},
        {"normals for other vertices", Replace(Replace(crate, "\"count\": 24", "\"count\": 20"), "\"TEXCOORD_0\": 2", "\"X\": 2"),
         "primitive 0 NORMAL: accessor 1 has 24 elements for 20 vertices"},
        {"a triangle fan", Replace(crate, "\"mode\": 4", "\"mode\": 6"), "mode 6, which meshes cannot draw"},
        {"a buffer view past its buffer", Replace(crate, "\"byteLength\": 840", "\"byteLength\": 8400"), ""},
    };
    for (const Case& c : cases)
    {
        const std::string path = (m_Folder / "model.gltf").string();
        // Opening the file truncates it and the temporary closes it at once, so each case reads
        // its own text from the shared path.
        std::ofstream(path) << c.text;
        // The target has content of its own, so the last check can tell an untouched mesh from one
        // that was cleared or partly filled.
        Mesh* mesh = NewMesh({{7, 7, 7}}, {0, 0, 0}, kMeshTopologyTriangles, "Target");
        std::string error;
        LogCapture quiet;
        EXPECT_FALSE(BuildMeshFromGltf(path, *mesh, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(Positions(*mesh), (std::vector<Vector3f>{{7, 7, 7}})) << c.what << ": the mesh is left as it was";
    }
}

TEST_F(MeshContentTest, AnExternalStreamTakesTheVertexBytesOutOfTheAsset)
{
    Mesh* mesh = NewMesh("Crate");
    std::string error;
    ASSERT_TRUE(BuildMeshFromGltf(ModelPath("Crate.gltf"), *mesh, error)) << error;
    const VertexData& data = mesh->GetVertexData();
    // A copy made before writing, to compare with the stream the writer hands back.
    const std::vector<uint8_t> expected(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
    MeshAssetOptions options;
    options.externalStreamPath = (m_Folder / "crate.resS").string();
    std::vector<uint8_t> bytes, stream;
    // The writer returns the vertex bytes through the last argument, and the path in the options
    // goes into the asset as the place to find them. The test itself saves the stream there,
    // before the asset is inspected.
    ASSERT_TRUE(WriteMeshAsset(*mesh, options, bytes, error, &stream)) << error;
    EXPECT_EQ(stream, expected);
    std::ofstream(options.externalStreamPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    const std::string path = (m_Folder / "mesh.asset").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ostringstream out;
    ASSERT_EQ(InspectSerializedFile(path, path, false, out), 0);
    EXPECT_NE(out.str().find("mesh 'Crate': 24 vertices"), std::string::npos) << out.str();
    // The vertex bytes start at offset 0, as this mesh is alone in its stream, and the size is the
    // full vertex data.
    EXPECT_NE(out.str().find("vertex data in '" + options.externalStreamPath + "' at 0, " +
                             std::to_string(expected.size()) + " bytes"),
              std::string::npos)
        << out.str();

    // The external path is still set from before, so this asks for compression and streaming
    // together, which the writer must refuse with a reason.
    options.compression = 1;
    EXPECT_FALSE(WriteMeshAsset(*mesh, options, bytes, error, &stream));
    EXPECT_NE(error.find("a packed mesh keeps no vertex bytes to stream"), std::string::npos);
}
