// The mesh's shared record and its GPU buffers: copy-on-write against render nodes, the upload
// as the device receives it, the bounds check, stream sets, IDs and the refused index buffers.
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include <cmath>
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshIDGenerator.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/IDGenerator.h"

namespace
{
struct CountingListener : MeshListener
{
    int destroyed = 0;
    int boundsChanged = 0;
    void OnMeshDestroyed(Mesh&) override { ++destroyed; }
    void OnMeshBoundsChanged(Mesh&) override { ++boundsChanged; }
};
} // namespace

TEST_F(MeshTest, EditingLeavesTheRecordARenderNodeHolds)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
    // Acquiring adds a reference, as a render node would: one for the mesh and one for held. That
    // second reference makes the next edit copy the record instead of writing into it.
    SharedMeshData* held = mesh->AcquireSharedMeshData();
    EXPECT_EQ(held->GetRefCount(), 2);
    const std::vector<Vector3f> moved = {{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}};
    mesh->SetVertices(moved.data(), 4);

    // SetVertices moved the mesh to a record of its own and gave up its reference to the old one,
    // so both counts are now 1.
    EXPECT_NE(&mesh->GetSharedMeshData(), held);
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), 1);
    EXPECT_EQ(held->GetRefCount(), 1) << "the node's reference alone keeps its record";
    StrideIterator<Vector3f> kept = held->m_VertexData.MakeBegin<Vector3f>(kShaderChannelVertex);
    // Vertex 2 tells the records apart: the held one still has (1, 1, 0), while the mesh now reads
    // (6, 1, 0).
    EXPECT_EQ(kept[2], Vector3f(1, 1, 0));
    EXPECT_EQ(Positions(*mesh)[2], Vector3f(6, 1, 0));
    EXPECT_EQ(held->m_SubMeshes.size(), 1u);
    // This drops the last reference to the old record, so held must not be used afterwards.
    held->Release();
    // A private record is edited in place.
    const SharedMeshData* own = &mesh->GetSharedMeshData();
    // The temporary vector from Quad() lives until the end of the full expression, so its pointer
    // is valid for the whole call.
    mesh->SetVertices(Quad().data(), 4);
    EXPECT_EQ(&mesh->GetSharedMeshData(), own);
}

TEST_F(MeshTest, UploadHandsTheDeviceTheStreamAndIndexBytes)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
    const std::vector<Vector2f> uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->SetUV(0, &uv[0].x, 2, 4);
    VertexStreamSet streams;
    ASSERT_TRUE(mesh->GetVertexStreams(streams, nullptr));
    // The upload clears the dirty flags, which is what lets the later call with no edits skip
    // creating buffers.
    EXPECT_EQ(mesh->GetDirtyFlags(), 0);
    ASSERT_EQ(streams.streamCount, 1);
    ASSERT_NE(streams.indexBuffer, nullptr);
    // Indices are given as 32-bit values but uploaded as 16-bit ones here, hence the stride of 2.
    EXPECT_EQ(streams.indexBuffer->GetDesc().stride, 2u);
    EXPECT_EQ(streams.indexBuffer->GetDesc().target, kGfxBufferTargetIndex);
    EXPECT_EQ(BufferAs<uint16_t>(streams.indexBuffer), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    const GfxBuffer* vertices = streams.vertexBuffers[0];
    // Position and uv share one interleaved stream: three floats plus two floats are 20 bytes a
    // vertex, and four vertices make 80.
    EXPECT_EQ(vertices->GetDesc().stride, 20u);
    ASSERT_EQ(vertices->GetSize(), 80u);
    const std::vector<float> floats = BufferAs<float>(vertices);
    // With five floats a vertex, vertex 2 starts at float 10: position (1, 1, 0), then uv (1, 1).
    EXPECT_EQ(std::vector<float>(floats.begin() + 10, floats.begin() + 15), (std::vector<float>{1, 1, 0, 1, 1}));
    ASSERT_NE(mesh->GetVertexFormat(), nullptr);
    // Bit 0 and bit 4 are set, for the position and the first texture coordinate.
    EXPECT_EQ(mesh->GetVertexFormat()->GetAvailableChannels(), 0x11u);

    // Nothing changed: no new buffer. A changed stream is uploaded anew.
    const size_t created = m_Device->CountCalls("CreateBuffer");
    ASSERT_TRUE(mesh->GetVertexStreams(streams, nullptr));
    EXPECT_EQ(m_Device->CountCalls("CreateBuffer"), created);
    mesh->SetUV(0, &uv[0].x, 2, 4);
    ASSERT_TRUE(mesh->GetVertexStreams(streams, nullptr));
    // Only the vertex stream is created again. The index buffer was not touched, so the count
    // rises by one and not by two.
    EXPECT_EQ(m_Device->CountCalls("CreateBuffer"), created + 1);
    // Every reference handed to the device came back.
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), 1);
}

