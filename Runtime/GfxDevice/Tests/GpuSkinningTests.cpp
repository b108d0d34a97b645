// GPU skinning and blend shapes: kernel and thread-group choice, the bone pose upload and its
// reference, and the dispatch through the built-in compute shaders.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

// A skinning kernel is a base for the bone count plus an offset for the channels. The bases are 4,
// 8 and 12 for one, two and four bones and 0 for 255; normals add 1 and tangents add 2. Four bones
// with mask 7 give 12 + 3 = 15.
TEST(GpuSkinningKernels, KernelsFollowBonesAndChannels)
{
    struct Case
    {
        int bones;
        uint32_t channels;
        int kernel;
    };
    const Case kCases[] = {
        {1, 1, 4}, {1, 3, 5},  {1, 5, 6},  {1, 7, 7},   {2, 3, 9},
        {2, 1, 8}, {4, 7, 15}, {4, 5, 14}, {255, 1, 0}, {255, 7, 3},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.kernel, GetSkinningKernelIndex(c.bones, c.channels)) << c.bones << " bones, " << c.channels;

    // Indexed by the channel mask. Normals select kernel 1 and normals with tangents kernel 2;
    // without normals the tangent bit changes nothing, so mask 5 gives 0.
    const int kBlend[8] = {0, 0, 1, 1, 0, 0, 2, 2};
    for (uint32_t channels = 0; channels < 8; ++channels)
        EXPECT_EQ(kBlend[channels], GetBlendShapeKernelIndex(channels)) << "tangents alone count as positions only";

    // Going up to 15 brings in bit 3. A mask is accepted when bit 0 is set and bit 3 is clear.
    for (uint32_t channels = 0; channels < 16; ++channels)
        EXPECT_EQ(channels == 1 || channels == 3 || channels == 5 || channels == 7,
                  IsDispatchableSkinChannelMask(channels))
            << channels;
    EXPECT_EQ(0u, GetSkinningThreadGroups(0));
    EXPECT_EQ(1u, GetSkinningThreadGroups(64));
    // A group covers 64 vertices and the division rounds up, so the 65th vertex needs a second
    // group.
    EXPECT_EQ(2u, GetSkinningThreadGroups(65));
    EXPECT_EQ(2u, GetSkinningThreadGroups(100));
}

namespace
{
// Runs as a job and gives each float its own running number, so the last float of three matrices
// is 2 * 16 + 15 = 47.
void FillPose(void* data)
{
    SkinPoseData* pose = static_cast<SkinPoseData*>(data);
    for (int b = 0; b < pose->boneCount; ++b)
        for (int i = 0; i < 16; ++i)
            pose->matrices[b].GetPtr()[i] = static_cast<float>(b * 16 + i);
}
} // namespace

TEST(GpuSkinningPoses, TheUploadWaitsForThePoseJobAndDropsOneReference)
{
    MinimalGfxDevice device;
    GfxBuffer bones(31, 3 * 64);
    SkinPoseData* pose = CreateSkinPoseData(kMemGfxDevice, 3);
    // Zeros make a missed wait visible: an upload that ran before the job would end in 0 and not
    // in 47.
    std::memset(pose->matrices, 0, 3 * sizeof(Matrix4x4f));
    ScheduleJob(pose->fence, FillPose, pose);
    // Creation gives one reference and this adds a second. The upload gives one back, so the
    // record can still be read afterwards; without this line the checks on the pose would touch
    // freed memory.
    RetainSkinPoseData(pose);

    device.UpdateSkinBonePoses(&bones, pose);
    ASSERT_EQ(3u * 64, device.uploaded.size());
    EXPECT_EQ(0u, device.uploadOffset);
    float last;
    std::memcpy(&last, device.uploaded.data() + device.uploaded.size() - 4, 4);
    EXPECT_EQ(47.0f, last) << "the job's matrices, not what was there before";
    EXPECT_EQ(nullptr, pose->fence.group) << "the fence is cleared";
    EXPECT_EQ(1, pose->refCount.load()) << "the second reference keeps the record";
    ReleaseSkinPoseData(pose); // the last reference frees it (the sanitizer sees a leak otherwise)

    // No reference is added here, so the upload drops the last one and the pointer must not be
    // used after the call.
    SkinPoseData* single = CreateSkinPoseData(kMemGfxDevice, 0);
    device.UpdateSkinBonePoses(&bones, single); // uploads nothing and frees the record
    EXPECT_TRUE(device.uploaded.empty());
}

