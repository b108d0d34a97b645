// Meshes built from script code: channels in and out as script arrays, triangles with their
// checks, recalculated normals and bounds, combining with matrices, the mesh filter's own copy,
// and the stored form.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;

osk::Array* Ints(const std::vector<int32_t>& values)
{
    return ArrayOf(osk::Corlib().int32, values);
}

// A unit quad in the xy plane facing -z: four vertices, two triangles.
te::Mesh* NewQuad()
{
    // AllocateObject runs no constructor, so Ctor is called by hand before the first setter
    // touches the mesh.
    te::Mesh* mesh = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
    te::Mesh::Ctor(mesh);
    te::Mesh::set_vertices(mesh, ArrayOf<te::Vector3>(te::Vector3::GetClass(),
                                                      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    // Positions have to be set first, because indices are checked against the vertex count and
    // index 3 needs all four. The winding gives the facing: for 0, 2, 1 the edges are (1,1,0) and
    // (1,0,0), and their cross product is (0,0,-1).
    te::Mesh::set_triangles(mesh, Ints({0, 2, 1, 0, 3, 2}));
    return mesh;
}

// A channel of the native mesh as a flat array of its vertex count.
// Empty when the mesh lacks the channel.
template <class T>
std::vector<T> Channel(const ::Mesh& mesh, int channel, void (::Mesh::*get)(T*) const)
{
    // The getter writes one element per vertex through a bare pointer, so the presence of the
    // channel is checked and the vector sized before it runs.
    if (!mesh.HasChannel(channel))
        return {};
    std::vector<T> values(mesh.GetVertexCount());
    // With no vertices there is no storage to hand out, so the getter is skipped and the result is
    // empty, just as for a missing channel.
    if (!values.empty())
        (mesh.*get)(values.data());
    return values;
}
std::vector<Vector3f> Positions(const ::Mesh& mesh)
{
    return Channel<Vector3f>(mesh, kShaderChannelVertex, &::Mesh::GetVertices);
}
std::vector<Vector3f> Normals(const ::Mesh& mesh)
{
    return Channel<Vector3f>(mesh, kShaderChannelNormal, &::Mesh::GetNormals);
}
std::vector<ColorRGBAf> Colors(const ::Mesh& mesh)
{
    return Channel<ColorRGBAf>(mesh, kShaderChannelColor, &::Mesh::GetColors);
}
std::vector<Vector2f> UV(const ::Mesh& mesh)
{
    // GetUV takes a set index, a component count and a float pointer, so it does not fit the
    // member pointer Channel expects and the same steps are repeated here. The cast relies on
    // Vector2f being two packed floats.
    if (!mesh.HasChannel(kShaderChannelTexCoord0))
        return {};
    std::vector<Vector2f> values(mesh.GetVertexCount());
    if (!values.empty())
        mesh.GetUV(0, 2, reinterpret_cast<float*>(values.data()));
    return values;
}

// Native reads the engine pointer out of the script object without checking it, so the mesh must
// have gone through Ctor and its engine mesh must still exist.
class MeshScriptTest : public EngineObjectsTest
{
protected:
    ::Mesh& Native(te::Mesh* mesh) { return *reinterpret_cast<::Mesh*>(mesh->m_CachedPtr); }
};

TEST_F(MeshScriptTest, ChannelsGoInAndComeBackAsNewArrays)
{
    te::Mesh* mesh = NewQuad();
    // The arrays NewQuad passed in are garbage by now, while the mesh is still held on this stack.
    // What is read back below must come from the mesh's own storage.
    osk::Collect();
    const std::vector<te::Vector2> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<te::Color> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5f}};
    // No colour channel yet: an empty array, not null.
    osk::Array* none = te::Mesh::get_colors(mesh);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->length, 0);

    te::Mesh::set_uv(mesh, ArrayOf(te::Vector2::GetClass(), uv));
    te::Mesh::set_colors(mesh, ArrayOf(te::Color::GetClass(), colors));
    osk::Array* first = te::Mesh::get_vertices(mesh);
    osk::Array* second = te::Mesh::get_vertices(mesh);
    // Each get builds a fresh array, so a script that writes into one result does not change what
    // another caller holds.
    EXPECT_NE(first, second);
    EXPECT_EQ(Elements<te::Vector3>(first).size(), 4u);
    EXPECT_EQ(Elements<te::Vector3>(first)[2].x, 1.0f);
    const std::vector<te::Vector2> uvBack = Elements<te::Vector2>(te::Mesh::get_uv(mesh));
    ASSERT_EQ(uvBack.size(), 4u);
    // A bytewise comparison demands the exact floats back, two per vertex for four vertices, with
    // no tolerance.
    EXPECT_EQ(std::memcmp(uvBack.data(), uv.data(), sizeof(te::Vector2) * 4), 0);
    const std::vector<te::Color> colorsBack = Elements<te::Color>(te::Mesh::get_colors(mesh));
    ASSERT_EQ(colorsBack.size(), 4u);
    // An alpha of 0.5 would not survive storage in 8 bits: 0.5 * 255 is 127.5, and neither 127 /
    // 255 nor 128 / 255 gives 0.5 again.
    EXPECT_EQ(colorsBack[3].a, 0.5f);

    // A channel of the wrong length is refused; setting fewer positions drops the channels.
    {
        LogCapture capture;
        te::Mesh::set_uv(mesh, ArrayOf<te::Vector2>(te::Vector2::GetClass(), {{0, 0}}));
        EXPECT_TRUE(capture.Contains("Mesh.uv is out of bounds"));
    }
    // The refused array had one element for four vertices. The earlier four coordinates are still
    // there, so the length is checked before anything is overwritten.
    EXPECT_EQ(Elements<te::Vector2>(te::Mesh::get_uv(mesh)).size(), 4u);
    te::Mesh::Clear(mesh);
    EXPECT_EQ(te::Mesh::get_vertices(mesh)->length, 0);
    EXPECT_EQ(te::Mesh::get_uv(mesh)->length, 0);
    EXPECT_EQ(Native(mesh).GetSubMeshCount(), 0);
}