TEST_F(MeshTest, AbnormalBoundsEmptyTheMeshInsteadOfUploadingIt)
{
    // The coordinates are finite but far too large, so the check must reject more than infinities
    // and NaNs. The three points coincide, which makes the minimum and maximum in the message
    // equal.
    const std::vector<Vector3f> far = {{1e20f, 0, 0}, {1e20f, 0, 0}, {1e20f, 0, 0}};
    Mesh* mesh = NewMesh(far, {0, 1, 2}, kMeshTopologyTriangles, "Rock");
    LogCapture capture;
    VertexStreamSet streams;
    mesh->GetVertexStreams(streams, nullptr);
    // The long number is 1e20f printed in full: the nearest float to 1e20 is
    // 100000002004087734272.
    EXPECT_TRUE(capture.Contains("Mesh 'Rock': abnormal mesh bounds - most likely it has some invalid vertices "
                                 "(+/-inifinity or NANs) due to errors exporting.\nMesh bounds min=(100000002004087734272.00, "
                                 "0.00, 0.00), max=(100000002004087734272.00, 0.00, 0.00). Please make sure the mesh is "
                                 "exported without any errors."))
        << capture.Text();
    // The vertices and sub-meshes are dropped and the bounds return to the origin, but the channel
    // layout survives.
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0);
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(0, 0, 0));
    EXPECT_TRUE(mesh->HasChannel(kShaderChannelVertex)) << "the layout stays";
    EXPECT_EQ(streams.indexBuffer, nullptr);
}

