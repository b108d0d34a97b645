// glTF models built in memory that the importer must refuse: buffer views and accessors that wrap
// around or lie past their bytes, colours of a form glTF does not allow, indices and joints that
// are not whole numbers in range, vertex values that are not finite, more morph targets than a
// mesh takes or than the model's bytes hold, and a mesh setter that refuses what it is given.
// Each is refused with the accessor or buffer view and the reason, leaves the target mesh as it
// was, makes the mesh command exit 1 without writing a file, and stays within a small memory
// budget however much the model claims.
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/MeshContent.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/AllocationPeakProbe.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// These are the numbers glTF itself uses for componentType, so they go into the JSON as they are,
// and the refusals of colours quote them back, as in "3 components of type 5126".
constexpr int kGltfFloat = 5126, kGltfUnsignedByte = 5121, kGltfUnsignedShort = 5123;
// 100 MiB, or 104857600 bytes. The bound applies to one case at a time and covers building the
// model and its text as well as both refusals.
constexpr size_t kGltfCaseMemoryBudget = 100u << 20;
// JSON has no way to write NaN or infinity as a number, so these values reach the importer as
// float bytes inside the base64 buffer.
const float kGltfNaN = std::numeric_limits<float>::quiet_NaN();
const float kGltfInfinity = std::numeric_limits<float>::infinity();

