// Immediate drawing: procedural draws and their capability checks, quads through the shared quad
// index buffer, and meshes drawn sub-mesh by sub-mesh with a world matrix that is put back.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A null device that keeps every draw it is asked for.
class DrawUtilRecordingDevice : public NullGfxDevice
{
public:
    // One record shape serves the five kinds of draw. kind holds the name of the call, and fields
    // that a call does not supply keep the defaults set here.
    struct Draw
    {
        std::string kind;
        int topology = 0;
        int count = 0;
        int instances = 0;
        GfxBuffer* indexBuffer = nullptr;
        int indexStride = 0;
        int streamCount = 0;
        DrawBuffersRange range;
        Matrix4x4f world;
    };
    static Draw Make(const char* kind, int topology, int count = 0, int instances = 0)
    {
        Draw draw;
        draw.kind = kind;
        draw.topology = topology;
        draw.count = count;
        draw.instances = instances;
        return draw;
    }
    // The dynamic vertex buffer goes here, while this class is still whole: in the base destructor
    // virtual calls would no longer reach the overrides.
    ~DrawUtilRecordingDevice() override { DestroyDynamicVBO(); }
    bool IsShaderActive(ShaderType stage) const override { return hullBound && stage == kShaderHull; }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        draws.push_back(Make("null", topology, vertexCount, instanceCount));
    }
    // The counts stay 0 because an indirect draw takes them from the arguments buffer.
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID, uint32_t) override
    {
        draws.push_back(Make("null indirect", topology));
    }
    void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount,
                               uint32_t) override
    {
        Draw draw = Make("indexed", topology, indexCount, instanceCount);
        draw.indexBuffer = indexBuffer;
        draws.push_back(draw);
    }
    void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID,
                                       uint32_t) override
    {
        Draw draw = Make("indexed indirect", topology);
        draw.indexBuffer = indexBuffer;
        draws.push_back(draw);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const*, const uint32_t*, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration*) override
    {
        // One entry per range, so a single call with several ranges counts as several draws. The
        // world matrix is read now because DrawMeshRaw puts the old one back before a test can
        // look.
        for (int i = 0; i < rangeCount; ++i)
        {
            Draw draw = Make("buffers", ranges[i].topology, int(ranges[i].indexCount));
            draw.indexBuffer = indexBuffer;
            draw.indexStride = indexStride;
            draw.streamCount = streamCount;
            draw.range = ranges[i];
            draw.world = GetWorldMatrix();
            draws.push_back(draw);
        }
    }
    // Keeps the sheet's address, not its contents, so tests compare by identity.
    void SetShaderPropertiesShared(const ShaderPropertySheet& sheet) override { sharedSheets.push_back(&sheet); }
    bool hullBound = false;
    std::vector<Draw> draws;
    std::vector<const ShaderPropertySheet*> sharedSheets;
};

// The recording device as the main device for a test, and the capabilities put back after it.
class DrawUtilTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        m_Previous = &GetGfxDevice();
    }
    void TearDown() override
    {
        // The previous device goes back before the base tear-down, so that this runs on the device
        // the base set-up left in place. m_Recorder is a member and must not stay the main device
        // once the fixture is destroyed.
        SetGfxDevice(m_Previous);
        GetGraphicsCaps() = m_SavedCaps;
        MeshTest::TearDown();
    }
    // Separate from SetUp, so that a test can build and upload its meshes on the previous device
    // first and switch to the recorder for the draws alone.
    void Install() { SetGfxDevice(&m_Recorder); }
    // A mesh of six vertices and three sub-meshes of 3, 6 and 3 indices, uploaded.
    Mesh* ThreeSubMeshes()
    {
        Mesh* mesh = NewMesh();
        const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetSubMeshCount(3, false);
        // In 2-byte indices the sub-meshes start at bytes 0, 6 and 18. The first and the last have
        // the same count of 3, so a test tells them apart by their first byte, and the middle one
        // by its count of 6.
        const uint32_t first[] = {0, 1, 2};
        const uint32_t second[] = {0, 2, 3, 1, 4, 5};
        const uint32_t third[] = {3, 4, 5};
        EXPECT_TRUE(mesh->SetIndices(first, 3, 0, kMeshTopologyTriangles, 0, 0));
        EXPECT_TRUE(mesh->SetIndices(second, 6, 1, kMeshTopologyTriangles, 0, 0));
        EXPECT_TRUE(mesh->SetIndices(third, 3, 2, kMeshTopologyTriangles, 0, 0));
        mesh->CreateMesh();
        return mesh;
    }

    DrawUtilRecordingDevice m_Recorder;
    GraphicsCaps m_SavedCaps;
    GfxDevice* m_Previous = nullptr;
};
} // namespace

