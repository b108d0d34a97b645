// Compute shaders compiled by DataBuilder, stored and read back as the player loads them, then
// dispatched by the OpenGL ES device on Mesa at OpenGL ES 3.2: a kernel writing twice its index,
// and the built-in skinning shader against skinning on the CPU.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/ShaderCompiler.h"
#include "DataBuilder/Tests/StoredComputeShaderForTests.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Shaders go through DataBuilder's compiler and the stored form, are awakened on an OpenGL ES
// device made by the fixture, and are then dispatched or, in the link test, only inspected.
// Results come back from GPU buffers and are compared with values worked out on the CPU.
// LoadCompiled and MakeBuffer note what they make in the fixture's lists, and TearDown destroys
// those before it deletes the device they live on. The render-thread test gives the device to a
// client and cleans up by itself, leaving the fixture nothing to delete.
const char* const kDoubleFile = "#pragma kernel Double\nlayout(local_size_x = 64) in;\n"
                                "layout(std430) writeonly buffer Result { uint values[]; };\n"
                                "void main(){ uint i = gl_GlobalInvocationID.x; values[i] = 2u * i; }\n";

// Owns one device for the length of a test. SetUp does not fail when the device can't be made, so
// the tests begin by asserting that m_Device is set.
class ComputeShadersGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // Copied before the device is created and assigned back after it is gone, so the
        // capabilities one test ran with don't reach the next.
        m_SavedCaps = GetGraphicsCaps();
        SetRenderingInterfaceGLES(0);
        m_Device = GfxDeviceGLES::Create(kGfxRendererOpenGLES3x);
        if (m_Device != nullptr)
            SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // Shaders and buffers go first, while the device that holds their GL objects is still
        // there.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        // With no device this list is empty: a test stops at its first assertion before making
        // buffers, and the render-thread test makes its buffer through the client instead.
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        // The global pointer is cleared before the delete so that it never points at a destroyed
        // device.
        SetGfxDevice(nullptr);
        if (m_Device != nullptr)
            TEVRA_DELETE(m_Device, kMemGfxDevice);
        SetRenderingInterfaceGLES(3);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // The compiled variants written in the stored form and read into a new asset (under the given
    // instance ID, 0 for a new one), then awakened on the device.
    ComputeShader* LoadCompiled(const ComputeCompileResult& compiled, const char* name, int32_t instanceID = 0)
    {
        // The device to use must already be set with SetGfxDevice. The ID is noted before the
        // awakening, so TearDown destroys the shader even when a later assertion ends the test.
        ComputeShader* shader = ReadStoredComputeShaderForTests(compiled, name, instanceID);
        m_Made.push_back(shader->GetInstanceID());
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
        return shader;
    }
    // Makes a compute buffer of `size` bytes in 4-byte elements and fills it from `data`, which
    // must hold that many bytes, or with zeros when `data` is null. The fixture deletes it, so
    // callers must not.
    GfxBuffer* MakeBuffer(const void* data, uint64_t size)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.stride = 4;
        desc.target = kGfxBufferTargetCompute;
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Buffers.push_back(buffer);
        std::vector<uint8_t> zeros(size, 0);
        m_Device->SetComputeBufferData(buffer, data != nullptr ? data : zeros.data(), uint32_t(size), 0);
        return buffer;
    }

    GraphicsCaps m_SavedCaps;
    // Owned by the fixture until a test sets it to null, which tells TearDown that the device is
    // already gone.
    GfxDeviceGLES* m_Device = nullptr;
    // Instance IDs and not pointers; TearDown looks each object up again before destroying it.
    std::vector<int32_t> m_Made;
    std::vector<GfxBuffer*> m_Buffers;
};
} // namespace