// Packs three bytes into 24 bits and writes them as four digits of six bits. The bytes 0, 0, 128
// make the word 128, whose digits are 0, 0, 2, 0, giving "AACA". No bytes give an empty string.
std::string GltfBase64(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        // Bytes past the end count as zero, which keeps the read in bounds and leaves the unused
        // low bits of the last digit clear.
        const uint32_t b0 = bytes[i], b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0u,
                       b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0u;
        const uint32_t word = (b0 << 16) | (b1 << 8) | b2;
        out += kDigits[(word >> 18) & 63];
        out += kDigits[(word >> 12) & 63];
        // A digit with no source byte becomes '='. The single byte 255 gives "/w==", and two
        // left-over bytes give three digits and one '='.
        out += i + 1 < bytes.size() ? kDigits[(word >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[word & 63] : '=';
    }
    return out;
}

// A model of one mesh of one or more primitives over one embedded buffer, put together view by
// view.
class TestGltfModel
{
public:
    // The values appended to the buffer (4-byte aligned), as a new view over them.
    template <class T>
    int View(const std::vector<T>& values, const std::string& extra = "")
    {
        // Rounds the size up to a multiple of four and fills with zeros: 14 bytes become 16, while
        // 36 stay 36. The padding counts towards the buffer's length but belongs to no view made
        // here.
        m_Buffer.resize((m_Buffer.size() + 3) & ~size_t(3), 0);
        // Taken after the padding and before the insert, so that it is where these values begin.
        const size_t offset = m_Buffer.size();
        // The values are copied in the machine's own byte order. glTF buffers are little-endian,
        // so the two agree on a little-endian host.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values.data());
        m_Buffer.insert(m_Buffer.end(), bytes, bytes + values.size() * sizeof(T));
        // The extra text follows the length directly, so it has to bring its own leading comma.
        return RawView("\"byteOffset\": " + std::to_string(offset) +
                       ", \"byteLength\": " + std::to_string(values.size() * sizeof(T)) + extra);
    }
    // Takes the fields as written, without checking them against the buffer and without adding
    // bytes to it. This is how a case claims an offset or length that the buffer does not have.
    // The result is the view's index, which accessors and images refer to.
    int RawView(const std::string& fields)
    {
        m_Views.push_back("{\"buffer\": 0, " + fields + "}");
        return int(m_Views.size()) - 1;
    }
    // Nothing is compared with the view: count, type and any byteOffset in the extra text may
    // claim more than it holds, and several accessors may share one view. The result is the
    // accessor's index, so the order of calls fixes the numbers that the expected messages quote.
    int Accessor(int view, int componentType, size_t count, const char* type, const std::string& extra = "")
    {
        m_Accessors.push_back("{\"bufferView\": " + std::to_string(view) + ", \"componentType\": " +
                              std::to_string(componentType) + ", \"count\": " + std::to_string(count) +
                              ", \"type\": \"" + type + "\"" + extra + "}");
        return int(m_Accessors.size()) - 1;
    }
    // The count is a whole division, so the values should fill their last element: nine floats as
    // VEC3 make three elements. Each call adds a view and an accessor, which keeps their numbers
    // equal in models built with this method alone.
    int Floats(const std::vector<float>& values, const char* type, size_t components)
    {
        return Accessor(View(values), kGltfFloat, values.size() / components, type);
    }
    // These four set the last primitive; NextPrimitive starts another one.
    void Attribute(const std::string& name, int accessor) { m_Primitives.back().attributes[name] = accessor; }
    // The flag is set apart from the number, because a test passes -5 here and that must still be
    // written to the JSON.
    void Indices(int accessor) { m_Primitives.back().indices = accessor, m_Primitives.back().hasIndices = true; }
    void Mode(int mode) { m_Primitives.back().mode = mode; }
    // Keeps the accessor number without looking for repeats, so one accessor added 64 times
    // becomes 64 targets over the same bytes.
    void Target(int positions) { m_Primitives.back().targets.push_back(positions); }
    // The new primitive starts as a triangle list with no attributes, indices or targets. The
    // setters then act on it, so the one before must be complete by now.
    void NextPrimitive() { m_Primitives.emplace_back(); }
    void Image(int view) { m_Images.push_back(view); }
    // A skin of `joints` joints over as many nodes, with identity inverse bind matrices.
    void Skin(int joints)
    {
        // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, and they stay the diagonal
        // whether it is stored by rows or by columns.
        std::vector<float> matrices;
        for (int j = 0; j < joints; ++j)
            for (int e = 0; e < 16; ++e)
                matrices.push_back(e % 5 == 0 ? 1.0f : 0.0f);
        // This takes the next accessor number, so a caller that relies on the numbers of its
        // attributes adds them before the skin.
        m_InverseBindMatrices = Floats(matrices, "MAT4", 16);
        m_Joints = joints;
    }
    // Builds the JSON afresh from what was collected and changes nothing in the model. Names and
    // raw fields go in without escaping, so they must already be valid inside JSON.
    std::string Text() const
    {
        // Node 0 is the mesh's, and it is put in first so that the joints can follow as nodes 1
        // and up.
        std::string primitives, views, accessors, nodes = "{\"mesh\": 0}", joints;
        for (const Primitive& primitive : m_Primitives)
        {
            std::string attributes, targets;
            // The map gives the attributes in name order, so the text does not depend on the order
            // in which they were set.
            for (const auto& [name, accessor] : primitive.attributes)
                attributes += (attributes.empty() ? "\"" : ", \"") + name + "\": " + std::to_string(accessor);
            for (int target : primitive.targets)
                targets += (targets.empty() ? "{\"POSITION\": " : ", {\"POSITION\": ") + std::to_string(target) + "}";
            primitives += std::string(primitives.empty() ? "" : ", ") + "{\"attributes\": {" + attributes +
                          "}, \"mode\": " + std::to_string(primitive.mode);
            if (primitive.hasIndices)
                primitives += ", \"indices\": " + std::to_string(primitive.indices);
            // Like the indices, the targets are left out altogether when there are none, rather
            // than written as an empty list.
            if (!targets.empty())
                primitives += ", \"targets\": [" + targets + "]";
            primitives += "}";
        }
        for (const std::string& view : m_Views)
            views += (views.empty() ? "" : ", ") + view;
        for (const std::string& accessor : m_Accessors)
            accessors += (accessors.empty() ? "" : ", ") + accessor;
        // Joint j is node j + 1, since node 0 carries the mesh. A skin of two joints lists nodes 1
        // and 2.
        for (int j = 0; j < m_Joints; ++j)
        {
            nodes += ", {\"name\": \"joint" + std::to_string(j) + "\"}";
            joints += (j == 0 ? "" : ", ") + std::to_string(j + 1);
        }
        std::string text = "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [" + nodes +
                           "], \"meshes\": [{\"primitives\": [" + primitives + "]}]";
        if (m_Joints > 0)
            text += ", \"skins\": [{\"joints\": [" + joints +
                    "], \"inverseBindMatrices\": " + std::to_string(m_InverseBindMatrices) + "}]";
        // The buffer states its true size, padding included. A false size or offset therefore sits
        // in a view or an accessor, and the "buffer 0 (36 bytes)" of the messages is what was
        // really embedded.
        text += ", \"buffers\": [{\"byteLength\": " + std::to_string(m_Buffer.size()) +
                ", \"uri\": \"data:application/octet-stream;base64," + GltfBase64(m_Buffer) + "\"}]";
        text += ", \"bufferViews\": [" + views + "], \"accessors\": [" + accessors + "]";
        std::string images;
        for (int view : m_Images)
            images += (images.empty() ? "{\"mimeType\": \"image/png\", \"bufferView\": " : ", {\"mimeType\": \"image/png\", \"bufferView\": ") +
                      std::to_string(view) + "}";
        if (!images.empty())
            text += ", \"images\": [" + images + "]";
        return text + "}";
        return text;
    }

private:
    // What the setters gather for one primitive until Text writes it out. Accessors are held by
    // number, so primitives and targets can share them.
    struct Primitive
    {
        std::map<std::string, int> attributes;
        std::vector<int> targets;
        // Mode 4 is glTF's triangle list. Zero is a valid accessor number, so it cannot mean "no
        // indices"; the flag below does that.
        int indices = 0, mode = 4;
        bool hasIndices = false;
    };
    std::vector<uint8_t> m_Buffer;
    std::vector<std::string> m_Views, m_Accessors;
    // Starts with one primitive so that the setters, which use back(), have something to act on
    // before NextPrimitive is called.
    std::vector<Primitive> m_Primitives = std::vector<Primitive>(1);
    std::vector<int> m_Images;
    // The -1 stays out of the text as long as there are no joints, because the skin is written
    // only for a joint count above zero.
    int m_Joints = 0, m_InverseBindMatrices = -1;
};

// One triangle of three positions (accessor 0 over view 0), drawn without indices.
TestGltfModel GltfTriangle(const std::vector<float>& positions = {0, 0, 0, 1, 0, 0, 0, 1, 0})
{
    TestGltfModel model;
    // The positions are made first, which gives them accessor 0 and a view of 36 bytes for three
    // vertices. A caller may pass twelve floats instead; the accessor then counts four vertices,
    // which do not divide into triangles.
    model.Attribute("POSITION", model.Floats(positions, "VEC3", 3));
    return model;
}

// Two triangles, each its own primitive, made in order (positions, then the attribute): the
// attribute named ("NORMAL", along z on the first and y on the second, or "TEXCOORD_0") on the
// first, the second, or both.
TestGltfModel GltfTwoTriangles(const char* onFirst, const char* onSecond)
{
    // The numbering depends on what is asked for. With nothing on the first triangle, the second
    // one's positions are accessor 1 and its attribute accessor 2; with an attribute on the first,
    // that one is accessor 1 and the second positions are accessor 2.
    TestGltfModel model = GltfTriangle();
    // Sets the attribute on whichever primitive is last, so one call has to come before
    // NextPrimitive and the other after it. A normalY of 0 gives normals of (0, 0, 1), and 1 gives
    // (0, 1, 0).
    auto add = [&](const char* name, float normalY) {
        // Null means this triangle goes without the attribute. The check must come first, as a
        // std::string may not be made from a null pointer.
        if (name == nullptr)
            return;
        if (std::string(name) == "TEXCOORD_0")
            model.Attribute(name, model.Floats({0, 0, 1, 0, 0, 1}, "VEC2", 2));
        else
            model.Attribute(name, model.Floats({0, normalY, 1 - normalY, 0, normalY, 1 - normalY, 0, normalY, 1 - normalY},
                                               "VEC3", 3));
    };
    add(onFirst, 0);
    model.NextPrimitive();
    model.Attribute("POSITION", model.Floats({0, 0, 1, 1, 0, 1, 0, 1, 1}, "VEC3", 3));
    add(onSecond, 1);
    return model;
}

// The triangle with three float normals (accessor 1) read through a buffer view of the fields given.
TestGltfModel GltfTriangleWithNormalsThroughView(const std::string& viewFields)
{
    TestGltfModel model = GltfTriangle();
    // Three packed VEC3 floats need 36 bytes. The raw view becomes view 1 but adds no bytes, so
    // the buffer still holds just the 36 bytes of positions, and the fields alone decide whether
    // the normals can be read.
    model.Attribute("NORMAL", model.Accessor(model.RawView(viewFields), kGltfFloat, 3, "VEC3"));
    return model;
}

// `count` points (accessor 0) and `targets` morph targets all made of accessor 1, one set of
// deltas as large as the positions.
TestGltfModel GltfPointsWithSharedTargets(size_t count, int targets)
{
    TestGltfModel model;
    // For 10000 points, positions and deltas take 120000 bytes each, which makes the buffer 240000
    // bytes.
    std::vector<float> positions(count * 3), deltas(count * 3, 0.0f);
    for (size_t v = 0; v < count; ++v)
    {
        positions[3 * v] = float(v);
        deltas[3 * v + 1] = 0.5f;
    }
    model.Attribute("POSITION", model.Floats(positions, "VEC3", 3));
    // Mode 0 draws points, so the count need not be a multiple of three; 10000 is not.
    model.Mode(0);
    // Repeated targets cost a few characters of JSON but claim the full deltas again. At 120000
    // bytes a target, targets 0 and 1 reach 240000, which equals the buffer and passes, and target
    // 2 reaches 360000 and is refused. With 300 targets the limit of 64 is reported instead.
    const int shared = model.Floats(deltas, "VEC3", 3);
    for (int t = 0; t < targets; ++t)
        model.Target(shared);
    return model;
}

// A skinned triangle whose vertices all name the joints and weights given, in a skin of 2 joints.
TestGltfModel GltfSkinnedTriangle(const std::vector<float>& joints, const std::vector<float>& weights)
{
    // Joints become accessor 1, weights accessor 2 and the skin's matrices accessor 3. The joints
    // are stored as floats so that values such as -1 and 1e20 can be given at all.
    TestGltfModel model = GltfTriangle();
    std::vector<float> allJoints, allWeights;
    for (int v = 0; v < 3; ++v)
    {
        // The four values are repeated for each vertex, making twelve floats and a count of three,
        // so the first bad joint is found at vertex 0.
        allJoints.insert(allJoints.end(), joints.begin(), joints.end());
        allWeights.insert(allWeights.end(), weights.begin(), weights.end());
    }
    model.Attribute("JOINTS_0", model.Floats(allJoints, "VEC4", 4));
    model.Attribute("WEIGHTS_0", model.Floats(allWeights, "VEC4", 4));
    model.Skin(2);
    return model;
}

// Gives each test a folder of its own and two ways to run a model. ReadAcceptedModel hands back
// the mesh that was read, and RefuseCase puts the same text through the importer directly and then
// through the command line.
class GltfModelRefusalTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        // The test's name is part of the folder's name, so the tests of this fixture do not find
        // each other's files within a run.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("tevra-gltf-refusal-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override
    {
        // Removes the folder with whatever the cases left in it, before the base fixture is torn
        // down.
        std::filesystem::remove_all(m_Folder);
        MeshTest::TearDown();
    }
    // The model read into a new mesh of the name given; null, with the reason as a failure, when
    // the model is refused.
    Mesh* ReadAcceptedModel(const TestGltfModel& model, const char* name)
    {
        // Kept in a variable because the importer is given a pointer into it, which must stay
        // valid during the call.
        const std::string text = model.Text();
        Mesh* mesh = NewMesh(name);
        std::string error;
        const bool read =
            BuildMeshFromGltfBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "", *mesh, error);
        EXPECT_TRUE(read) << error;
        // EXPECT_TRUE does not end the test, so a refusal comes back as null and the caller has to
        // assert on it before using the mesh.
        return read ? mesh : nullptr;
    }
    // The model refused with the reason given, the target mesh left as it was; the mesh command
    // names the file and the reason, exits 1 and writes nothing.
    void RefuseCase(const char* what, const TestGltfModel& model, const std::string& reason)
    {
        const std::string text = model.Text();
        // One vertex at (7, 7, 7), named by all three indices, is content that no model in the
        // table would produce, so a partial overwrite shows up.
        Mesh* mesh = NewMesh({{7, 7, 7}}, {0, 0, 0}, kMeshTopologyTriangles, "Target");
        std::string error;
        {
            // The inner braces end the capture right after the direct call, so it does not extend
            // over the checks or the command.
            LogCapture quiet;
            EXPECT_FALSE(BuildMeshFromGltfBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                                m_Folder.string(), *mesh, error))
                << what;
        }
        // Looks for the reason anywhere in the message, so a case may give just its beginning, as
        // the two-component colours do.
        EXPECT_NE(error.find(reason), std::string::npos) << what << ": " << error;
        EXPECT_EQ(Positions(*mesh), (std::vector<Vector3f>{{7, 7, 7}})) << what << ": the mesh is left as it was";
        EXPECT_EQ(Indices(*mesh, 0), (std::vector<uint32_t>{0, 0, 0})) << what;

        // The command names the file and the reason, exits 1 and writes nothing.
        const std::string path = (m_Folder / "model.gltf").string(), out = (m_Folder / "model.asset").string();
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the command opens it. Truncation matters because the cases of the table
        // reuse the path.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::ostringstream output, errors;
        EXPECT_EQ(RunDataBuilder({"mesh", path, out}, output, errors), 1) << what;
        EXPECT_NE(errors.str().find("DataBuilder mesh: '" + path + "' "), std::string::npos) << what << ": " << errors.str();
        EXPECT_NE(errors.str().find(reason), std::string::npos) << what << ": " << errors.str();
        // The output path is shared by the table as well, so a file written by one case would also
        // fail the cases after it.
        EXPECT_FALSE(std::filesystem::exists(out)) << what;
    }
    std::filesystem::path m_Folder;
};
} // namespace