TEST_F(DrawUtilTest, ProceduralDrawsCheckTheirCapabilitiesAndDrawQuadsAsIndexedTriangles)
{
    // 65536 vertices are 16384 quads, whose highest index 65535 is the last that fits 16 bits;
    // they become 16384 * 6 = 98304 indices. Four vertices more reach index 65539 and need 32-bit
    // indices, giving 16385 * 6 = 98310. Three vertices are no quad and are skipped without a
    // message.
    const struct
    {
        const char* name;
        GfxPrimitiveType topology;
        int vertices, instances;
        bool nativeQuads, indices32, instancing, hull;
        const char* kind; // null: nothing drawn
        int topologyDrawn, count;
        const char* message; // null: nothing reported
    } cases[] = {
        {"three quad vertices", kPrimitiveQuads, 3, 1, false, true, true, false, nullptr, 0, 0, nullptr},
        {"16384 quads on 16-bit indices", kPrimitiveQuads, 65536, 1, false, false, true, false, "indexed",
         kPrimitiveTriangles, 98304, nullptr},
        {"16385 quads on 16-bit indices", kPrimitiveQuads, 65540, 1, false, false, true, false, nullptr, 0, 0,
         "Too much quads for DrawProcedural (platform does not support 32bits index buffer)"},
        {"16385 quads on 32-bit indices", kPrimitiveQuads, 65540, 2, false, true, true, false, "indexed",
         kPrimitiveTriangles, 98310, nullptr},
        {"native quads", kPrimitiveQuads, 8, 1, true, true, true, false, "null", kPrimitiveQuads, 8, nullptr},
        {"quads as patches", kPrimitiveQuads, 8, 1, false, true, true, true, "null", kPrimitiveQuads, 8, nullptr},
        {"instances without instancing", kPrimitiveTriangles, 6, 2, false, true, false, false, nullptr, 0, 0,
         "Can't do instanced Graphics.DrawProcedural"},
        {"one instance without instancing", kPrimitiveTriangles, 6, 1, false, true, false, false, "null",
         kPrimitiveTriangles, 6, nullptr},
    };
    Install();
    for (const auto& c : cases)
    {
        // A reference to the live capabilities, so a row's values take effect at once; TearDown
        // puts the saved copy back. The three capabilities and hullBound are written for each row,
        // so none leaks from the row before.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasNativeQuads = c.nativeQuads;
        caps.has32BitIndexBuffer = c.indices32;
        caps.hasInstancing = c.instancing;
        m_Recorder.hullBound = c.hull;
        m_Recorder.draws.clear();
        LogCapture capture;
        DrawUtil::DrawProcedural(c.topology, c.vertices, c.instances);
        if (c.kind == nullptr)
        {
            EXPECT_TRUE(m_Recorder.draws.empty()) << c.name;
        }
        else
        {
            ASSERT_EQ(1u, m_Recorder.draws.size()) << c.name;
            const DrawUtilRecordingDevice::Draw& draw = m_Recorder.draws[0];
            EXPECT_EQ(c.kind, draw.kind) << c.name;
            EXPECT_EQ(c.topologyDrawn, draw.topology) << c.name;
            EXPECT_EQ(c.count, draw.count) << c.name;
            EXPECT_EQ(c.instances, draw.instances) << c.name;
            if (draw.kind == "indexed")
            {
                ASSERT_NE(nullptr, draw.indexBuffer);
                // The index size follows from the vertex count: of the rows drawn with indices,
                // the one with 65536 vertices uses 2-byte indices and the one with 65540 uses
                // 4-byte ones.
                EXPECT_EQ(c.vertices >= 65540 ? 4u : 2u, draw.indexBuffer->GetDesc().stride) << c.name;
            }
        }
        if (c.message == nullptr)
        {
            EXPECT_EQ("", capture.Text()) << c.name;
        }
        else
        {
            EXPECT_TRUE(capture.Contains(c.message)) << c.name << ": " << capture.Text();
        }
    }
}

