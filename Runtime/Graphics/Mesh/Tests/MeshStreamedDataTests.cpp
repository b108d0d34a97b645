// Meshes whose vertex bytes lie in a file of their own: queued with the asynchronous upload
// manager on the loading thread, read and uploaded into the device's buffers without entering the
// mesh, taken over by the main-thread awake step, and refused with "Failed loading async data for
// mesh" when the file is missing or too short.
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Testing/LogCapture.h"

// The fixture turns an in-memory mesh into a stored form whose vertex bytes sit in a side file,
// then reads that form back into a second mesh. Streamed writes the file and the serialized mesh
// and leaves the expected content in m_Bytes; LoadOnLoadingThread deserializes and queues the
// upload; Load adds the awake step, after which the tests compare device buffers with m_Bytes.
// Both steps run on the test's own thread, so a test can stop between them to look at the pending
// request or destroy the mesh. The side file has to exist until the upload has read it, and m_File
// and m_Bytes describe only the latest Streamed call.
class MeshStreamedDataTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        // A new name for every run: the asynchronous reader keeps the files it read open, so a
        // file removed under an old name would still be read.
        static int s_Run = 0;
        // The test name and process id keep test processes that share the temp directory apart.
        // The counter is raised before use, so the first fixture in a process gets 1.
        m_File = (std::filesystem::temp_directory_path() /
                  ("tevra-mesh-stream-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "-" + std::to_string(getpid()) + "-" + std::to_string(++s_Run) + ".resS"))
                     .string();
    }
    void TearDown() override
    {
        // Removing a path that does not exist returns false without throwing, so tests that never
        // wrote the file pass through here too.
        std::filesystem::remove(m_File);
        MeshTest::TearDown();
    }
    // The stored form of a quad whose vertex bytes were written to the side file at offset 16
    // (offsetShift and sizeShift move the stored range); the file is written when writeFile.
    std::vector<uint8_t> StreamedQuad(bool keepIndices, int64_t sizeShift = 0, bool writeFile = true,
                                      MeshTopology topology = kMeshTopologyTriangles)
    {
        // Both forms use the same four vertices: quads take four indices, triangles spell out the
        // two halves 0-1-2 and 0-2-3.
        Mesh* source = topology == kMeshTopologyQuads ? NewMesh(Quad(), {0, 1, 2, 3}, topology, "Streamed")
                                                      : NewMesh(Quad(), {0, 1, 2, 0, 2, 3}, topology, "Streamed");
        return Streamed(source, keepIndices, sizeShift, writeFile);
    }
    // The stored form of the mesh, its vertex bytes moved to the side file (as StreamedQuad).
    std::vector<uint8_t> Streamed(Mesh* source, bool keepIndices, int64_t sizeShift = 0, bool writeFile = true)
    {
        const VertexData& data = source->GetVertexData();
        // Copied before Deallocate below frees the source's storage; the copy then serves as the
        // file's content and as the expected device content.
        m_Bytes.assign(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
        if (writeFile)
        {
            std::ofstream out(m_File, std::ios::binary);
            // Sixteen bytes of filler make the stream's offset non-zero, so a reader that started
            // at the beginning of the file would deliver this text and fail the comparison.
            out.write("0123456789abcdef", 16);
            out.write(reinterpret_cast<const char*>(m_Bytes.data()), std::streamsize(m_Bytes.size()));
        }
        StreamingInfo stream;
        stream.path = m_File.c_str();
        stream.offset = 16;
        // Added as signed 64-bit, so a negative shift would work as well. A shift of 8 asks for
        // eight bytes more than the file holds after offset 16, which makes the read come up
        // short.
        stream.size = uint32_t(int64_t(m_Bytes.size()) + sizeShift);
        source->SetStreamData(stream);
        source->SetKeepIndices(keepIndices);
        // Must come before the transfer: the stored form then carries the vertex layout and the
        // stream reference but no vertex bytes.
        source->GetWritableSharedMeshData().m_VertexData.Deallocate();
        BinaryWrite writer;
        source->VirtualTransfer(writer);
        // The writer is local, so its buffer is copied out before it goes.
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    Mesh* Load(const std::vector<uint8_t>& bytes, bool loadingThreadStep = true)
    {
        Mesh* mesh = LoadOnLoadingThread(bytes, loadingThreadStep);
        // No test code runs the device's side of the upload before this call, so the awake step
        // has to see a pending upload through by itself.
        mesh->AwakeFromLoad(kAwakeFromLoadFromFile);
        return mesh;
    }
    // Stops short of the awake step, leaving the upload in flight. With loadingThreadStep false
    // the mesh is only deserialized and no read is queued.
    Mesh* LoadOnLoadingThread(const std::vector<uint8_t>& bytes, bool loadingThreadStep = true)
    {
        Mesh* mesh = NewMesh("Loaded");
        BinaryRead reader(bytes.data(), bytes.size());
        mesh->VirtualTransfer(reader);
        if (loadingThreadStep)
            mesh->AwakeOnLoadingThread();
        return mesh;
    }
    // Runs the device's side of the upload manager until the upload is done.
    void FinishUpload(const AsyncUploadHandle& handle)
    {
        AsyncUploadSettings settings;
        m_Device->WaitOnAsyncUpload(handle, settings);
        // A fatal assertion ends only this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(AsyncUploadManager::IsDone(handle));
    }

    std::string m_File;
    // Overwritten by each Streamed call, so a loaded mesh has to be compared before another one is
    // streamed.
    std::vector<uint8_t> m_Bytes;
};

TEST_F(MeshStreamedDataTest, TheFilesBytesReachTheDeviceBuffersButNotTheMesh)
{
    // The index buffer must reach the device either way; keepIndices decides only whether the mesh
    // still holds its own copy afterwards.
    for (const bool keepIndices : {false, true})
    {
        LogCapture capture;
        Mesh* mesh = Load(StreamedQuad(keepIndices));
        EXPECT_EQ(capture.Text(), "");
        EXPECT_EQ(mesh->GetVertexCount(), 4u) << "the layout is there";
        EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr) << "the bytes never enter the mesh";
        const GfxBuffer* vertices = mesh->GetMeshBuffers().vertexBuffers[0];
        ASSERT_NE(vertices, nullptr);
        // Comparing the whole buffer with all the bytes works because the quad's layout uses a
        // single vertex stream.
        EXPECT_EQ(BufferAs<uint8_t>(vertices), m_Bytes);
        ASSERT_NE(mesh->GetMeshBuffers().indexBuffer, nullptr);
        EXPECT_EQ(BufferAs<uint16_t>(mesh->GetMeshBuffers().indexBuffer), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
        EXPECT_EQ(mesh->GetSharedMeshData().m_IndexBuffer.empty(), !keepIndices);
        EXPECT_FALSE(mesh->HasPendingAsyncUpload());
    }
}

TEST_F(MeshStreamedDataTest, AMissingFileOrAShortReadIsLoggedAndLeavesNoBuffers)
{
    struct Case
    {
        const char* what;
        int64_t sizeShift;
        bool writeFile;
    };
    // The missing-file row comes first because the reader keeps files it has read open, so
    // removing one that was already read would not make it missing.
    for (const Case& c : {Case{"a missing file", 0, false}, Case{"a short read", 8, true}})
    {
        std::filesystem::remove(m_File);
        // Built before the capture starts, so the captured text comes from the load alone.
        const std::vector<uint8_t> bytes = StreamedQuad(false, c.sizeShift, c.writeFile);
        LogCapture capture;
        Mesh* mesh = Load(bytes);
        EXPECT_TRUE(capture.Contains("Failed loading async data for mesh")) << c.what << ": " << capture.Text();
        EXPECT_EQ(mesh->GetMeshBuffers().vertexBuffers[0], nullptr) << c.what;
        EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr) << c.what;
    }
}

TEST_F(MeshStreamedDataTest, WithoutTheLoadingThreadStepNothingIsUploadedOrLogged)
{
    const std::vector<uint8_t> bytes = StreamedQuad(false);
    LogCapture capture;
    // With no read queued, the awake step must take this as nothing to take over, not as a failed
    // load.
    Mesh* mesh = Load(bytes, false);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(mesh->GetMeshBuffers().vertexBuffers[0], nullptr);
}

TEST_F(MeshStreamedDataTest, ALayoutWithoutBytesOrStreamIsRefused)
{
    Mesh* source = NewMesh(Quad(), {0, 1, 2}, kMeshTopologyTriangles, "NoBytes");
    // No stream is set here, so the stored layout still describes four vertices while neither the
    // mesh nor a file supplies their bytes.
    source->GetWritableSharedMeshData().m_VertexData.Deallocate();
    BinaryWrite writer;
    source->VirtualTransfer(writer);
    const std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    LogCapture capture;
    Mesh* mesh = Load(bytes);
    EXPECT_TRUE(capture.Contains("its vertex bytes do not match their layout")) << capture.Text();
    // The refused layout is dropped entirely, unlike a streamed mesh, which keeps its count of 4
    // without holding bytes.
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
}

TEST_F(MeshStreamedDataTest, TheUploadIsTheManagersRequestAndItsBuffersAreMadeOnTheDeviceStep)
{
    const std::vector<uint8_t> bytes = StreamedQuad(false);
    // Counted after the stored form is built, so buffers made before the load cannot enter the
    // difference.
    const size_t createdBefore = m_Device->CountCalls("CreateBuffer");
    Mesh* mesh = LoadOnLoadingThread(bytes);
    // Fetched before the awake step, which clears the mesh's request.
    const AsyncUploadHandle handle = GetAsyncUploadHandle(mesh);
    ASSERT_NE(handle.command, nullptr) << "the mesh answers the manager's per-object query";
    EXPECT_EQ(handle.command, mesh->GetAsyncUploadRequest().command);
    EXPECT_FALSE(AsyncUploadManager::IsDone(handle)) << "nothing reaches the device before its step runs";
    EXPECT_EQ(m_Device->CountCalls("CreateBuffer"), createdBefore);

    FinishUpload(handle);
    const size_t createdByUpload = m_Device->CountCalls("CreateBuffer");
    EXPECT_EQ(createdByUpload, createdBefore + 2) << "one vertex buffer and the index buffer";
    LogCapture capture;
    mesh->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(m_Device->CountCalls("CreateBuffer"), createdByUpload) << "the awake step takes the buffers over";
    ASSERT_NE(mesh->GetMeshBuffers().vertexBuffers[0], nullptr);
    EXPECT_EQ(BufferAs<uint8_t>(mesh->GetMeshBuffers().vertexBuffers[0]), m_Bytes);
    // A flag left set would make the next request for vertex streams upload the data again, and
    // the mesh no longer has the vertex bytes to do so.
    EXPECT_EQ(mesh->GetDirtyFlags() & (Mesh::kDirtyVertexData | Mesh::kDirtyIndexData), 0);
    EXPECT_EQ(mesh->GetAsyncUploadRequest().command, nullptr);
    VertexStreamSet streams;
    // Asking for the streams uploads a mesh whose data is not on the device yet, so an unchanged
    // count afterwards shows that the taken-over buffers are accepted as current.
    EXPECT_TRUE(mesh->GetVertexStreams(streams, nullptr));
    EXPECT_EQ(m_Device->CountCalls("CreateBuffer"), createdByUpload) << "nothing is uploaded again";
}

TEST_F(MeshStreamedDataTest, QuadIndicesAreLeftToTheMeshWhichUploadsThemAsTriangles)
{
    Mesh* mesh = Load(StreamedQuad(false, 0, true, kMeshTopologyQuads));
    ASSERT_NE(mesh->GetMeshBuffers().vertexBuffers[0], nullptr);
    EXPECT_EQ(BufferAs<uint8_t>(mesh->GetMeshBuffers().vertexBuffers[0]), m_Bytes);
    // The same indices as a mesh in memory uploads them, triangle list included.
    Mesh* reference = NewMesh(Quad(), {0, 1, 2, 3}, kMeshTopologyQuads, "Reference");
    VertexStreamSet streams;
    // This call is what uploads the reference mesh; before it there is no index buffer to compare
    // with.
    ASSERT_TRUE(reference->GetVertexStreams(streams, nullptr));
    ASSERT_NE(mesh->GetMeshBuffers().indexBuffer, nullptr);
    const std::vector<uint16_t> uploaded = BufferAs<uint16_t>(mesh->GetMeshBuffers().indexBuffer);
    EXPECT_EQ(uploaded, BufferAs<uint16_t>(reference->GetMeshBuffers().indexBuffer));
    // Checked from the end, where the triangle list lies: the quad 0, 1, 2, 3 becomes 0, 1, 2 and
    // 0, 2, 3, six indices.
    EXPECT_EQ(std::vector<uint16_t>(uploaded.end() - 6, uploaded.end()), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // The mesh needed its indices for the conversion, but with keepIndices false they must be gone
    // once uploaded.
    EXPECT_TRUE(mesh->GetSharedMeshData().m_IndexBuffer.empty());
}

TEST_F(MeshStreamedDataTest, AMeshDestroyedWhileItsUploadIsInFlightLeavesNoBuffersBehind)
{
    const std::vector<uint8_t> bytes = StreamedQuad(false);
    const size_t createdBefore = m_Device->CountCalls("CreateBuffer");
    const size_t deletedBefore = m_Device->CountCalls("DeleteBuffer");
    Mesh* mesh = LoadOnLoadingThread(bytes);
    const AsyncUploadHandle handle = GetAsyncUploadHandle(mesh);
    ASSERT_NE(handle.command, nullptr);
    // The handle keeps naming the command after its mesh is gone, so the upload can still be run
    // to its end below.
    DestroySingleObject(mesh);
    // The loaded mesh was the last one made, so its entry is at the back; removing it keeps the
    // fixture's list from naming a destroyed object.
    m_Meshes.pop_back();
    FinishUpload(handle);
    const size_t created = m_Device->CountCalls("CreateBuffer") - createdBefore;
    EXPECT_EQ(created, 2u);
    // The buffers are made when no mesh is left to take them, so the upload itself has to delete
    // both: two created, two deleted.
    EXPECT_EQ(m_Device->CountCalls("DeleteBuffer") - deletedBefore, created);
}

TEST_F(MeshStreamedDataTest, CommandsBeyondThePoolsThirtyTwoAreMadeOnceAndThenStayInThePool)
{
    ASSERT_GE(GetMeshUploadCommandRecordCount(), 32u);
    std::vector<MeshUploadCommand*> commands;
    for (int round = 0; round < 2; ++round)
    {
        // Forty held at once is eight more than the pool's initial 32, so the first round forces
        // additional records to be made.
        for (int i = 0; i < 40; ++i)
        {
            commands.push_back(AcquireMeshUploadCommand());
            ASSERT_EQ(commands.back()->refCount.load(), 1);
            ASSERT_EQ(commands.back()->state.load(), kMeshUploadPending) << "a reused record starts afresh";
            // State and path are dirtied on purpose: in the second round the checks above would
            // fail if a reused record kept its old state.
            commands.back()->state.store(kMeshUploadReadFailed);
            commands.back()->path = "reused";
        }
        const size_t made = GetMeshUploadCommandRecordCount();
        EXPECT_GE(made, 40u);
        for (MeshUploadCommand* command : commands)
            ReleaseMeshUploadCommand(command);
        // Without this the second round would release the first round's pointers a second time.
        commands.clear();
        // The count covers records made, not records in use, so returning all forty must leave it
        // unchanged.
        EXPECT_EQ(GetMeshUploadCommandRecordCount(), made);
    }
    const size_t made = GetMeshUploadCommandRecordCount();
    MeshUploadCommand* again = AcquireMeshUploadCommand();
    // The path written in the loop must have been cleared by the time the record is handed out
    // again.
    EXPECT_TRUE(again->path.empty());
    ReleaseMeshUploadCommand(again);
    EXPECT_EQ(GetMeshUploadCommandRecordCount(), made) << "the second round took only records the first one made";
}

TEST_F(MeshStreamedDataTest, BytesTheDeviceCannotFetchAreConvertedOnTheWayAndMatchAnInMemoryUpload)
{
    // A skinned quad with half-float positions: the device takes skinned positions as floats
    // only, so the streamed bytes are converted into the upload's extra space.
    const auto makeSkinnedQuad = [this](const char* name)
    {
        Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles, name);
        ChannelFormat formats[kShaderChannelCount];
        formats[kShaderChannelVertex] = {kVertexFormatFloat16, 3};
        // The mask names only the position channel, the one entry of formats that is filled in.
        // Three half floats take 6 bytes, three floats 12, so a conversion changes the layout and
        // not just the values.
        mesh->ResizeVertices(4, mesh->GetAvailableChannels(), ChannelBit(kShaderChannelVertex), formats);
        // Full weight on bone 0 for each vertex is enough to make the mesh skinned.
        std::vector<BoneWeights4> weights(4, BoneWeights4{{1.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}});
        // EXPECT is used because the lambda returns a value, and a fatal ASSERT needs a function
        // returning void.
        EXPECT_TRUE(mesh->SetBoneWeights(weights.data(), 4));
        // Setting the weights must leave the half floats alone, otherwise the file would already
        // hold floats and the upload would have nothing to convert.
        EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelVertex).format, kVertexFormatFloat16);
        return mesh;
    };
    Mesh* reference = makeSkinnedQuad("Reference");
    reference->UploadMeshData(false);
    ASSERT_NE(reference->GetMeshBuffers().vertexBuffers[0], nullptr);
    ASSERT_EQ(reference->GetVertexData().GetChannel(kShaderChannelVertex).format, kVertexFormatFloat)
        << "the in-memory upload converts the same way";

    const std::vector<uint8_t> bytes = Streamed(makeSkinnedQuad("Streamed"), true);
    Mesh* mesh = Load(bytes);
    // The loaded mesh's layout has to follow the conversion, since it describes the buffers now on
    // the device, not the bytes in the file.
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelVertex).format, kVertexFormatFloat);
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        SCOPED_TRACE(s);
        const GfxBuffer* expected = reference->GetMeshBuffers().vertexBuffers[s];
        const GfxBuffer* actual = mesh->GetMeshBuffers().vertexBuffers[s];
        // A stream must have a buffer in both meshes or in neither; only then are the contents
        // comparable.
        ASSERT_EQ(expected == nullptr, actual == nullptr);
        if (expected != nullptr)
        {
            EXPECT_EQ(BufferAs<uint8_t>(actual), BufferAs<uint8_t>(expected));
        }
    }
    EXPECT_NE(BufferAs<uint8_t>(mesh->GetMeshBuffers().vertexBuffers[0]),
              std::vector<uint8_t>(m_Bytes.begin(), m_Bytes.begin() + mesh->GetMeshBuffers().vertexBuffers[0]->GetSize()))
        << "the file's half floats did not reach the device as they were";
}