TEST_F(GltfModelRefusalTest, BadModelsAreRefusedWithTheirAccessorAndReasonAndNothingIsWritten)
{
    struct Case
    {
        const char* what;
        // A function rather than a finished model, so that the model is built when its turn comes
        // and inside the memory measurement.
        std::function<TestGltfModel()> model;
        const char* reason;
    };
    const Case cases[] = {
        {"a buffer view whose offset wraps around",
         [] {
             // Offset plus length wraps around to 12: within the buffer, for a sum.
             return GltfTriangleWithNormalsThroughView("\"byteOffset\": 18446744073709551592, \"byteLength\": 36");
         },
         "primitive 0 NORMAL: accessor 1's buffer view 1 (offset 18446744073709551592, 36 bytes) lies past the "
         "end of buffer 0 (36 bytes)"},
        {"a buffer view past its buffer",
         [] { return GltfTriangleWithNormalsThroughView("\"byteOffset\": 24, \"byteLength\": 36"); },
         "primitive 0 NORMAL: accessor 1's buffer view 1 (offset 24, 36 bytes) lies past the end of buffer 0 (36 bytes)"},
        {"an accessor whose offset wraps around",
         [] {
             TestGltfModel m = GltfTriangle();
             // The offset is 2^64 - 8. Adding the 36 bytes of three elements wraps around to 28,
             // which would pass a plain comparison with the view's 36 bytes.
             m.Attribute("NORMAL", m.Accessor(0, kGltfFloat, 3, "VEC3", ", \"byteOffset\": 18446744073709551608"));
             return m;
         },
         "primitive 0 NORMAL: accessor 1 (offset 18446744073709551608, 3 elements of 12 bytes every 12) reaches "
         "past the end of buffer view 0 (36 bytes)"},
        {"an accessor whose stride reaches past its view",
         [] {
             // The view itself fits the buffer. With a stride of 16 the third element starts at
             // byte 32 and ends at 44, past the 36 bytes that packed elements would fill exactly.
             return GltfTriangleWithNormalsThroughView("\"byteOffset\": 0, \"byteLength\": 36, \"byteStride\": 16");
         },
         "primitive 0 NORMAL: accessor 1 (offset 0, 3 elements of 12 bytes every 16) reaches past the end of buffer "
         "view 1 (36 bytes)"},
        {"scalar colours",
         [] {
             TestGltfModel m = GltfTriangle();
             // The count of three matches the vertices, so the number of components is what is
             // left to refuse.
             m.Attribute("COLOR_0", m.Floats({1, 1, 1}, "SCALAR", 1));
             return m;
         },
         "primitive 0 COLOR_0: accessor 1 holds 1 components of type 5126; colours are 3 or 4 components of floats "
         "or of normalized unsigned bytes or shorts"},
        {"colours of two components",
         [] {
             TestGltfModel m = GltfTriangle();
             m.Attribute("COLOR_0", m.Floats({1, 1, 1, 1, 1, 1}, "VEC2", 2));
             return m;
         },
         "primitive 0 COLOR_0: accessor 1 holds 2 components of type 5126"},
        {"colours of bytes that are not normalized",
         [] {
             TestGltfModel m = GltfTriangle();
             // Twelve bytes are four components for three vertices, a layout that the next test
             // accepts once the accessor says it is normalized.
             m.Attribute("COLOR_0", m.Accessor(m.View(std::vector<uint8_t>(12, 255)), kGltfUnsignedByte, 3, "VEC4"));
             return m;
         },
         "primitive 0 COLOR_0: accessor 1 holds 4 components of type 5121"},
        {"a triangle list the mesh refuses (four vertices)",
         [] { return GltfTriangle({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}); },
         "the mesh refused the 4 indices of sub-mesh 0"},
        {"an index of -1",
         [] {
             TestGltfModel m = GltfTriangle();
             // The index is stored as a float, as an unsigned type could not hold -1.
             m.Indices(m.Floats({0, 1, -1}, "SCALAR", 1));
             return m;
         },
         "primitive 0 indices: accessor 1 names vertex -1 of 3"},
        {"indices of -5, which name no accessor",
         [] {
             TestGltfModel m = GltfTriangle();
             m.Indices(-5);
             return m;
         },
         "primitive 0 indices names accessor -5, which does not exist"},
        {"normals on the second primitive only", [] { return GltfTwoTriangles(nullptr, "NORMAL"); },
         "primitive 1 NORMAL: accessor 2 is on this primitive, but the primitives before it have no NORMAL"},
        {"normals on the first primitive only", [] { return GltfTwoTriangles("NORMAL", nullptr); },
         "primitive 1 has no NORMAL, which the primitives before it have"},
        {"texture coordinates on the second primitive only", [] { return GltfTwoTriangles(nullptr, "TEXCOORD_0"); },
         "primitive 1 TEXCOORD_0: accessor 2 is on this primitive, but the primitives before it have no TEXCOORD_0"},
        {"an index that is not a whole number",
         [] {
             TestGltfModel m = GltfTriangle();
             // 1.5 lies between 0 and the vertex count of 3, so a range check alone would let it
             // through.
             m.Indices(m.Floats({0, 1.5f, 2}, "SCALAR", 1));
             return m;
         },
         "primitive 0 indices: accessor 1 names vertex 1.5 of 3"},
        {"an index that is not a number",
         [] {
             TestGltfModel m = GltfTriangle();
             // Comparisons with NaN are false, so it could slip past range checks; the message
             // expected is the one for values that are not finite.
             m.Indices(m.Floats({0, kGltfNaN, 2}, "SCALAR", 1));
             return m;
         },
         "primitive 0 indices: accessor 1 holds a value that is not finite (element 1)"},
        {"a joint of 1e20", [] { return GltfSkinnedTriangle({1e20f, 0, 0, 0}, {1, 0, 0, 0}); },
         "primitive 0 JOINTS_0: accessor 1 names joint 1e+20 at vertex 0, of a skin of 2 joints"},
        {"a joint of -1", [] { return GltfSkinnedTriangle({-1, 0, 0, 0}, {1, 0, 0, 0}); },
         "primitive 0 JOINTS_0: accessor 1 names joint -1 at vertex 0, of a skin of 2 joints"},
        {"an unweighted joint past the skin", [] { return GltfSkinnedTriangle({0, 2, 0, 0}, {1, 0, 0, 0}); },
         "primitive 0 JOINTS_0: accessor 1 names joint 2 at vertex 0, of a skin of 2 joints"},
        {"300 morph targets", [] { return GltfPointsWithSharedTargets(10000, 300); },
         "primitive 0 has 300 morph targets; a mesh takes at most 64"},
        {"morph targets that read the same bytes over and over", [] { return GltfPointsWithSharedTargets(10000, 64); },
         "primitive 0 morph target 2: the morph targets read 360000 bytes, more than the model's 240000 bytes of buffers"},
        {"a position that is not a number", [] { return GltfTriangle({0, 0, 0, kGltfNaN, 0, 0, 0, 1, 0}); },
         "primitive 0 POSITION: accessor 0 holds a value that is not finite (element 1)"},
        {"an infinite position", [] { return GltfTriangle({0, 0, 0, 1, 0, 0, 0, -kGltfInfinity, 0}); },
         "primitive 0 POSITION: accessor 0 holds a value that is not finite (element 2)"},
        {"a normal that is not a number",
         [] {
             TestGltfModel m = GltfTriangle();
             // The NaN is the fifth float, but the message counts elements: it belongs to the
             // second normal, element 1.
             m.Attribute("NORMAL", m.Floats({0, 0, 1, 0, kGltfNaN, 1, 0, 0, 1}, "VEC3", 3));
             return m;
         },
         "primitive 0 NORMAL: accessor 1 holds a value that is not finite (element 1)"},
        {"an infinite texture coordinate",
         [] {
             TestGltfModel m = GltfTriangle();
             // The infinity is the sixth float, which with two components to an element lies in
             // element 2.
             m.Attribute("TEXCOORD_0", m.Floats({0, 0, 1, 0, 0, kGltfInfinity}, "VEC2", 2));
             return m;
         },
         "primitive 0 TEXCOORD_0: accessor 1 holds a value that is not finite (element 2)"},
    };
    for (const Case& c : cases)
    {
        // Building the model happens inside the measured call too, so its buffer and base64 text
        // count towards the peak along with the importer's own memory.
        const size_t grown = PeakAllocationGrowth([&] { RefuseCase(c.what, c.model(), c.reason); });
        EXPECT_LT(grown, kGltfCaseMemoryBudget) << c.what;
    }
}