// A quad a, b, c, d becomes the triangles a, b, c and a, c, d, so 4, 5, 6, 7 turns into 4, 5, 6,
// 4, 6, 7. The GPU buffer holds the 8 quad indices followed by 12 triangle indices, and the draw
// range picks the part to use.
TEST_F(MeshTest, QuadsUploadATriangleListAfterTheirIndices)
{
    std::vector<Vector3f> positions = Quad();
    for (const Vector3f& p : Quad())
        positions.push_back(p + Vector3f(2, 0, 0));
    Mesh* mesh = NewMesh(positions, {0, 1, 2, 3, 4, 5, 6, 7}, kMeshTopologyQuads);
    VertexStreamSet streams;
    ASSERT_TRUE(mesh->GetVertexStreams(streams, nullptr));
    ASSERT_NE(streams.indexBuffer, nullptr);
    EXPECT_EQ(BufferAs<uint16_t>(streams.indexBuffer),
              (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const MeshDrawRange asTriangles = mesh->GetSubMeshDrawRange(0, false);
    EXPECT_EQ(asTriangles.topology, kMeshTopologyTriangles);
    EXPECT_EQ(asTriangles.indexCount, 12u);
    // The triangle list starts after eight 16-bit indices, at byte 16.
    EXPECT_EQ(asTriangles.firstByte, 16u);
    // Passing true asks for the quads themselves, which sit at the front of the buffer.
    const MeshDrawRange native = mesh->GetSubMeshDrawRange(0, true);
    EXPECT_EQ(native.topology, kMeshTopologyQuads);
    EXPECT_EQ(native.indexCount, 8u);
    EXPECT_EQ(native.firstByte, 0u);
    // The CPU index buffer keeps only the quads.
    EXPECT_EQ(mesh->GetSharedMeshData().m_IndexBuffer.size(), 16u);
}

TEST_F(MeshTest, UnreadableMeshesDropTheirCpuDataUnlessSkinned)
{
    for (bool skinned : {false, true})
    {
        Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
        if (skinned)
        {
            // Having weights for the four vertices is what makes the mesh skinned here, and it is
            // the only difference between the two passes.
            std::vector<BoneWeights4> weights(4, BoneWeights4{{1, 0, 0, 0}, {0, 0, 0, 0}});
            ASSERT_TRUE(mesh->SetBoneWeights(weights.data(), 4));
        }
        // Passing true gives up readability after the upload. The plain mesh then loses its vertex
        // and index bytes, while the skinned one keeps both.
        mesh->UploadMeshData(true);
        EXPECT_FALSE(mesh->GetIsReadable());
        EXPECT_EQ(mesh->GetVertexData().GetDataPtr() != nullptr, skinned) << skinned;
        EXPECT_EQ(mesh->GetSharedMeshData().m_IndexBuffer.empty(), !skinned) << skinned;
        EXPECT_EQ(mesh->GetVertexCount(), 4u) << "the layout stays";
        VertexStreamSet streams;
        // The buffers made by UploadMeshData must still serve this call, because the plain mesh
        // has no CPU bytes left to upload from.
        EXPECT_TRUE(mesh->GetVertexStreams(streams, nullptr));
        EXPECT_NE(streams.indexBuffer, nullptr) << skinned;
    }
}

TEST_F(MeshTest, StreamSetsStopAtTheFirstMissingBufferAndAtEight)
{
    GfxDevice& device = GetRealGfxDevice();
    GfxBufferDesc desc;
    desc.size = 16;
    desc.stride = 4;
    const uint8_t bytes[16] = {};
    MeshBuffers a;
    a.UpdateVertexBuffer(device, 0, desc, bytes, "a0");
    // Slot 1 is left empty on purpose. Streams are bound by position, so the set ends at the gap
    // and buffer 2 is not reported.
    a.UpdateVertexBuffer(device, 2, desc, bytes, "a2");
    VertexStreamSet streams;
    a.GetVertexStreams(streams);
    EXPECT_EQ(streams.streamCount, 1) << "buffer 1 is missing";

    // A dynamic buffer of the same description is refreshed in place; anything else replaced.
    desc.usage = kGfxBufferUsageStream;
    a.UpdateVertexBuffer(device, 1, desc, bytes, "a1");
    const ComputeBufferID before = a.vertexBuffers[1]->GetComputeBufferID();
    a.UpdateVertexBuffer(device, 1, desc, bytes, "a1");
    // The buffer ID shows whether the object was kept: an unchanged ID means the bytes were
    // written into the same buffer.
    EXPECT_EQ(a.vertexBuffers[1]->GetComputeBufferID(), before);
    desc.usage = kGfxBufferUsageStatic;
    a.UpdateVertexBuffer(device, 1, desc, bytes, "a1");
    const ComputeBufferID replaced = a.vertexBuffers[1]->GetComputeBufferID();
    // The usage is part of the description, so changing it from stream to static forces a new
    // buffer even though size and stride are equal.
    EXPECT_NE(replaced, before);
    a.UpdateVertexBuffer(device, 1, desc, bytes, "a1");
    EXPECT_NE(a.vertexBuffers[1]->GetComputeBufferID(), replaced) << "static buffers are made anew";
    // Slots 0, 1 and 2 hold 16 bytes each. The buffers replaced in slot 1 no longer count.
    EXPECT_EQ(a.GetMemorySize(), 48u);

    MeshBuffers b;
    for (int s = 0; s < 4; ++s)
        b.UpdateVertexBuffer(device, s, desc, bytes, "b");
    a.UpdateVertexBuffer(device, 3, desc, bytes, "a3");
    a.GetVertexStreams(streams);
    ASSERT_EQ(streams.streamCount, 4);
    // The fifth entry is added by hand to leave room for just three more.
    streams.vertexBuffers[streams.streamCount++] = b.vertexBuffers[0];
    // Appending fills slots 5 to 7 with three of b's four buffers, then returns false for the one
    // that does not fit. The set is truncated, not left unchanged.
    EXPECT_FALSE(b.AppendVertexStreams(streams)) << "five and four are more than eight";
    EXPECT_EQ(streams.streamCount, 8);
    // These buffers belong to no mesh, so the fixture would not release them. It has to happen
    // before TearDown destroys the device.
    a.ReleaseAll(device);
    b.ReleaseAll(device);
    EXPECT_EQ(a.GetMemorySize(), 0u);
}

TEST_F(MeshTest, AdditionalStreamsFollowTheMeshsOwn)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
    Mesh* extra = NewMesh("Extra");
    extra->SetVertices(Quad().data(), 4);
    VertexStreamSet streams;
    // The test never uploads the extra mesh itself. This call has to do so before it can place the
    // extra stream in slot 1, after the mesh's own stream.
    ASSERT_TRUE(mesh->GetVertexStreams(streams, extra));
    ASSERT_EQ(streams.streamCount, 2);
    EXPECT_EQ(streams.vertexBuffers[1], extra->GetMeshBuffers().vertexBuffers[0]);
}

TEST_F(MeshTest, MeshIDsStartAtOneAndComeBackBeforeNewOnes)
{
    IDGenerator ids(kMemResource);
    // The low 24 bits are the index and the top 8 bits a reuse counter, so the index is masked out
    // before comparing.
    EXPECT_EQ(ids.Allocate() & 0xFFFFFFu, 1u);
    EXPECT_EQ(ids.Allocate() & 0xFFFFFFu, 2u);
    ids.Free(1);
    const uint32_t again = ids.Allocate();
    EXPECT_EQ(again & 0xFFFFFFu, 1u);
    EXPECT_EQ(again >> 24, 2u) << "the reuse counter moved on";
    // Index 1 is in use again, so with nothing left to reuse the next index is a new one, 3.
    EXPECT_EQ(ids.Allocate() & 0xFFFFFFu, 3u);

    Mesh* first = NewMesh("First");
    const uint32_t id = first->GetMeshID();
    EXPECT_NE(id, 0u);
    DestroySingleObject(first);
    // The only recorded mesh is already gone. Clearing the list here keeps TearDown from looking
    // it up, and the second mesh is recorded afterwards.
    m_Meshes.clear();
    // The whole value is compared, so a mesh ID carries no reuse counter that would make the
    // second mesh's ID differ.
    EXPECT_EQ(NewMesh("Second")->GetMeshID(), id);
}

TEST_F(MeshTest, ListenersHearOfBoundsAndTheEnd)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
    CountingListener listener;
    // The listener is added after NewMesh has set the first vertices, so that earlier bounds
    // change is not counted.
    mesh->AddMeshListener(&listener);
    const std::vector<Vector3f> five = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}};
    mesh->SetVertices(five.data(), 5);
    EXPECT_EQ(listener.boundsChanged, 1);
    // The fifth vertex stretches the box from (0, 0, 0) to (2, 2, 2), which puts the center at (1,
    // 1, 1).
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(1, 1, 1));
    // The mesh is destroyed inside the test because the listener is a local: by the time TearDown
    // runs it no longer exists.
    DestroySingleObject(mesh);
    m_Meshes.clear();
    EXPECT_EQ(listener.destroyed, 1);
}