TEST_F(ComputeShadersGLESTest, ABundleKernelWritingTwiceItsIndexReadsBack)
{
    ASSERT_NE(nullptr, m_Device);
    ComputeCompileResult compiled;
    ASSERT_TRUE(CompileComputeShaderSource("double.compute", kDoubleFile, compiled));
    LogCapture capture;
    ComputeShader* shader = LoadCompiled(compiled, "Double");
    const int kernel = shader->FindKernel("Double");
    ASSERT_EQ(0, kernel);
    // One uint for each invocation: 4 groups of 64 make 256, so the last one, index 255, writes
    // 510.
    GfxBuffer* result = MakeBuffer(nullptr, 256 * 4);
    ASSERT_TRUE(
        shader->SetBufferParam(kernel, FastPropertyName::FromName("Result").index, result->GetComputeBufferID()));
    ASSERT_TRUE(shader->Dispatch(kernel, 4, 1, 1)) << capture.Text();
    // The fill matches no expected value, so a readback that leaves the array alone already fails
    // at index 0. The GPU buffer starts as zeros, so a kernel that never ran fails at index 1,
    // where 2 is expected.
    std::vector<uint32_t> values(256, 0xDEADu);
    m_Device->GetComputeBufferData(result, values.data(), 256 * 4, 0);
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(2 * i, values[i]) << i;
    EXPECT_EQ("", capture.Text());
}

