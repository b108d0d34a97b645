// Batch rendering of mesh render nodes: which runs become static batches and with which ranges,
// which meshes dynamic batching could take, how the channel mask is widened, and that runs with
// an instancing batcher go to it.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/MeshBatchRendering.h"
#include "Runtime/GfxDevice/Tests/CapturingGfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Tests/TestRenderNodes.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The bits from 3 (colour) to 11 (uv7) form one run. Every gap between the lowest and highest bit
// set in that run is filled, and bits outside it pass through unchanged. In 0x1020 the run holds
// bit 5 alone, so there is no gap to fill and bit 12 does not extend it.
TEST(MeshBatchRendering, ChannelMaskWideningFillsTheColourAndTexCoordRun)
{
    const struct
    {
        uint32_t in, out;
    } cases[] = {
        {0x0003, 0x0003},               // position and normal only
        {0x0008, 0x0008},               // colour alone
        {0x0108 | 1, 0x01F8 | 1},       // colour and uv4: 3 to 8
        {0x0810, 0x0FF0},               // uv0 and uv7
        {0x1000 | 0x20, 0x1000 | 0x20}, // blend weights are not widened
    };
    for (const auto& c : cases)
        EXPECT_EQ(WidenBatchChannelMask(c.in), c.out) << std::hex << c.in;
}

// A mesh whose vertices are position, normal and uv0 (32 bytes in stream 0).
struct TestMesh
{
    // It returns a fresh value, so tests can change one channel of their copy, and can build a
    // vertex format that matches the mesh.
    static VertexChannelsInfo Layout()
    {
        VertexChannelsInfo layout{};
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, 0, 2};
        return layout;
    }

    SharedMeshData shared;
    std::vector<uint8_t> vertices;

    // The vertex bytes are allocated, zeroed, before the body runs, because the vertex data is
    // given a pointer into them and does not hold its own. The vector must keep its size from then
    // on.
    explicit TestMesh(uint32_t vertexCount, const std::vector<SubMesh>& subMeshes = {})
        : vertices(vertexCount * 32u)
    {
        shared.m_VertexData.SetChannels(Layout(), vertexCount);
        shared.m_VertexData.SetExternalData(vertices.data());
        // These 64 bytes just keep the index buffer from being empty, which would rule the mesh
        // out for dynamic batching. Sub-mesh records may name offsets far beyond them.
        shared.m_IndexBuffer.resize_initialized(64, uint8_t{0});
        for (const SubMesh& subMesh : subMeshes)
            shared.m_SubMeshes.push_back(subMesh);
    }
};

TEST(MeshBatchRendering, BatchableLayoutsKeepChannelsPackedInStreamZero)
{
    struct Case
    {
        const char* label;
        void (*change)(VertexChannelsInfo&);
        bool batchable;
    };
    // Each row changes one thing about the layout. A four byte colour at 24 lets uv0 follow at 28;
    // moving uv0 to 32 leaves a gap of four bytes and the layout is refused. In the three byte
    // colour row uv0 is removed, so the colour's size is the only reason left to refuse it.
    const Case cases[] = {
        {"position, normal, uv0", [](VertexChannelsInfo&) {}, true},
        {"normal in stream 1", [](VertexChannelsInfo& d) { d.channels[kShaderChannelNormal].stream = 1; }, false},
        {"half positions", [](VertexChannelsInfo& d) { d.channels[kShaderChannelVertex].format = 1; }, false},
        {"colour then uv0 back to back",
         [](VertexChannelsInfo& d)
         {
             d.channels[kShaderChannelColor] = ChannelInfo{0, 24, 2, 4};
             d.channels[kShaderChannelTexCoord0].offset = 28;
         },
         true},
        {"gap between colour and uv0",
         [](VertexChannelsInfo& d)
         {
             d.channels[kShaderChannelColor] = ChannelInfo{0, 24, 2, 4};
             d.channels[kShaderChannelTexCoord0].offset = 32;
         },
         false},
        {"colour of 3 bytes",
         [](VertexChannelsInfo& d)
         {
             d.channels[kShaderChannelTexCoord0] = ChannelInfo();
             d.channels[kShaderChannelColor] = ChannelInfo{0, 24, 2, 3};
         },
         false},
        {"no attributes after the normal", [](VertexChannelsInfo& d) { d.channels[kShaderChannelTexCoord0] = ChannelInfo(); },
         true},
    };
    for (const Case& c : cases)
    {
        VertexChannelsInfo layout = TestMesh::Layout();
        c.change(layout);
        VertexData data;
        data.SetChannels(layout, 4);
        EXPECT_EQ(data.IsStandardLayout(), c.batchable) << c.label;
    }
}