// Indices stored without their range check (reserved or unchecked) are checked once, at upload: an
// index past the vertices refuses the index buffer with an error naming the mesh, and nothing is
// drawn, instead of handing the GPU reads past the vertex buffer.
TEST_F(MeshTest, UncheckedIndicesAreCheckedAtUpload)
{
    // The mesh has four vertices, so 3 is the highest index in range; 7 and 9 must be refused.
    struct Case
    {
        const char* what;
        int flags;
        std::vector<uint32_t> indices;
        bool drawn;
    };
    const Case cases[] = {
        {"unchecked, in range", Mesh::kSetIndicesDontCheckRange, {0, 1, 2, 2, 3, 0}, true},
        {"unchecked, past the vertices", Mesh::kSetIndicesDontCheckRange, {0, 1, 2, 2, 3, 9}, false},
        {"reserved, then written past the vertices", Mesh::kSetIndicesReserveOnly, {0, 1, 7}, false},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewMesh("Panel");
        mesh->SetVertices(Quad().data(), 4);
        mesh->SetSubMeshCount(1, false);
        // Both flags make SetIndices succeed whatever the values are, which is how the bad indices
        // get into the mesh.
        ASSERT_TRUE(mesh->SetIndices(c.indices.data(), static_cast<uint32_t>(c.indices.size()), 0,
                                     kMeshTopologyTriangles, c.flags, 0))
            << c.what;
        // A reserving call only sets up the storage, so the values have to be written in a second
        // step, again without a check.
        if ((c.flags & Mesh::kSetIndicesReserveOnly) != 0)
            mesh->SetIndicesUnchecked(0, static_cast<uint32_t>(c.indices.size()), c.indices.data(),
                                      kMeshTopologyTriangles, 0);
        // The count is taken just before the upload, so the difference below covers that one call.
        const size_t created = m_Device->CountCalls("CreateBuffer");
        LogCapture capture;
        VertexStreamSet streams;
        EXPECT_EQ(mesh->GetVertexStreams(streams, nullptr), c.drawn) << c.what;
        EXPECT_EQ(streams.indexBuffer != nullptr, c.drawn) << c.what;
        EXPECT_EQ(capture.Contains("Mesh 'Panel'"), !c.drawn) << c.what << ": " << capture.Text();
        // A refused mesh still uploads its vertex stream, giving one buffer; an accepted one
        // creates the vertex and the index buffer.
        EXPECT_EQ(m_Device->CountCalls("CreateBuffer") - created, c.drawn ? 2u : 1u) << c.what;
        // Indices set again with their check draw again.
        const uint32_t fine[3] = {0, 1, 2};
        // The refusal is not permanent: new indices replace the rejected ones, and the next upload
        // succeeds for the same mesh.
        ASSERT_TRUE(mesh->SetIndices(fine, 3, 0, kMeshTopologyTriangles, 0, 0));
        EXPECT_TRUE(mesh->GetVertexStreams(streams, nullptr)) << c.what;
        EXPECT_NE(streams.indexBuffer, nullptr) << c.what;
    }
}