namespace
{
// The two built-in compute shaders, made in memory under their built-in resource instance IDs.
class GpuSkinningDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // The instance IDs come from this table, so it has to be ready before the loop asks for
        // them.
        BuiltinResourceTable& table = GetBuiltinResources();
        if (!table.IsReady())
            table.Initialize();
        // The shaders dispatch on the main device, which reports compute.
        SetGfxDevice(&m_Device);
        GetGraphicsCaps().shaderCapsFlags |= kShaderCapsCompute;
        for (const char* name : {"Internal-Skinning.compute", "Internal-BlendShape.compute"})
        {
            const int32_t id = table.GetResourceInstanceID(TypeOf<ComputeShader>(), name);
            ASSERT_NE(0, id) << name;
            // Each shader is created under the very ID that the table gives for its name, which is
            // how the device's lookup finds it without loading a resource file.
            Object* shader = Object::CreateByType(TypeOf<ComputeShader>(), TypeOf<ComputeShader>(), id, kMemBaseObject,
                                                  kCreateObjectDefault);
            ASSERT_NE(nullptr, shader);
            m_Made.push_back(id);
        }
    }
    void TearDown() override
    {
        // The shaders go while the device they were created on is still the main one; only then is
        // it taken away.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        SetGfxDevice(nullptr);
        GetGraphicsCaps().shaderCapsFlags = m_SavedCapsFlags;
    }
    ComputeShader* Shader(int index) const { return static_cast<ComputeShader*>(Object::IDToPointer(m_Made[index])); }
    // Gives the shader kernelCount kernels for the null device, created on it as a load would.
    void GiveKernels(int index, int kernelCount)
    {
        ComputeShaderVariant& variant = Shader(index)->GetVariant(kGfxRendererNull, 0);
        variant.kernels.resize_initialized(size_t(kernelCount));
        for (int k = 0; k < kernelCount; ++k)
        {
            variant.kernels[size_t(k)].name = FastPropertyName::FromName(("Kernel" + std::to_string(k)).c_str());
            // One byte of code makes each kernel non-empty.
            variant.kernels[size_t(k)].code.push_back(uint8_t(k));
        }
        // Has to come after the variant is filled, since this is the step that creates the kernels
        // on the device.
        Shader(index)->AwakeFromLoad(kAwakeFromLoadFromFile);
    }

    std::vector<int32_t> m_Made;
    NullGfxDevice m_Device;
    // Initialised when the fixture is constructed, which is before SetUp adds the compute bit, so
    // TearDown restores the flags as they were.
    uint32_t m_SavedCapsFlags = GetGraphicsCaps().shaderCapsFlags;
    GfxBuffer m_Vertices{1, 4096};
    GfxBuffer m_Skin{2, 4096};
    GfxBuffer m_Bones{3, 4096};
    GfxBuffer m_Destination{4, 4096};
};
} // namespace