TEST_F(MeshScriptTest, TrianglesAreCheckedAgainstTheVertices)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> indices;
        const char* error; // null when accepted
    };
    // The cases run in order on one mesh, so each starts from what the last accepted one left: the
    // three refused cases must keep the six indices of the first. Index 4 is the first one past
    // the vertices 0..3.
    const Case cases[] = {
        {"two triangles", {0, 1, 2, 2, 3, 0}, nullptr},
        {"not a multiple of 3", {0, 1, 2, 3}, "multiple of 3"},
        {"index past the vertices", {0, 1, 4}, "out of bounds vertices"},
        {"negative index", {0, -1, 2}, "out of bounds vertices"},
        {"no triangle", {}, nullptr},
    };
    te::Mesh* mesh = NewQuad();
    for (const Case& c : cases)
    {
        // The snapshot is taken anew in each round, because an accepted case changes what a later
        // refused one has to preserve.
        dynamic_array<uint32_t> before(kMemTempAlloc);
        Native(mesh).GetIndices(before, 0, true);
        // A capture per case keeps a message logged by an earlier case from satisfying this one.
        LogCapture capture;
        te::Mesh::set_triangles(mesh, Ints(c.indices));
        dynamic_array<uint32_t> after(kMemTempAlloc);
        Native(mesh).GetIndices(after, 0, true);
        if (c.error == nullptr)
        {
            EXPECT_EQ(after.size(), c.indices.size()) << c.what;
            EXPECT_TRUE(capture.Text().empty()) << c.what;
        }
        else
        {
            EXPECT_TRUE(capture.Contains(c.error)) << c.what << ": " << capture.Text();
            EXPECT_EQ(std::vector<uint32_t>(after.begin(), after.end()),
                      std::vector<uint32_t>(before.begin(), before.end()))
                << c.what;
        }
    }
    // A null array sets no triangle.
    te::Mesh::set_triangles(mesh, nullptr);
    // Submesh 0 is still there with no indices, whereas Clear leaves a mesh without submeshes.
    EXPECT_EQ(Native(mesh).GetSubMesh(0).indexCount, 0u);
}