TEST_F(DrawUtilTest, IndirectProceduralDrawsRefuseWhatTheDeviceCannotDo)
{
    // Buffer id 0 stands for no arguments buffer, and 5 is just a non-zero id that the recorder
    // does not look up. Quads without indices are refused where the device lacks them, while
    // indexed quads are passed on with their topology unchanged.
    const struct
    {
        const char* name;
        bool indexed;
        GfxPrimitiveType topology;
        ComputeBufferID arguments;
        bool indirect;
        const char* message; // null: drawn
    } cases[] = {
        {"no indirect draws", false, kPrimitiveTriangles, 5, false, "Can't do indirect Graphics.DrawProcedural"},
        {"no indirect indexed draws", true, kPrimitiveTriangles, 5, false, "Can't do indirect Graphics.DrawProcedural"},
        {"no arguments", false, kPrimitiveTriangles, 0, true, "Graphics.DrawProceduralIndirect with invalid buffer"},
        {"no indexed arguments", true, kPrimitiveTriangles, 0, true, "Graphics.DrawProceduralIndirect with invalid buffer"},
        {"quads", false, kPrimitiveQuads, 5, true,
         "DrawProceduralIndirect can't draw quads if platform does not support quad topology"},
        {"indexed quads", true, kPrimitiveQuads, 5, true, nullptr},
        {"triangles", false, kPrimitiveTriangles, 5, true, nullptr},
    };
    Install();
    // Native quads are off for the whole table, or the row of plain quads would not be refused.
    GetGraphicsCaps().hasNativeQuads = false;
    GetGraphicsCaps().hasInstancing = true;
    for (const auto& c : cases)
    {
        GetGraphicsCaps().hasIndirectDraw = c.indirect;
        m_Recorder.draws.clear();
        LogCapture capture;
        if (c.indexed)
            DrawUtil::DrawProceduralIndexedIndirect(c.topology, nullptr, c.arguments, 16);
        else
            DrawUtil::DrawProceduralIndirect(c.topology, c.arguments, 16);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(m_Recorder.draws.empty()) << c.name;
            EXPECT_TRUE(capture.Contains(c.message)) << c.name << ": " << capture.Text();
        }
        else
        {
            ASSERT_EQ(1u, m_Recorder.draws.size()) << c.name;
            EXPECT_EQ(c.indexed ? "indexed indirect" : "null indirect", m_Recorder.draws[0].kind);
            EXPECT_EQ(int(c.topology), m_Recorder.draws[0].topology);
        }
    }
}

TEST_F(DrawUtilTest, DrawMeshRawOfEverySubMeshDrawsEachWithTheMatrixAndPutsTheOldOneBack)
{
    Mesh* mesh = ThreeSubMeshes();

    Install();
    // The two matrices are marked in different cells, 9 at (0, 3) and 5 at (1, 3), so the checks
    // can tell a restored matrix from a left-over or a combined one.
    Matrix4x4f before = Matrix4x4f::identity;
    before.Get(0, 3) = 9;
    m_Recorder.SetWorldMatrix(before);
    Matrix4x4f world = Matrix4x4f::identity;
    world.Get(1, 3) = 5;
    // Sub-mesh -1 stands for the whole mesh and gives one draw per sub-mesh, in order.
    DrawUtil::DrawMeshRaw(1, *mesh, -1, world, 0);
    ASSERT_EQ(3u, m_Recorder.draws.size());
    const uint32_t counts[] = {3, 6, 3};
    for (int i = 0; i < 3; ++i)
    {
        const DrawUtilRecordingDevice::Draw& draw = m_Recorder.draws[size_t(i)];
        EXPECT_EQ("buffers", draw.kind);
        EXPECT_EQ(counts[i], draw.range.indexCount) << "sub-mesh " << i;
        EXPECT_EQ(mesh->GetSubMesh(i).firstByte, draw.range.firstIndexByte) << "sub-mesh " << i;
        EXPECT_EQ(5.0f, draw.world.Get(1, 3)) << "drawn with the given matrix";
        EXPECT_EQ(2, draw.indexStride);
        EXPECT_NE(nullptr, draw.indexBuffer);
    }
    EXPECT_EQ(9.0f, m_Recorder.GetWorldMatrix().Get(0, 3)) << "the previous world matrix is back";
    // This cell held 5 during the draws; 0 shows that nothing of the given matrix remains.
    EXPECT_EQ(0.0f, m_Recorder.GetWorldMatrix().Get(1, 3));

    // One sub-mesh past the last draws the last one; the short form draws one sub-mesh.
    m_Recorder.draws.clear();
    // Index 7 is cut to the last sub-mesh, 2. Its count of 3 equals that of sub-mesh 0, so the
    // check below compares first bytes.
    DrawUtil::DrawMeshRaw(1, *mesh, 7, world, 0);
    DrawUtil::DrawMeshRaw(1, *mesh, world, 1);
    ASSERT_EQ(2u, m_Recorder.draws.size());
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, m_Recorder.draws[0].range.firstIndexByte);
    EXPECT_EQ(6u, m_Recorder.draws[1].range.indexCount);
}