TEST_F(MeshStreamedDataTest, FortyMeshesInFlightAtOnceAllArriveAndTheirExtraRecordsStayPooled)
{
    const std::vector<uint8_t> bytes = StreamedQuad(false);
    std::vector<Mesh*> meshes;
    // All forty uploads read the same range of one file and hold a command each, which takes more
    // than the pool's initial 32.
    for (int i = 0; i < 40; ++i)
        meshes.push_back(LoadOnLoadingThread(bytes));
    EXPECT_GE(GetMeshUploadCommandRecordCount(), 40u) << "an empty pool allocates another record";
    const size_t records = GetMeshUploadCommandRecordCount();
    LogCapture capture;
    for (Mesh* mesh : meshes)
        mesh->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(capture.Text(), "");
    for (Mesh* mesh : meshes)
    {
        ASSERT_NE(mesh->GetMeshBuffers().vertexBuffers[0], nullptr);
        EXPECT_EQ(BufferAs<uint8_t>(mesh->GetMeshBuffers().vertexBuffers[0]), m_Bytes);
        EXPECT_FALSE(mesh->HasPendingAsyncUpload());
    }
    // A second wave reuses the records the first one made.
    std::vector<Mesh*> again;
    for (int i = 0; i < 40; ++i)
        again.push_back(LoadOnLoadingThread(bytes));
    // The first wave's awake steps have given their commands back, so these forty fit into the
    // existing records.
    for (Mesh* mesh : again)
        mesh->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(GetMeshUploadCommandRecordCount(), records);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(MeshStreamedDataTest, WithARenderThreadTheBuffersAreMadeThereAndServeTheMainThreadDevice)
{
    for (const int mode : {kGfxThreadingModeThreaded, kGfxThreadingModeNonThreadedClient})
    {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> bytes = StreamedQuad(true);
        // The old device goes first and the mode is set before the new one is created, so the
        // device is built for the mode under test.
        DestroyGfxDevice();
        SetGfxThreadingMode(mode);
        GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererNull, 0);
        ASSERT_NE(device, nullptr);
        InstallGfxDevice(*device);
        ASSERT_TRUE(device->IsThreadedClient());
        {
            LogCapture capture;
            Mesh* mesh = Load(bytes);
            EXPECT_EQ(capture.Text(), "");
            ASSERT_NE(mesh->GetMeshBuffers().vertexBuffers[0], nullptr);
            EXPECT_EQ(BufferAs<uint8_t>(mesh->GetMeshBuffers().vertexBuffers[0]), m_Bytes);
            ASSERT_NE(mesh->GetMeshBuffers().indexBuffer, nullptr);
            EXPECT_EQ(BufferAs<uint16_t>(mesh->GetMeshBuffers().indexBuffer),
                      (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
            // Made through the client, which keeps a record of every buffer the main thread uses.
            EXPECT_NE(mesh->GetMeshBuffers().vertexBuffers[0]->GetClientRecord(), nullptr);
            EXPECT_NE(mesh->GetMeshBuffers().indexBuffer->GetClientRecord(), nullptr);
            VertexStreamSet streams;
            EXPECT_TRUE(mesh->GetVertexStreams(streams, nullptr));
            // The buffers go through the main thread's device with the meshes.
            for (int32_t id : m_Meshes)
                DestroySingleObject(Object::IDToPointer(id));
            // Emptied so that teardown does not look up meshes already destroyed together with
            // this device's buffers.
            m_Meshes.clear();
        }
        // Puts the direct null device back for the next pass, which builds its stored form on it,
        // and for teardown.
        DestroyGfxDevice();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        ASSERT_TRUE(CreateNullGfxDevice());
        // The previous pointer refers to a device destroyed at the start of the pass. The cast
        // holds because the real device is the null device just created.
        m_Device = static_cast<NullGfxDevice*>(&GetRealGfxDevice());
    }
}