TEST_F(MeshScriptTest, NormalsAndBoundsAreRecalculated)
{
    te::Mesh* mesh = NewQuad();
    te::Mesh::RecalculateNormals(mesh);
    te::Mesh::RecalculateBounds(mesh);
    const ::Mesh& native = Native(mesh);
    ASSERT_EQ(Normals(native).size(), 4u);
    // Vertices 0 and 2 belong to both triangles. Both triangles face -z, so combining their
    // normals gives the same unit vector as at the corners used once.
    for (const Vector3f& normal : Normals(native))
        EXPECT_EQ(normal, Vector3f(0.0f, 0.0f, -1.0f));
    // The extent is half the size: x and y run from 0 to 1, giving centre 0.5 and extent 0.5, and
    // the flat z axis gives 0 for both.
    EXPECT_EQ(native.GetBounds().m_Center, Vector3f(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(native.GetBounds().m_Extent, Vector3f(0.5f, 0.5f, 0.0f));
}

TEST_F(MeshScriptTest, AnUnreadableMeshLogsInsteadOfRaising)
{
    te::Mesh* mesh = NewQuad();
    // The quad is filled before this call, since the setters are refused from here on. The name
    // set next is what the messages quote.
    Native(mesh).SetIsReadable(false);
    Native(mesh).SetName("Panel");
    struct Case
    {
        const char* what;
        void (*call)(te::Mesh*);
        const char* message;
    };
    // The lambdas capture nothing, so that they convert to plain function pointers. Setting an
    // empty vertex array would wipe the mesh if it were let through, which the vertex count after
    // the loop would show.
    const Case cases[] = {
        {"set vertices",
         [](te::Mesh* m) { te::Mesh::set_vertices(m, osk::NewArray(te::Vector3::GetClass(), 0)); },
         "Not allowed to access vertices on mesh 'Panel' (isReadable is false; Read/Write must be enabled in import "
         "settings)"},
        {"get colours", [](te::Mesh* m) { EXPECT_EQ(te::Mesh::get_colors(m)->length, 0); },
         "Not allowed to access colors on mesh 'Panel'"},
        {"triangles", [](te::Mesh* m) { te::Mesh::set_triangles(m, Ints({0, 1, 2})); }, "on mesh 'Panel'"},
        {"normals", [](te::Mesh* m) { te::Mesh::RecalculateNormals(m); }, "on mesh 'Panel'"},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        // An empty class name means no script exception was raised; the refusal shows up in the
        // log alone.
        EXPECT_EQ(CatchScriptException([&] { c.call(mesh); }).className, "") << c.what;
        EXPECT_TRUE(capture.Contains(c.message)) << c.what << ": " << capture.Text();
    }
    EXPECT_EQ(Native(mesh).GetVertexCount(), 4);
}

TEST_F(MeshScriptTest, DefaultDimensionsByChannel)
{
    // Pairs of channel number and expected dimension. The numbers below start at 12, the first one
    // past the last valid channel 11, and include a negative one; those raise an argument
    // exception instead of returning a default.
    const std::pair<int32_t, int32_t> dimensions[] = {{0, 3}, {1, 3}, {2, 4}, {3, 4}, {4, 2}, {11, 2}};
    for (const auto& [channel, dimension] : dimensions)
        EXPECT_EQ(te::Mesh::DefaultDimensionForChannel(channel), dimension) << channel;
    for (int32_t bad : {12, 13, -1})
        EXPECT_EQ(CatchScriptException([&] { te::Mesh::DefaultDimensionForChannel(bad); }).className,
                  "System.ArgumentException")
            << bad;
}

TEST_F(MeshScriptTest, CombiningTransformsEachInstance)
{
    te::Mesh* quad = NewQuad();
    te::Mesh* combined = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
    te::Mesh::Ctor(combined);
    osk::Array* instances = osk::NewArray(te::CombineInstance::GetClass(), 2);
    // The records are values stored inside the array, so writing through this pointer fills the
    // instances in place and nothing has to be stored back.
    auto* records = osk::ArrayElements<te::CombineInstance>(instances);
    for (int i = 0; i < 2; ++i)
    {
        te::CombineInstance::set_mesh(&records[i], quad);
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(10.0f * static_cast<float>(i), 0.0f, 5.0f));
        // The matrix is copied byte for byte into the script struct, which therefore has to share
        // the engine matrix's size and element order.
        std::memcpy(&records[i].m_Transform, &matrix, sizeof(matrix));
    }
    // From here the combine has to work from the meshes and matrices held in the array, after a
    // collection has run.
    osk::Collect();
    te::Mesh::CombineMeshes(combined, instances);
    const ::Mesh& native = Native(combined);
    ASSERT_EQ(native.GetVertexCount(), 8u);
    EXPECT_EQ(Positions(native)[1], Vector3f(1.0f, 0.0f, 5.0f));
    // Vertex 6 is vertex 2 of the second instance, since 4 + 2 = 6. Its position (1,1,0) moved by
    // (10,0,5) is (11,1,5).
    EXPECT_EQ(Positions(native)[6], Vector3f(11.0f, 1.0f, 5.0f));
    ASSERT_EQ(native.GetSubMeshCount(), 1);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    native.GetIndices(indices, 0, true);
    // Both instances end up in one submesh. The second one's indices are shifted by the four
    // vertices before it, so 0, 2, 1 becomes 4, 6, 5.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()),
              (std::vector<uint32_t>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}));
    // The bounds cover both copies: x runs from 0 to 11 with its centre at 5.5, and both lie at z
    // = 5.
    EXPECT_EQ(native.GetBounds().m_Center, Vector3f(5.5f, 0.5f, 5.0f));
}