// Both the vertex count and the number of channels in the mask count: 0x13 has three bits set and
// 0x1B has four. So 300 vertices pass with 0x13 (900 values) but fail with 0x1B (1200), and 301
// fail with 0x13 (903). The other rows stay far below that size, so the index format or the base
// vertex decides.
TEST(MeshBatchRendering, OnlySmallSixteenBitMeshesAtVertexZeroAreDynamicallyBatched)
{
    struct Case
    {
        const char* label;
        uint32_t vertices;
        uint32_t channelMask;
        int32_t indexFormat;
        int32_t baseVertex;
        bool batchable;
    };
    const Case cases[] = {
        {"300 vertices, 3 channels", 300, 0x13, kIndexFormatUInt16, 0, true},
        {"301 vertices", 301, 0x13, kIndexFormatUInt16, 0, false},
        {"300 vertices, 4 channels", 300, 0x1B, kIndexFormatUInt16, 0, false},
        {"32-bit indices", 24, 0x13, kIndexFormatUInt32, 0, false},
        {"non-zero base vertex", 24, 0x13, kIndexFormatUInt16, 4, false},
    };
    for (const Case& c : cases)
    {
        TestMesh mesh(c.vertices);
        mesh.shared.m_IndexFormat = c.indexFormat;
        EXPECT_EQ(CanDynamicBatchMesh(mesh.shared, c.channelMask, c.vertices, c.baseVertex), c.batchable) << c.label;
    }
    TestMesh empty(24);
    empty.shared.m_IndexBuffer.clear();
    EXPECT_FALSE(CanDynamicBatchMesh(empty.shared, 0x13, 24, 0)) << "no index bytes";
}

SubMesh MakeSubMesh(uint32_t firstByte, uint32_t indexCount, int32_t topology, uint32_t firstVertex,
                      uint32_t vertexCount)
{
    SubMesh record;
    record.firstByte = firstByte;
    record.indexCount = indexCount;
    record.topology = topology;
    record.firstVertex = firstVertex;
    record.vertexCount = vertexCount;
    // The triangulated range is made distinct from the plain one, 1000 bytes further on and three
    // times as long, so the recorded draw shows which of the two was used.
    record.triangulatedFirstByte = 1000 + firstByte;
    record.triangulatedIndexCount = indexCount * 3;
    return record;
}

// A node's draw callback is a plain function pointer and cannot carry a test's state, so the node
// indices are collected in a global.
std::vector<uint32_t> g_SingleDraws;
// It issues nothing on the device, so draws recorded there come from batching and entries here
// from nodes drawn singly.
void RecordSingleDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int)
{
    g_SingleDraws.push_back(nodeIndex);
}

// Nodes over one mesh record; item i draws node i's sub-mesh subMeshes[i].
struct NodeRun
{
    MeshRenderingData meshData;
    RenderNodeQueue queue{kMemTempAlloc};
    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    std::vector<RenderBatchItem> items;
    RenderBatchSettings settings;
    RenderNodeBatch batch;

    // The staticCount goes into each node's static batch record: with 1 the nodes can join static
    // runs, with 0 they cannot.
    NodeRun(const SharedMeshData& mesh, const std::vector<int>& subMeshes, uint16_t staticCount)
        : items(subMeshes.size())
    {
        nodes.resize_initialized(subMeshes.size(), MakeTestRenderNode());
        meshData.mesh = &mesh;
        meshData.streamCount = 1;
        for (size_t i = 0; i < subMeshes.size(); ++i)
        {
            nodes[i].customData = &meshData;
            nodes[i].meshWord = 5;
            nodes[i].rendererData.staticBatchInfo.subMeshCount = staticCount;
            nodes[i].drawCallback = &RecordSingleDraw;
            items[i] = RenderBatchItem{static_cast<uint32_t>(i), subMeshes[i], 0, 0};
        }
        // The batch points at this object's own items and settings. A test may edit them in place
        // before drawing, but must not resize items or copy the object.
        batch.slots = items.data();
        batch.slotCount = static_cast<int>(items.size());
        batch.settings = &settings;
    }