TEST_F(GpuSkinningDispatchTest, SkinningDispatchesTheChosenKernelOverAllVertices)
{
    const GpuSkinningSources sources = {&m_Vertices, &m_Skin};
    LogCapture capture;
    // Without compiled kernels every kernel index is out of range: the report names the one used.
    m_Device.SkinOnGPU(sources, nullptr, &m_Bones, &m_Destination, 100, 2, kSkinPositions | kSkinNormals);
    EXPECT_TRUE(capture.Contains("Kernel index (9) out of range")) << capture.Text();
    EXPECT_EQ(1u, m_Device.CountCalls("SkinOnGPU"));
    EXPECT_EQ(1u, m_Device.CountCalls("BeginProfileEvent"));
    EXPECT_EQ(1u, m_Device.CountCalls("EndProfileEvent"));

    // Sixteen kernels cover the whole range from 0 to 15 that the choice can give.
    GiveKernels(0, 16);
    LogCapture clean;
    m_Device.SkinOnGPU(sources, nullptr, &m_Bones, &m_Destination, 100, 2, kSkinPositions | kSkinNormals);
    EXPECT_EQ("", clean.Text());
    // 64 * 65536 vertices make 65536 groups, one above the limit.
    m_Device.SkinOnGPU(sources, nullptr, &m_Bones, &m_Destination, 64 * 65536, 4, kSkinPositions);
    EXPECT_TRUE(clean.Contains("Maximum allowed thread group count is 65535.")) << "65536 groups of 64 vertices";

    LogCapture none;
    // Mask 8 has bit 3 set and no positions, and the next call has normals without positions. Both
    // are turned away before the profile event begins, so the count stays at the three earlier
    // calls.
    m_Device.SkinOnGPU(sources, nullptr, &m_Bones, &m_Destination, 100, 2, 8);
    m_Device.SkinOnGPU(sources, nullptr, &m_Bones, &m_Destination, 100, 2, kSkinNormals);
    EXPECT_EQ("", none.Text());
    EXPECT_EQ(3u, m_Device.CountCalls("BeginProfileEvent")) << "masks without positions or with bit 3 do nothing";
}

TEST_F(GpuSkinningDispatchTest, BlendShapesNeedVerticesAndPickTheirKernel)
{
    LogCapture capture;
    // The fourth argument is the vertex count; at 0 the call ends before any event or kernel
    // lookup.
    m_Device.ApplyBlendShape(&m_Vertices, &m_Skin, 10, 0, kSkinPositions, 0.5f);
    EXPECT_EQ(0u, m_Device.CountCalls("BeginProfileEvent")) << "no vertices, no dispatch";
    m_Device.ApplyBlendShape(&m_Vertices, &m_Skin, 10, 20, kSkinPositions | kSkinNormals | kSkinTangents, 0.5f);
    EXPECT_TRUE(capture.Contains("Kernel index (2) out of range")) << capture.Text();
    // Three kernels make index 2 valid. The next call, with positions and tangents but no normals,
    // uses kernel 0.
    GiveKernels(1, 3);
    LogCapture clean;
    m_Device.ApplyBlendShape(&m_Vertices, &m_Skin, 10, 20, kSkinPositions | kSkinTangents, 0.5f);
    EXPECT_EQ("", clean.Text());
    EXPECT_EQ(2u, m_Device.CountCalls("EndProfileEvent"));
}

// Does without the fixture, so no shader exists under the built-in IDs. Both operations report the
// missing resource and stop before the profile event, unlike a kernel index out of range, which is
// reported inside one.
TEST(GpuSkinningShaders, AMissingBuiltinShaderEndsTheOperationAfterItsReport)
{
    NullGfxDevice device;
    GfxBuffer buffer(1, 64);
    const GpuSkinningSources sources = {&buffer, &buffer};
    StartObjectModelForTests();
    BuiltinResourceTable& table = GetBuiltinResources();
    if (!table.IsReady())
        table.Initialize();
    LogCapture capture;
    device.SkinOnGPU(sources, nullptr, &buffer, &buffer, 100, 2, kSkinPositions);
    device.ApplyBlendShape(&buffer, &buffer, 0, 100, kSkinPositions, 1.0f);
    EXPECT_TRUE(capture.Contains("The resource Internal-Skinning.compute could not be loaded")) << capture.Text();
    EXPECT_TRUE(capture.Contains("The resource Internal-BlendShape.compute could not be loaded")) << capture.Text();
    EXPECT_EQ(0u, device.CountCalls("BeginProfileEvent"));
}