// A stored mesh's indices are not trusted either: read from a file, they are checked once at the
// first upload.
TEST_F(MeshTest, StoredIndicesPastTheVerticesAreRefusedAtUpload)
{
    // With four vertices, 3 is the last valid index and 9 is past the end, so the two passes
    // differ only in that value.
    for (uint32_t last : {3u, 9u})
    {
        Mesh* written = NewMesh("Stored");
        written->SetVertices(Quad().data(), 4);
        written->SetSubMeshCount(1, false);
        const uint32_t indices[3] = {0, 1, last};
        ASSERT_TRUE(written->SetIndices(indices, 3, 0, kMeshTopologyTriangles, Mesh::kSetIndicesDontCheckRange, 0));
        BinaryWrite writer;
        written->VirtualTransfer(writer);
        ASSERT_FALSE(writer.HasError());

        Mesh* read = NewMesh("Read");
        BinaryRead reader(writer.GetData(), writer.GetSize());
        read->VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
        // Reading keeps the bad index as stored and reports no error, so the refusal can only come
        // from the upload below.
        EXPECT_EQ(Indices(*read, 0), (std::vector<uint32_t>{0, 1, last}));
        EXPECT_EQ(Positions(*read), Quad());
        LogCapture capture;
        VertexStreamSet streams;
        EXPECT_EQ(read->GetVertexStreams(streams, nullptr), last < 4) << last;
        EXPECT_EQ(streams.indexBuffer != nullptr, last < 4) << last;
        // The message names the sub-mesh and the offending index, which only the second pass has.
        EXPECT_EQ(capture.Contains("sub-mesh 0 has index 9"), last >= 4) << capture.Text();
    }
}