    // The device is installed as the main device just for this call, and the list of single draws
    // is emptied first, so it holds the result of the latest Draw alone.
    void Draw(CapturingDevice& device)
    {
        MainDeviceScope scope(device);
        g_SingleDraws.clear();
        RenderMeshNodeBatch(queue, batch, 0x13);
    }
};

TEST(MeshBatchRendering, StaticBatchesMergeContiguousListsAndKeepStripsApart)
{
    // 0 and 1 are contiguous triangle lists, 2 a strip right after 1, 3 a strip after 2, 4 a
    // quad list (drawn from its triangle-list form).
    TestMesh mesh(100, {MakeSubMesh(0, 6, kPrimitiveTriangles, 10, 4), MakeSubMesh(12, 3, kPrimitiveTriangles, 0, 3),
                        MakeSubMesh(18, 4, kPrimitiveTriangleStrip, 20, 4), MakeSubMesh(26, 4, kPrimitiveTriangleStrip, 24, 4),
                        MakeSubMesh(40, 8, kPrimitiveQuads, 30, 8)});
    // Indices are two bytes, so sub-mesh 0 ends at byte 12, where 1 begins, and the two merge.
    // Strip 2 ends at byte 26, where 3 begins, but joining strips would add triangles between
    // them, so they stay two ranges.
    NodeRun run(mesh.shared, {0, 1, 2, 3, 4}, 1);
    CapturingDevice device;
    run.Draw(device);

    // Topology changes end static runs: lists 0-1, strips 2-3, quads 4.
    ASSERT_EQ(device.draws.size(), 4u);
    EXPECT_EQ(device.draws[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].firstIndexByte, 0u);
    EXPECT_EQ(device.draws[0].indexCount, 9u);
    // The merged vertex range is the union of both: sub-mesh 1 starts at vertex 0 and sub-mesh 0
    // ends at 10 + 4 = 14, although it comes first in index order.
    EXPECT_EQ(device.draws[0].firstVertex, 0u);
    EXPECT_EQ(device.draws[0].vertexCount, 14u);
    EXPECT_EQ(device.draws[1].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(device.draws[1].indexCount, 4u);
    EXPECT_EQ(device.draws[2].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(device.draws[2].firstIndexByte, 26u) << "a strip always opens its own range";
    EXPECT_EQ(device.draws[3].topology, kPrimitiveTriangles);
    // Quads are drawn from their triangulated range: byte 1000 + 40 and 8 * 3 indices.
    EXPECT_EQ(device.draws[3].firstIndexByte, 1040u);
    EXPECT_EQ(device.draws[3].indexCount, 24u);
    // Four ranges take three calls, because the two strips go out together as separate ranges of
    // one call.
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 3u) << "one draw call per static run";
    EXPECT_TRUE(g_SingleDraws.empty());
    for (uint32_t type : device.transformTypes)
        EXPECT_EQ(type, 0u);
}

// A static run drawn with a shader that reads channels the mesh lacks binds the device's
// default-channel stream after the mesh's own, with the strides of both.
TEST(MeshBatchRendering, StaticRunsGetTheDefaultChannelStream)
{
    TestMesh mesh(100, {MakeSubMesh(0, 6, kPrimitiveTriangles, 10, 4)});
    NodeRun run(mesh.shared, {0}, 1);
    GfxBufferDesc desc;
    desc.size = 3200;
    desc.stride = 32;
    CapturingDevice device;
    GfxBuffer* vertices = device.CreateBuffer(desc);
    run.meshData.vertexBuffers[0] = vertices;
    // A format of the test's own: its declarations are this device's.
    MeshVertexFormat format(TestMesh::Layout());
    run.meshData.vertexFormat = &format;
    {
        MainDeviceScope scope(device);
        // The batch is rendered directly, not through Draw, because the channel mask has to
        // differ: 0x13 asks for what the mesh has, and 0x1B adds colour, which it lacks.
        RenderMeshNodeBatch(run.queue, run.batch, 0x13);
        RenderMeshNodeBatch(run.queue, run.batch, 0x1B);
    }
    ASSERT_EQ(device.drawStreams.size(), 2u);
    EXPECT_EQ(device.drawStreams[0], std::vector<GfxBuffer*>{vertices}) << "the mesh has every channel read";
    ASSERT_EQ(device.drawStreams[1].size(), 2u) << "the colour comes from the default stream";
    // The default buffer is requested for 14 vertices, since the sub-mesh covers vertices 10 to 13
    // and the stream must reach the last of them.
    EXPECT_EQ(device.drawStreams[1][1], device.GetDefaultVertexBuffer(0, 14));
    // The mesh record does not own the buffer, so the test returns it while the device still
    // exists.
    device.DeleteBuffer(vertices);
}

TEST(MeshBatchRendering, StaticRunsEndAtTheIndexLimitAndAtAnotherMesh)
{
    // 0x30000 two byte indices take 0x60000 bytes, so all three sub-meshes are contiguous and
    // nothing but the index limit can separate the third from the others.
    TestMesh mesh(100, {MakeSubMesh(0, 0x30000, kPrimitiveTriangles, 0, 10),
                        MakeSubMesh(0x60000, 0x30000, kPrimitiveTriangles, 0, 10),
                        MakeSubMesh(0xC0000, 3, kPrimitiveTriangles, 0, 10)});
    NodeRun run(mesh.shared, {0, 1, 2, 2}, 1);
    // The last two items draw the same sub-mesh from the same record; the different mesh word
    // alone ends the run between them.
    run.nodes[3].meshWord = 6;
    CapturingDevice device;
    run.Draw(device);
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 3u);
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].indexCount, 0x60000u);
    EXPECT_EQ(device.draws[1].indexCount, 3u);
    EXPECT_EQ(device.draws[2].indexCount, 3u);
}