TEST_F(MeshScriptTest, AFiltersOwnMeshIsCopiedOnce)
{
    te::Mesh* shared = NewQuad();
    ::GameObject* gameObject = MakeGameObject("Panel");
    auto* filter = static_cast<::MeshFilter*>(AddComponent(*gameObject, "MeshFilter"));
    ASSERT_NE(filter, nullptr);
    te::MeshFilter* script = Wrap<te::MeshFilter>(filter);
    te::Mesh* empty = te::MeshFilter::get_mesh(script);
    ASSERT_NE(empty, nullptr) << "a filter without mesh makes an empty one named after its game object";
    EXPECT_STREQ(Native(empty).GetName(), "Panel");
    EXPECT_EQ(Native(empty).GetVertexCount(), 0u);
    te::MeshFilter::set_sharedMesh(script, shared);
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(script), shared);
    te::Mesh* own = te::MeshFilter::get_mesh(script);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    // The first get_mesh replaced the filter's mesh with the copy, so a second call finds that
    // copy and returns it, and get_sharedMesh now answers with it too.
    EXPECT_EQ(te::MeshFilter::get_mesh(script), own);
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(script), own);
    EXPECT_EQ(Native(own).GetVertexCount(), 4);
    EXPECT_STREQ(Native(own).GetName(), (std::string(Native(shared).GetName()) + " Instance").c_str());
    // Changing the copy leaves the shared mesh alone.
    te::Mesh::Clear(own);
    EXPECT_EQ(Native(shared).GetVertexCount(), 4);
    te::MeshFilter::set_mesh(script, shared);
    // Assigning through set_mesh stores the given mesh itself; no copy is made at that point.
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(script), shared);
}

TEST_F(MeshScriptTest, StoredFormKeepsChannelsAndSubMeshes)
{
    te::Mesh* mesh = NewQuad();
    te::Mesh::set_uv(mesh, ArrayOf<te::Vector2>(te::Vector2::GetClass(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    te::Mesh::RecalculateNormals(mesh);
    BinaryWrite writer;
    Native(mesh).VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());

    ::Mesh* read = CreateObjectFromCode<::Mesh>(kMemMesh);
    {
        BinaryRead reader(writer.GetData(), writer.GetSize());
        // The same VirtualTransfer serves both directions, and the kind of transfer object decides
        // whether the mesh is written or filled.
        read->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
    }
    EXPECT_EQ(read->GetVertexCount(), 4u);
    EXPECT_EQ(Positions(*read)[2], Vector3f(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(Normals(*read)[0], Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(UV(*read)[1], Vector2f(1.0f, 0.0f));
    // The quad never had colours, and reading must not add a channel that was not stored.
    EXPECT_TRUE(Colors(*read).empty());
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    read->GetIndices(indices, 0, true);
    EXPECT_EQ(indices.size(), 6u);
    EXPECT_EQ(read->GetBounds().m_Extent, Vector3f(0.5f, 0.5f, 0.0f));
    // This mesh was created directly on the engine side and has no script object, so the test
    // destroys it itself.
    DestroySingleObject(read);
}
} // namespace