TEST_F(DrawUtilTest, ASubMeshWithoutIndicesOrAMeshWithoutVerticesDrawsNothing)
{
    Mesh* empty = NewMesh("Empty");
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
    mesh->SetSubMeshCount(2, false);
    // The array just supplies an address: the count passed below is 0, which leaves sub-mesh 1
    // present but without indices.
    const uint32_t none[] = {0};
    ASSERT_TRUE(mesh->SetIndices(none, 0, 1, kMeshTopologyTriangles, 0, 0));
    mesh->CreateMesh();
    empty->CreateMesh();
    Install();
    LogCapture capture;
    DrawUtil::DrawMeshSubMesh(1, *mesh, 1, nullptr);
    DrawUtil::DrawMeshSubMesh(1, *empty, 0, nullptr);
    EXPECT_TRUE(m_Recorder.draws.empty());
    EXPECT_EQ("", capture.Text()) << "nothing is reported";
    // The same mesh then draws its sub-mesh 0, which shows that the silence above came from the
    // empty parts and not from the set-up.
    DrawUtil::DrawMeshSubMesh(1, *mesh, 0, nullptr);
    ASSERT_EQ(1u, m_Recorder.draws.size());
    EXPECT_EQ(6u, m_Recorder.draws[0].range.indexCount);
}

TEST_F(DrawUtilTest, AMeshNodeDrawsItsSubMeshWithThatMaterialsPropertiesAndItsCleanUpDropsBothReferences)
{
    Mesh* mesh = ThreeSubMeshes();
    const SharedMeshData& shared = mesh->GetSharedMeshData();
    MeshRenderingData data;
    // One reference for each of the two pointers set below. CleanupMeshNode gives both back, so
    // with one taken here it would also drop a reference that belongs to the mesh.
    shared.AddRef();
    shared.AddRef();
    data.mesh = &shared;
    data.additionalStreams = &shared;
    data.indexBuffer = mesh->GetMeshBuffers().indexBuffer;
    data.streamCount = 1;
    data.vertexBuffers[0] = mesh->GetMeshBuffers().vertexBuffers[0];
    data.vertexFormat = mesh->GetVertexFormat();
    ShaderPropertySheet first(kMemTempAlloc), second(kMemTempAlloc);
    RenderNodePropertyEntry entries[2] = {};
    entries[0].sheet = &first;
    entries[1].sheet = &second;
    RenderNodeQueue queue(kMemTempAlloc);
    RenderNode& node = queue.GetNodeArray().emplace_back();
    node = RenderNode{};
    node.customData = &data;
    node.materialCount = 2;
    node.customProperties.entries = entries;
    // hashWord selects how the properties are read: 1 takes entries by material slot, and 0
    // further down takes the single sheet.
    node.customProperties.hashWord = 1u; // one entry per material

    Install();
    // The last argument is the sub-mesh. Sub-mesh 1 with a first sub-mesh of 0 uses slot 1, hence
    // the second sheet.
    DrawUtil::DrawMeshNode(queue, 0, 1, 1);
    ASSERT_EQ(1u, m_Recorder.draws.size());
    EXPECT_EQ(6u, m_Recorder.draws[0].range.indexCount);
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, m_Recorder.draws[0].range.firstIndexByte);
    ASSERT_EQ(1u, m_Recorder.sharedSheets.size());
    EXPECT_EQ(&second, m_Recorder.sharedSheets[0]) << "the record of the sub-mesh's material slot";

    // A statically batched node's slots start at its first sub-mesh.
    node.rendererData.staticBatchInfo.firstSubMesh = 1;
    DrawUtil::DrawMeshNode(queue, 0, 1, 1);
    ASSERT_EQ(2u, m_Recorder.sharedSheets.size());
    // The slot is sub-mesh 1 minus firstSubMesh 1, that is 0, so the first sheet is bound this
    // time.
    EXPECT_EQ(&first, m_Recorder.sharedSheets[1]);
    node.rendererData.staticBatchInfo.firstSubMesh = 0;

    // A single record serves every slot; no record binds nothing; no node draws nothing.
    node.customProperties.sheet = &first;
    node.customProperties.hashWord = 0u;
    DrawUtil::DrawMeshNode(queue, 0, 1, 2);
    node.customProperties.sheet = nullptr;
    DrawUtil::DrawMeshNode(queue, 0, 1, 0);
    // The queue holds one node, so index 1 is past its end and is passed over.
    DrawUtil::DrawMeshNode(queue, 1, 1, 0);
    // Four draws come from the four calls on node 0, but three sheets, since the call with a null
    // sheet draws without binding one.
    ASSERT_EQ(4u, m_Recorder.draws.size());
    ASSERT_EQ(3u, m_Recorder.sharedSheets.size());
    EXPECT_EQ(&first, m_Recorder.sharedSheets[2]);

    // The count is read after the draws, just before the clean-up, so the difference of 2 is the
    // clean-up's alone.
    const int before = shared.GetRefCount();
    DrawUtil::CleanupMeshNode(queue, 0);
    EXPECT_EQ(before - 2, shared.GetRefCount());
    EXPECT_EQ(nullptr, node.customData);
    queue.GetNodeArray().clear();
}