// With a static count of 0 each node goes to its own callback, in item order. The device must
// still be given each node's transform type first, since a mirrored node needs the opposite
// winding.
TEST(MeshBatchRendering, NodesOutsideBatchesDrawThroughTheirOwnCallback)
{
    TestMesh small(24, {MakeSubMesh(0, 6, kPrimitiveTriangles, 0, 24)});
    NodeRun run(small.shared, {0, 0, 0}, 0);
    run.settings.dynamicBatching = true;
    run.meshData.indexBuffer = reinterpret_cast<GfxBuffer*>(&run); // any non-null index buffer
    run.nodes[1].transformInfo.transformType = kTransformOddNegativeScale;
    CapturingDevice device;
    run.Draw(device);
    EXPECT_EQ(g_SingleDraws, (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(device.transformTypes.size(), 3u);
    EXPECT_EQ(device.transformTypes[1], static_cast<uint32_t>(kTransformOddNegativeScale));

    // The items name sub-mesh 0 of a mesh that has none, so they have to be dropped before the
    // callback is reached.
    TestMesh none(24);
    NodeRun empty(none.shared, {0, 0}, 0);
    CapturingDevice quiet;
    empty.Draw(quiet);
    EXPECT_TRUE(g_SingleDraws.empty()) << "a mesh without sub-meshes draws nothing";
}

// Mesh nodes drawn one by one (no dynamic batching): consecutive ones of one geometry go to the
// device as one run of world matrices; a node with a property record of its own, another
// sub-mesh or another mesh starts a new run, and every node still draws once, in order, with its
// own world matrix and transform type (a mirrored one inside a run keeps its type).
TEST(MeshBatchRendering, ConsecutiveDrawsOfOneGeometryGoToTheDeviceAsOneRun)
{
    TestMesh mesh(24, {MakeSubMesh(0, 6, kPrimitiveTriangles, 0, 24), MakeSubMesh(12, 3, kPrimitiveTriangles, 0, 24)});
    TestMesh other(24, {MakeSubMesh(0, 9, kPrimitiveTriangles, 0, 24)});
    NodeRun run(mesh.shared, {0, 0, 0, 0, 1, 1, 0, 0}, 0);
    MeshRenderingData otherData;
    otherData.mesh = &other.shared;
    otherData.streamCount = 1;
    ShaderPropertySheet own(kMemShader);
    own.SetFloat(FastPropertyName::FromName("_Own").index, 0, 1.0f);
    // Runs of world matrices are formed for nodes that use the standard mesh callback. The
    // recording callback set by NodeRun would issue no device draws to compare.
    for (RenderNode& node : run.nodes)
        node.drawCallback = &DrawUtil::DrawMeshNode;
    run.nodes[1].transformInfo.transformType = kTransformOddNegativeScale;
    // The mesh word stays the same as its neighbours', so node 7 is told apart by its mesh record.
    run.nodes[7].customData = &otherData;
    for (size_t i = 0; i < run.nodes.size(); ++i)
        run.nodes[i].transformInfo.worldMatrix.SetTranslate(Vector3f(float(i), 0.0f, 0.0f));
    // Node 3 draws alone with its own record (the queue does not own it: taken back after).
    auto drawWithOwnRecord = [&](CapturingDevice& device)
    {
        run.nodes[3].customProperties.sheet = &own;
        run.Draw(device);
        run.nodes[3].customProperties.sheet = nullptr;
    };
    CapturingDevice device;
    drawWithOwnRecord(device);

    // The runs add up to seven nodes; node 3 is drawn outside them because of its own properties,
    // and it also keeps 0-2 and 4-5 apart.
    EXPECT_EQ(device.worldRuns, (std::vector<int>{3, 2, 1, 1})) << "0-2, then 4-5 (sub-mesh 1), 6, 7 (another mesh)";
    ASSERT_EQ(device.worldMatrices.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(device.worldMatrices[i].GetPosition().x, float(i)) << "node " << i << " in order";
    EXPECT_EQ(device.transformTypes[1], static_cast<uint32_t>(kTransformOddNegativeScale));
    EXPECT_EQ(device.transformTypes[2], 0u);
    ASSERT_EQ(device.draws.size(), 8u);
    // Node 7 draws nine indices from the other mesh, while nodes 4 and 5 draw the three of
    // sub-mesh 1.
    const uint32_t indexCounts[8] = {6, 6, 6, 6, 3, 3, 6, 9};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(device.draws[i].indexCount, indexCounts[i]) << "draw " << i;
    EXPECT_EQ(device.CountCalls("SetShaderPropertiesShared"), 1u) << "node 3's own record, bound for its draw";

    // With dynamic batching the nodes are left to it (these are not batchable: no index buffer)
    // and each draws through its own callback.
    run.settings.dynamicBatching = true;
    // A second device starts with empty records, so the absence of runs here is not hidden by
    // those of the first pass.
    CapturingDevice batching;
    drawWithOwnRecord(batching);
    EXPECT_TRUE(batching.worldRuns.empty());
    EXPECT_EQ(batching.draws.size(), 8u);
}

TEST(MeshBatchRendering, AnInstancedRunGoesToItsBatcher)
{
    GpuProgramParameters program;
    ShaderPropertyNameSet names;
    const int cb = program.AddConstantBuffer("TevraInstancingProps", 64 * 16, 0, &names);
    const int array = program.AddStructParam("Props", 0, 64, 16, cb, &names);
    program.AddMatrixParam("tevra_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, array, 0, &names);
    program.MakeReady();
    const GpuProgramParameters* stages[6] = {&program};
    InstancingBatcher batcher;
    batcher.Init(stages, nullptr);

    TestMesh mesh(24, {MakeSubMesh(0, 6, kPrimitiveTriangles, 0, 24)});
    // The static count of 1 would allow a static batch, so the test also shows that an instancing
    // batcher takes precedence over it.
    NodeRun run(mesh.shared, {0, 0, 0}, 1);
    run.settings.instancing = &batcher;
    CapturingDevice device;
    run.Draw(device);
    EXPECT_TRUE(g_SingleDraws.empty());
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].instanceCount, 3u) << "not batched statically";
    // Three instances fit in one batch of up to 16, so there is one upload and one read fence.
    EXPECT_EQ(run.queue.GetReadFenceCount(), 1u);
}

TEST(MeshBatchRendering, AnItemNamingNoNodeIsReportedAndSkipped)
{
    TestMesh mesh(24, {MakeSubMesh(0, 6, kPrimitiveTriangles, 0, 24)});
    NodeRun run(mesh.shared, {0, 0}, 0);
    // Index 40 is beyond the two nodes. Only this item is dropped and item 0 is still drawn,
    // unlike in the instancing batcher, which refuses the whole batch.
    run.items[1].nodeIndex = 40;
    CapturingDevice device;
    LogCapture capture;
    run.Draw(device);
    EXPECT_TRUE(capture.Contains("Batch item 1 names render node 40 of 2"));
    EXPECT_EQ(g_SingleDraws, (std::vector<uint32_t>{0}));
}
} // namespace