// What the refusals must not catch: colours in each form glTF allows, each read by its own size;
// joints up to the last of the skin; morph targets of their own bytes, as many as a mesh takes;
// an image, which the mesh does not use, on a buffer view past its buffer (its bytes unread).
TEST_F(GltfModelRefusalTest, ModelsAtTheEdgesOfWhatIsAllowedAreRead)
{
    {
        TestGltfModel m = GltfTriangle();
        // Each colour is three shorts, or 6 bytes, so a reader that assumed floats or bytes would
        // pick up the wrong values.
        m.Attribute("COLOR_0", m.Accessor(m.View(std::vector<uint16_t>{65535, 0, 0, 0, 65535, 0, 0, 0, 65535}),
                                          kGltfUnsignedShort, 3, "VEC3", ", \"normalized\": true"));
        Mesh* mesh = ReadAcceptedModel(m, "Colours");
        ASSERT_NE(mesh, nullptr);
        // GetColors writes through a bare pointer, so the vector must already have room for all
        // three vertices.
        std::vector<ColorRGBAf> colors(3);
        mesh->GetColors(colors.data());
        // 65535 normalizes to 1, and the alpha that VEC3 colours lack comes out as 1.
        EXPECT_EQ(colors[0], ColorRGBAf(1, 0, 0, 1));
        EXPECT_EQ(colors[2], ColorRGBAf(0, 0, 1, 1));
    }
    {
        TestGltfModel m = GltfTriangle();
        // The first colour has an alpha of 0, so a reader that dropped the fourth component and
        // filled in 1 would be noticed.
        m.Attribute("COLOR_0", m.Accessor(m.View(std::vector<uint8_t>{255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 255}),
                                          kGltfUnsignedByte, 3, "VEC4", ", \"normalized\": true"));
        Mesh* mesh = ReadAcceptedModel(m, "Colours");
        ASSERT_NE(mesh, nullptr);
        std::vector<ColorRGBAf> colors(3);
        mesh->GetColors(colors.data());
        EXPECT_EQ(colors[0], ColorRGBAf(1, 0, 0, 0));
        EXPECT_EQ(colors[1], ColorRGBAf(0, 1, 0, 1));
        EXPECT_EQ(colors[2], ColorRGBAf(0, 0, 1, 1));
    }
    {
        // Joint 1 is the last of a skin of two, one below the joint 2 that the table has refused.
        Mesh* mesh = ReadAcceptedModel(GltfSkinnedTriangle({1, 0, 0, 0}, {1, 0, 0, 0}), "Skinned");
        ASSERT_NE(mesh, nullptr);
        const auto* weights = static_cast<const BoneWeights4*>(mesh->GetWritableSharedMeshData().GetBoneWeights(4));
        ASSERT_NE(weights, nullptr);
        EXPECT_EQ(weights[2].boneIndex[0], 1);
    }
    {
        TestGltfModel m = GltfTriangle();
        // Every target has its own 36 bytes, so the 64 together read 2304 of the buffer's 2340
        // bytes and stay within the rule on shared bytes. The delta t + 1 is different for each
        // target and never zero.
        for (int t = 0; t < 64; ++t)
            m.Target(m.Floats({0, 0, float(t + 1), 0, 0, 0, 0, 0, 0}, "VEC3", 3));
        Mesh* mesh = ReadAcceptedModel(m, "Shapes");
        ASSERT_NE(mesh, nullptr);
        const BlendShapeData& shapes = mesh->GetBlendShapeData();
        ASSERT_EQ(shapes.channels.size(), 64u);
        // Each target has three deltas but moves just vertex 0, and 64 stored entries rather than
        // 192 show that the zero deltas are left out.
        ASSERT_EQ(shapes.vertices.size(), 64u);
        EXPECT_EQ(shapes.vertices[63].vertex, Vector3f(0, 0, 64));
    }
    {
        TestGltfModel m = GltfTriangle();
        // No accessor uses this view, so its impossible offset matters to the image alone.
        m.Image(m.RawView("\"byteOffset\": 4000000000000, \"byteLength\": 100000"));
        Mesh* mesh = ReadAcceptedModel(m, "Imaged");
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetVertexCount(), 3u);
    }
    {
        // Two primitives that both have normals (and indices): each keeps its own.
        TestGltfModel m = GltfTwoTriangles("NORMAL", "NORMAL");
        // These go to the second primitive, the last one added, and count from that primitive's
        // own first vertex.
        m.Indices(m.Floats({2, 1, 0}, "SCALAR", 1));
        Mesh* mesh = ReadAcceptedModel(m, "TwoPrimitives");
        ASSERT_NE(mesh, nullptr);
        std::vector<Vector3f> normals(6);
        mesh->GetNormals(normals.data());
        EXPECT_EQ(normals[0], Vector3f(0, 0, 1));
        EXPECT_EQ(normals[5], Vector3f(0, 1, 0)) << "the second primitive's own";
        // The second primitive's vertices follow the first one's three, so its indices 2, 1, 0
        // become 5, 4, 3 in the mesh.
        EXPECT_EQ(Indices(*mesh, 1), (std::vector<uint32_t>{5, 4, 3}));
    }
}