TEST_F(ComputeShadersGLESTest, SkinningOnTheGPUMatchesTheCPUForTwoBones)
{
    ASSERT_NE(nullptr, m_Device);
    ComputeCompileResult compiled;
    ASSERT_TRUE(CompileComputeShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/Internal-Skinning.compute", compiled))
        << (compiled.errors.empty() ? "" : compiled.errors[0]);
    BuiltinResourceTable& table = GetBuiltinResources();
    if (!table.IsReady())
        table.Initialize();
    // SkinOnGPU is given no shader. The compiled one is therefore loaded under the instance ID
    // that the built-in table has for this name, and the table must be initialized before it can
    // be asked.
    const int32_t id = table.GetResourceInstanceID(TypeOf<ComputeShader>(), "Internal-Skinning.compute");
    ASSERT_NE(0, id);
    LoadCompiled(compiled, "Internal-Skinning.compute", id);

    // Two bones: a translation and a rotation of 90 degrees about z with a scale; 100 vertices
    // with positions and normals, weights varying along the mesh.
    Matrix4x4f bones[2];
    // Translations sit in column 3. Bone 0 moves a position by (1.5, -2, 0).
    bones[0].SetIdentity();
    bones[0].Get(0, 3) = 1.5f;
    bones[0].Get(1, 3) = -2.0f;
    bones[1].SetIdentity();
    // Bone 1 maps (x, y, z) to (-2y, 2x, z + 0.25): the position (1, 0, 0) goes to (0, 2, 0.25),
    // and the same vector as a normal to (0, 2, 0).
    bones[1].Get(0, 0) = 0.0f;
    bones[1].Get(0, 1) = -2.0f;
    bones[1].Get(1, 0) = 2.0f;
    bones[1].Get(1, 1) = 0.0f;
    bones[1].Get(2, 3) = 0.25f;
    const int kVertices = 100;
    // Six floats a vertex, the position followed by the normal, with nothing between vertices.
    std::vector<float> vertices(size_t(kVertices) * 6);
    // Uploaded as raw bytes, so the order is part of the test: two weights, then two bone indices,
    // 16 bytes for a vertex.
    struct Skin2
    {
        float weight[2];
        uint32_t index[2];
    };
    std::vector<Skin2> skin(kVertices);
    for (int v = 0; v < kVertices; ++v)
    {
        // Every component gets its own value, so swapped axes show. Vertex 10 has the position (1,
        // 0.7, 0.4) and the normal (0.1, 0.8, -0.5). The normals are not of unit length, and the
        // expected values are not normalized either.
        for (int c = 0; c < 6; ++c)
            vertices[size_t(v) * 6 + size_t(c)] = 0.1f * float(v) - 0.3f * float(c) + (c == 4 ? 1.0f : 0.0f);
        // The weight runs from 0 at vertex 0 to 1 at vertex 99, and the pair sums to 1.
        const float w = float(v) / float(kVertices - 1);
        // Even vertices name bones 0 and 1, odd ones 1 and 0, so a kernel that took the bones in
        // fixed order would fail. Vertices 0 and 99 both follow bone 1 alone.
        skin[size_t(v)] = Skin2{{w, 1.0f - w}, {uint32_t(v % 2), uint32_t(1 - v % 2)}};
    }
    GfxBuffer* source = MakeBuffer(vertices.data(), vertices.size() * 4);
    GfxBuffer* skinBuffer = MakeBuffer(skin.data(), skin.size() * sizeof(Skin2));
    GfxBuffer* boneBuffer = MakeBuffer(bones, sizeof(bones));
    GfxBuffer* destination = MakeBuffer(nullptr, vertices.size() * 4);

    LogCapture capture;
    const GpuSkinningSources sources = {source, skinBuffer};
    m_Device->SkinOnGPU(sources, nullptr, boneBuffer, destination, kVertices, 2, kSkinPositions | kSkinNormals);
    EXPECT_EQ("", capture.Text());
    // Far outside the range of the skinned values, so a float that the readback left out can't
    // pass.
    std::vector<float> out(vertices.size(), -999.0f);
    m_Device->GetComputeBufferData(destination, out.data(), uint32_t(out.size() * 4), 0);

    for (int v = 0; v < kVertices; ++v)
    {
        const Skin2& s = skin[size_t(v)];
        for (int part = 0; part < 2; ++part)
        {
            const float* in = &vertices[size_t(v) * 6 + size_t(part) * 3];
            const float w = part == 0 ? 1.0f : 0.0f; // positions move, normals only turn
            for (int row = 0; row < 3; ++row)
            {
                float expected = 0.0f;
                for (int b = 0; b < 2; ++b)
                {
                    // Each bone transforms the vector in full and the results are then weighted.
                    // Vertex 0 follows bone 1 only: its position (0, -0.3, -0.6) becomes (0.6, 0,
                    // -0.35), and its normal (-0.9, -0.2, -1.5) becomes (0.4, -1.8, -1.5).
                    const Matrix4x4f& m = bones[s.index[b]];
                    const float skinned =
                        m.Get(row, 0) * in[0] + m.Get(row, 1) * in[1] + m.Get(row, 2) * in[2] + m.Get(row, 3) * w;
                    expected += s.weight[b] * skinned;
                }
                EXPECT_NEAR(expected, out[size_t(v) * 6 + size_t(part) * 3 + size_t(row)], 1e-5f)
                    << "vertex " << v << " part " << part << " row " << row;
            }
        }
    }
}

TEST_F(ComputeShadersGLESTest, EveryBuiltinKernelLinksOnTheDevice)
{
    ASSERT_NE(nullptr, m_Device);
    for (const char* file : {"Internal-Skinning.compute", "Internal-BlendShape.compute"})
    {
        // Nothing is dispatched here. The number of kernels must survive storing and loading, and
        // every kernel must have a valid program once the shader is awake. The capture is made
        // anew for each file, so a message is reported with the file that caused it.
        ComputeCompileResult compiled;
        ASSERT_TRUE(CompileComputeShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/" + file, compiled)) << file;
        LogCapture capture;
        ComputeShader* shader = LoadCompiled(compiled, file);
        ASSERT_EQ(int(compiled.gles.kernels.size()), shader->GetKernelCount()) << file;
        for (int k = 0; k < shader->GetKernelCount(); ++k)
            EXPECT_TRUE(shader->GetKernelRuntime(k)->program.IsValid()) << file << " kernel " << k;
        EXPECT_EQ("", capture.Text()) << file;
    }
}

TEST_F(ComputeShadersGLESTest, ABlendShapeAddsItsWeightedDeltasToTheVerticesItNames)
{
    ASSERT_NE(nullptr, m_Device);
    ComputeCompileResult compiled;
    ASSERT_TRUE(CompileComputeShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/Internal-BlendShape.compute", compiled));
    BuiltinResourceTable& table = GetBuiltinResources();
    if (!table.IsReady())
        table.Initialize();
    const int32_t id = table.GetResourceInstanceID(TypeOf<ComputeShader>(), "Internal-BlendShape.compute");
    ASSERT_NE(0, id);
    LoadCompiled(compiled, "Internal-BlendShape.compute", id);

    // Ten vertices with positions and normals; four blend-shape vertices, of which the call takes
    // the second and third (moving vertices 7 and 2).
    std::vector<float> mesh(60);
    for (size_t i = 0; i < mesh.size(); ++i)
        mesh[i] = float(i);
    // Ten 4-byte members, 40 bytes without padding, uploaded as they lie. The tangent keeps its
    // place in the layout although the call asks for positions and normals only.
    struct Delta
    {
        float position[3], normal[3], tangent[3];
        uint32_t index;
    };
    // The rows of nines lie just outside the range the call takes. A wrong start or count would
    // move vertex 0 or 5, which must stay as they were, and the sevens would show if tangents were
    // added.
    const Delta deltas[4] = {
        {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, 0},
        {{1, 2, 3}, {0.5f, 0.25f, 0}, {7, 7, 7}, 7},
        {{-4, 0, 4}, {0, 0, 1}, {7, 7, 7}, 2},
        {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, 5},
    };
    GfxBuffer* vertices = MakeBuffer(mesh.data(), mesh.size() * 4);
    GfxBuffer* shape = MakeBuffer(deltas, sizeof(deltas));
    LogCapture capture;
    // Starts at entry 1, takes 2 entries and weights them by 0.5. The vertex buffer is changed in
    // place, so the same buffer is read back below.
    m_Device->ApplyBlendShape(vertices, shape, 1, 2, kSkinPositions | kSkinNormals, 0.5f);
    EXPECT_EQ("", capture.Text());
    std::vector<float> out(mesh.size());
    m_Device->GetComputeBufferData(vertices, out.data(), uint32_t(out.size() * 4), 0);
    std::vector<float> expected = mesh;
    for (int d = 1; d <= 2; ++d)
        for (int c = 0; c < 3; ++c)
        {
            // Vertex 7 starts at float 42, so its position (42, 43, 44) becomes (42.5, 44, 45.5)
            // and its normal (45, 46, 47) becomes (45.25, 46.125, 47). Vertices that no entry
            // names keep their old values.
            expected[deltas[d].index * 6 + size_t(c)] += 0.5f * deltas[d].position[c];
            expected[deltas[d].index * 6 + 3 + size_t(c)] += 0.5f * deltas[d].normal[c];
        }
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_FLOAT_EQ(expected[i], out[i]) << i;
}

TEST_F(ComputeShadersGLESTest, ABundleKernelDispatchesThroughTheRenderThread)
{
    ASSERT_NE(nullptr, m_Device);
    ComputeCompileResult compiled;
    ASSERT_TRUE(CompileComputeShaderSource("double.compute", kDoubleFile, compiled));
    GfxDeviceClient* client = CreateGfxDeviceClient(m_Device, true, GfxDeviceClient::kMainRingSize);
    ASSERT_NE(nullptr, client);
    // Set before the shader is loaded, so that its awakening goes through the client and the
    // kernel is built on the render thread.
    SetGfxDevice(client);
    LogCapture capture;
    {
        ComputeShader* shader = LoadCompiled(compiled, "Double");
        ASSERT_EQ(1, shader->GetKernelCount());
        EXPECT_EQ(1u, shader->GetVariants()[0].kernels[0].inBuffers.size()) << "reflected on the render thread";
        GfxBufferDesc desc;
        desc.size = 256 * 4;
        desc.stride = 4;
        desc.target = kGfxBufferTargetCompute;
        // The client makes buffers on the calling thread with the real device, whose buffers make
        // their GL objects at once: the context must be here for it.
        client->AcquireThreadOwnership();
        GfxBuffer* result = client->CreateBuffer(desc);
        client->ReleaseThreadOwnership();
        // Seven is odd and so never equals 2 * i. The same values fill the GPU buffer, so the test
        // fails both when the kernel did not run and when nothing was read back.
        std::vector<uint32_t> values(256, 7);
        client->SetComputeBufferData(result, values.data(), 256 * 4, 0);
        ASSERT_TRUE(
            shader->SetBufferParam(0, FastPropertyName::FromName("Result").index, result->GetComputeBufferID()));
        ASSERT_TRUE(shader->Dispatch(0, 4, 1, 1));
        client->GetComputeBufferData(result, values.data(), 256 * 4, 0);
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(2 * i, values[i]) << i;
        // The shader and the buffer must go while the client still exists. The list is cleared so
        // that TearDown does not look for the shader again.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        m_Made.clear();
        // Made by the client and not by MakeBuffer, so it is in no list and has to be deleted
        // here.
        client->DeleteBuffer(result);
    }
    EXPECT_EQ("", capture.Text());
    SetGfxDevice(nullptr);
    // The client destroys the device.
    TEVRA_DELETE(client, kMemGfxDevice);
    // Left set, the pointer would make TearDown delete the device a second time.
    m_Device = nullptr;
}
