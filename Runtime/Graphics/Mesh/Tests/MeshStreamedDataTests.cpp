// Meshes whose vertex bytes lie in a file of their own: read on the loading thread, uploaded to
// the device's buffers by the main-thread awake step without entering the mesh, and refused with
// "Failed loading async data for mesh" when the file is missing or too short.
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include <filesystem>
#include <fstream>
#include <string>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Testing/LogCapture.h"

class MeshStreamedDataTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        m_File = (std::filesystem::temp_directory_path() /
                  ("tevra-mesh-stream-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   ".resS"))
                     .string();
    }
    void TearDown() override
    {
        std::filesystem::remove(m_File);
        MeshTest::TearDown();
    }
    // The stored form of a quad whose vertex bytes were written to the side file at offset 16
    // (offsetShift and sizeShift move the stored range); the file is written when writeFile.
    std::vector<uint8_t> StreamedQuad(bool keepIndices, int64_t sizeShift = 0, bool writeFile = true)
    {
        Mesh* source = NewMesh(Quad(), {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles, "Streamed");
        const VertexData& data = source->GetVertexData();
        m_Bytes.assign(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
        if (writeFile)
        {
            std::ofstream out(m_File, std::ios::binary);
            out.write("0123456789abcdef", 16);
            out.write(reinterpret_cast<const char*>(m_Bytes.data()), std::streamsize(m_Bytes.size()));
        }
        StreamingInfo stream;
        stream.path = m_File.c_str();
        stream.offset = 16;
        stream.size = uint32_t(int64_t(m_Bytes.size()) + sizeShift);
        source->SetStreamData(stream);
        source->SetKeepIndices(keepIndices);
        source->GetWritableSharedMeshData().m_VertexData.Deallocate();
        BinaryWrite writer;
        source->VirtualTransfer(writer);
        return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    Mesh* Load(const std::vector<uint8_t>& bytes, bool loadingThreadStep = true)
    {
        Mesh* mesh = NewMesh("Loaded");
        BinaryRead reader(bytes.data(), bytes.size());
        mesh->VirtualTransfer(reader);
        if (loadingThreadStep)
            mesh->AwakeOnLoadingThread();
        mesh->AwakeFromLoad(kAwakeFromLoadFromFile);
        return mesh;
    }

    std::string m_File;
    std::vector<uint8_t> m_Bytes;
};

TEST_F(MeshStreamedDataTest, TheFilesBytesReachTheDeviceBuffersButNotTheMesh)
{
    for (const bool keepIndices : {false, true})
    {
        LogCapture capture;
        Mesh* mesh = Load(StreamedQuad(keepIndices));
        EXPECT_EQ(capture.Text(), "");
        EXPECT_EQ(mesh->GetVertexCount(), 4u) << "the layout is there";
        EXPECT_EQ(mesh->GetVertexData().GetDataPtr(), nullptr) << "the bytes never enter the mesh";
        const GfxBuffer* vertices = mesh->GetMeshBuffers().vertexBuffers[0];
        ASSERT_NE(vertices, nullptr);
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
    for (const Case& c : {Case{"a missing file", 0, false}, Case{"a short read", 8, true}})
    {
        std::filesystem::remove(m_File);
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
    Mesh* mesh = Load(bytes, false);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(mesh->GetMeshBuffers().vertexBuffers[0], nullptr);
}

TEST_F(MeshStreamedDataTest, ALayoutWithoutBytesOrStreamIsRefused)
{
    Mesh* source = NewMesh(Quad(), {0, 1, 2}, kMeshTopologyTriangles, "NoBytes");
    source->GetWritableSharedMeshData().m_VertexData.Deallocate();
    BinaryWrite writer;
    source->VirtualTransfer(writer);
    const std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    LogCapture capture;
    Mesh* mesh = Load(bytes);
    EXPECT_TRUE(capture.Contains("its vertex bytes do not match their layout")) << capture.Text();
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
}
