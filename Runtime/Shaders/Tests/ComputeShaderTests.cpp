// Compute shader assets on the null device: the variant pick, kernel creation and its limits,
// values and resources set directly or filled from a sheet, validation, dispatch checks, and the
// stored form.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
typedef std::vector<uint8_t> ComputeBytes;

// Values, buffers and textures are set by property-name index, so the tests look theirs up by
// text.
int32_t CsName(const char* text)
{
    return FastPropertyName::FromName(text).index;
}

// Leaves the generated name unset, which the stored form writes out as a text of its own.
// Dimension -1 means that none is given.
ComputeShaderResource CsResource(const char* name, int bindPoint, int dimension = -1)
{
    ComputeShaderResource r;
    r.name = FastPropertyName::FromName(name);
    r.bindPoint = bindPoint;
    r.texDimension = dimension;
    return r;
}

// Type 0 is a float, 1 an int and 5 an unsigned int. One row makes a scalar or a vector, and
// arraySize 0 means not an array.
ComputeShaderParam CsParam(const char* name, int type, int offset, int rows, int columns, int arraySize = 0)
{
    ComputeShaderParam p;
    p.name = FastPropertyName::FromName(name);
    p.type = type;
    p.offset = offset;
    p.rowCount = rows;
    p.colCount = columns;
    p.arraySize = arraySize;
    return p;
}

// Runs compute shaders against a null device with compute support switched on. The fixture owns
// the shaders made through NewShader and destroys them after the test.
class ComputeShaderTest : public ShaderTestEngine
{
protected:
    void SetUp() override
    {
        ShaderTestEngine::SetUp();
        m_SavedFlags = GetGraphicsCaps().shaderCapsFlags;
        GetGraphicsCaps().shaderCapsFlags |= kShaderCapsCompute;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The shaders go first, while the device they were created on is still the current one;
        // the device is a member and outlives this loop.
        for (ComputeShader* shader : m_Shaders)
            DestroySingleObject(shader);
        SetGfxDevice(nullptr);
        GetGraphicsCaps().shaderCapsFlags = m_SavedFlags;
        ShaderTestEngine::TearDown();
    }
    // The shader is registered under an instance ID and kept in m_Shaders, so a test must not
    // destroy it itself.
    ComputeShader* NewShader(const char* name)
    {
        ComputeShader* shader = NewObjectUnregistered<ComputeShader>();
        Object::AllocateInstanceIDAndRegister(shader);
        shader->SetName(name);
        m_Shaders.push_back(shader);
        return shader;
    }
    // A null-device variant with one kernel "Main" reading "Params" (an int, an unsigned and a
    // float4), the buffer "Input" and writing "Output" and "_counterBuf".
    ComputeShader* SimpleShader()
    {
        ComputeShader* shader = NewShader("Simple");
        // The shader has no variants yet, so this appends an empty one and returns a reference to
        // it, which the lines below fill in place.
        ComputeShaderVariant& v = shader->GetVariant(kGfxRendererNull, 0);
        ComputeShaderCB cb;
        cb.name = FastPropertyName::FromName("Params");
        // The int takes bytes 0 to 3 and the unsigned 4 to 7. The float4 starts on the next
        // 16-byte row and ends at 32, with 8 to 15 unused.
        cb.byteSize = 32;
        cb.params.push_back(CsParam("_Count", 1, 0, 1, 1));
        cb.params.push_back(CsParam("_Mask", 5, 4, 1, 1));
        cb.params.push_back(CsParam("_Tint", 0, 16, 1, 4));
        v.constantBuffers.push_back(cb);
        ComputeShaderKernel k;
        k.name = FastPropertyName::FromName("Main");
        k.cbs.push_back(CsResource("Params", 0));
        k.inBuffers.push_back(CsResource("Input", 1));
        k.outBuffers.push_back(CsResource("Output", 2));
        // The "_counterBuf" ending is what exempts this resource from the check for unset
        // resources at dispatch.
        k.outBuffers.push_back(CsResource("Out_counterBuf", 3));
        k.code.push_back(1);
        v.kernels.push_back(k);
        // Builds the run-time kernels and the staging buffer from the variant, so it has to come
        // after the variant is complete.
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
        return shader;
    }
    // A null-device variant with one kernel "Main" reading the one buffer "Small" of the given size
    // and parameters, awakened as loaded.
    ComputeShader* OneBufferShader(const char* name, int byteSize, const std::vector<ComputeShaderParam>& params)
    {
        ComputeShader* shader = NewShader(name);
        ComputeShaderVariant& v = shader->GetVariant(kGfxRendererNull, 0);
        ComputeShaderCB cb;
        cb.name = FastPropertyName::FromName("Small");
        cb.byteSize = byteSize;
        for (const ComputeShaderParam& p : params)
            cb.params.push_back(p);
        v.constantBuffers.push_back(cb);
        ComputeShaderKernel k;
        k.name = FastPropertyName::FromName("Main");
        k.cbs.push_back(CsResource("Small", 0));
        k.code.push_back(1);
        v.kernels.push_back(k);
        shader->AwakeFromLoad(kAwakeFromLoadFromFile);
        return shader;
    }
    // Copies the bytes out, because the writer and its storage end with this function.
    static ComputeBytes Write(ComputeShader& shader)
    {
        BinaryWrite writer;
        shader.VirtualTransfer(writer);
        return ComputeBytes(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    // Appends the four bytes as they lie in memory, the byte order that the written form is
    // compared in.
    static void PutInt(ComputeBytes& out, int32_t value)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), p, p + 4);
    }
    // A stored string is its length, its characters and zeros up to a multiple of 4. "E" takes 4 +
    // 1 + 3 = 8 bytes. The padding counts from the start of the vector, so the stream must begin
    // there too.
    static void PutString(ComputeBytes& out, const std::string& text)
    {
        PutInt(out, int32_t(text.size()));
        out.insert(out.end(), text.begin(), text.end());
        while (out.size() % 4 != 0)
            out.push_back(0);
    }

    NullGfxDevice m_Device;
    uint32_t m_SavedFlags = 0;
    std::vector<ComputeShader*> m_Shaders;
};
} // namespace

TEST_F(ComputeShaderTest, TheVariantPickTakesTheHighestLowerLevelOnlyForTheRunningDevice)
{
    // One pick: the levels present in their stored order, the level asked for, and whether the
    // renderer is that of the running device.
    struct Case
    {
        std::vector<int> levels;
        int wanted;
        bool running;
        int picked; // -1: an empty variant of the wanted level is appended
    } const kCases[] = {
        {{2, 3}, 4, true, 3}, {{5}, 4, true, -1},    {{2, 3}, 3, true, 3},  {{2, 3}, 4, false, -1},
        {{3, 2}, 5, true, 3}, {{7, 9}, 12, true, 9}, {{4, 7}, 12, true, 7}, {{7}, 5, true, -1},
    };
    for (const Case& c : kCases)
    {
        // A new shader for each row, since a pick without a match appends a variant that would
        // stay for the next row.
        ComputeShader* shader = NewShader("Pick");
        for (int level : c.levels)
        {
            ComputeShaderVariant v;
            v.targetRenderer = kGfxRendererOpenGLES3x;
            v.targetLevel = level;
            shader->GetVariants().push_back(v);
        }
        // For the running device, levels 2 and 3 with 4 wanted give 3, in whichever order they are
        // stored; a lone 5 is too high and gives a new variant. For another device, 3 does not
        // stand in for 4, as a lower level is not accepted there.
        ComputeShaderVariant& got = shader->GetVariantFor(kGfxRendererOpenGLES3x, c.wanted, c.running);
        if (c.picked >= 0)
        {
            EXPECT_EQ(c.picked, got.targetLevel) << c.wanted;
            EXPECT_EQ(c.levels.size(), shader->GetVariants().size());
        }
        else
        {
            EXPECT_EQ(c.wanted, got.targetLevel);
            EXPECT_TRUE(got.kernels.empty());
            EXPECT_EQ(c.levels.size() + 1, shader->GetVariants().size()) << "an empty variant is appended";
        }
    }
    // Other renderers take their first variant, whatever the level.
    ComputeShader* metal = NewShader("Metal");
    // Level 0 is stored first and level 7 is asked for. An exact match exists, yet the first
    // variant is the one returned.
    for (int level : {0, 7})
    {
        ComputeShaderVariant v;
        v.targetRenderer = kGfxRendererMetal;
        v.targetLevel = level;
        metal->GetVariants().push_back(v);
    }
    EXPECT_EQ(0, metal->GetVariant(kGfxRendererMetal, 7).targetLevel);
}

TEST_F(ComputeShaderTest, KernelLimitsCutTheExcessWithTheirMessage)
{
    ComputeShader* shader = NewShader("Wide");
    ComputeShaderVariant& v = shader->GetVariant(kGfxRendererNull, 0);
    ComputeShaderKernel k;
    k.name = FastPropertyName::FromName("Many");
    // A kernel names its constant buffers and the variant holds their contents, so each of the 20
    // is added to both lists under the same name.
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = "Buffer" + std::to_string(i);
        ComputeShaderCB cb;
        cb.name = FastPropertyName::FromName(name.c_str());
        cb.byteSize = 16;
        v.constantBuffers.push_back(cb);
        k.cbs.push_back(CsResource(name.c_str(), i));
    }
    // One output more than the 8 that a kernel may have.
    for (int i = 0; i < 9; ++i)
        k.outBuffers.push_back(CsResource(("Out" + std::to_string(i)).c_str(), i));
    k.code.push_back(1);
    v.kernels.push_back(k);
    LogCapture capture;
    shader->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_TRUE(capture.Contains("There are more constant buffers (20) than the maximum supported (16) in "
                                 "ComputeShader 'Wide' kernel 'Many'."))
        << capture.Text();
    EXPECT_TRUE(capture.Contains("There are more uavs (9) than the maximum supported (8) in ComputeShader 'Wide' "
                                 "kernel 'Many'."));
    const ComputeKernelRuntime* rt = shader->GetKernelRuntime(0);
    ASSERT_NE(nullptr, rt);
    // Buffer i was given bind point i, so the values 0 to 15 show that the cut keeps the front of
    // the list in order. The four buffers after them are dropped, and the kernel is still created.
    for (int b = 0; b < 16; ++b)
        EXPECT_EQ(b, rt->cbBindPoints[b]) << "the first 16 buffers are bound";
    EXPECT_EQ(8, rt->uavCount);
}

TEST_F(ComputeShaderTest, DispatchRefusesBadGroupsKernelsAndNames)
{
    ComputeShader* shader = SimpleShader();
    const int32_t input = CsName("Input"), output = CsName("Output");
    // Both resources are set beforehand, so that the refusals below come from the group counts and
    // not from something unset.
    ASSERT_TRUE(shader->SetBufferParam(0, input, 7));
    ASSERT_TRUE(shader->SetBufferParam(0, output, 8));
    // Zero and negative counts share a message. 65536 is one above the limit, and the last row
    // breaks the limit in z, which shows that x is not the one axis checked.
    struct Case
    {
        int x, y, z;
        const char* message;
    } const kCases[] = {
        {0, 1, 1, "Thread group size must be above zero"},
        {1, -2, 1, "Thread group size must be above zero"},
        {65536, 1, 1,
         "Thread group count is above the maximum allowed limit. Maximum allowed thread group count is "
         "65535."},
        {1, 1, 70000, "Maximum allowed thread group count is 65535."},
    };
    for (const Case& c : kCases)
    {
        LogCapture capture;
        EXPECT_FALSE(shader->Dispatch(0, c.x, c.y, c.z));
        EXPECT_TRUE(capture.Contains(c.message)) << capture.Text();
    }
    // A refused dispatch stops before the device. The limit itself, 65535, is then let through,
    // and the count goes to 1.
    EXPECT_EQ(0u, m_Device.CountCalls("DispatchComputeProgram"));
    EXPECT_TRUE(shader->Dispatch(0, 65535, 1, 1));
    EXPECT_EQ(1u, m_Device.CountCalls("DispatchComputeProgram"));

    LogCapture capture;
    EXPECT_EQ(-1, shader->FindKernel("Missing"));
    EXPECT_TRUE(capture.Contains("Kernel 'Missing' not found"));
    EXPECT_EQ(0, shader->FindKernel("Main"));
    // The shader has one kernel, so index 0 is the sole valid one. The setters check the index in
    // the same way as Dispatch.
    EXPECT_FALSE(shader->SetBufferParam(3, input, 7));
    EXPECT_TRUE(capture.Contains("Kernel index (3) out of range"));
    EXPECT_FALSE(shader->Dispatch(-1, 1, 1, 1));
    EXPECT_TRUE(capture.Contains("Kernel index (-1) out of range"));
}

TEST_F(ComputeShaderTest, UnsetResourcesBlockTheDispatchExceptCounterBuffers)
{
    ComputeShader* shader = SimpleShader();
    LogCapture capture;
    // A single dispatch reports both missing resources; the check does not stop at the first one.
    EXPECT_FALSE(shader->Dispatch(0, 1, 1, 1));
    EXPECT_TRUE(capture.Contains("Compute shader (Simple): Property (Input) at kernel index (0) is not set"));
    EXPECT_TRUE(capture.Contains("Compute shader (Simple): Property (Output) at kernel index (0) is not set"));
    EXPECT_FALSE(capture.Contains("_counterBuf")) << "an unbound counter buffer does not block";
    // A second capture starts empty, so it shows what the repeated dispatch logs by itself. The
    // dispatch is still refused, but silently.
    LogCapture again;
    EXPECT_FALSE(shader->Dispatch(0, 1, 1, 1));
    EXPECT_FALSE(again.Contains("is not set")) << "each message once";

    // A sheet supplies the buffers; the names stay unset for the next sheet.
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetComputeBuffer(CsName("Input"), 11, 0);
    sheet.SetComputeBuffer(CsName("Output"), 12, 0);
    // Values from a sheet serve one dispatch. The handles 11 and 12 land in the run-time kernel,
    // while the names keep their unset mark so that another sheet can replace them.
    EXPECT_TRUE(shader->Dispatch(0, 1, 1, 1, &sheet));
    EXPECT_TRUE(shader->IsResourceUnset(0, CsName("Input")));
    // Input is the kernel's first read buffer and Output its first written one, so both are
    // element 0 of their own array.
    EXPECT_EQ(11u, shader->GetKernelRuntime(0)->bufferHandles[0]);
    EXPECT_EQ(12u, shader->GetKernelRuntime(0)->uavBufferHandles[0]);
}

TEST_F(ComputeShaderTest, SheetValuesConvertToIntegersAndNeverReplaceDirectValues)
{
    ComputeShader* shader = SimpleShader();
    // The buffers are set directly, because the sheet below carries values alone and an unset
    // buffer would block the dispatch.
    shader->SetBufferParam(0, CsName("Input"), 1);
    shader->SetBufferParam(0, CsName("Output"), 2);
    ShaderPropertySheet sheet(kMemShader);
    // Sheets hold floats, but _Count is an int and _Mask an unsigned. 2.7 becomes 2 and -1.5
    // becomes 0, instead of wrapping to a huge unsigned number.
    sheet.SetFloat(CsName("_Count"), 0, 2.7f);
    sheet.SetFloat(CsName("_Mask"), 0, -1.5f);
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    sheet.SetVector(CsName("_Tint"), tint, 0);
    ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1, &sheet));
    // The staging buffer has the layout given in SimpleShader: _Count at 0, _Mask at 4 and _Tint
    // at 16.
    const uint8_t* staging = shader->GetStagingBuffer().data();
    int32_t count;
    uint32_t mask;
    std::memcpy(&count, staging, 4);
    std::memcpy(&mask, staging + 4, 4);
    EXPECT_EQ(2, count) << "toward zero";
    EXPECT_EQ(0u, mask) << "a negative value gives an unsigned 0";
    EXPECT_EQ(0, std::memcmp(staging + 16, tint, 16));

    // Set directly: kept over the sheet at every later dispatch.
    const int32_t direct = 9;
    // A direct set clears the unset mark, and the sheet fills marked names only. The sheet still
    // holds 2.7 for _Count, which must no longer arrive.
    shader->SetValueParam(CsName("_Count"), 4, &direct);
    EXPECT_FALSE(shader->IsValueUnset(CsName("_Count")));
    // The second round shows that uploading the value does not hand the name back to the sheet.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1, &sheet));
        std::memcpy(&count, shader->GetStagingBuffer().data(), 4);
        EXPECT_EQ(9, count) << "dispatch " << i;
    }
}

TEST_F(ComputeShaderTest, EqualBytesDoNotMarkTheBufferDirtyAgain)
{
    ComputeShader* shader = SimpleShader();
    shader->SetBufferParam(0, CsName("Input"), 1);
    shader->SetBufferParam(0, CsName("Output"), 2);
    // Bit 0 stands for the shader's one constant buffer. It starts set so that the first dispatch
    // uploads the buffer even if no value was given.
    EXPECT_EQ(1u, shader->GetDirtyMask()) << "every buffer starts dirty";
    const float tint[4] = {1, 2, 3, 4};
    shader->SetValueParam(CsName("_Tint"), 16, tint);
    ASSERT_TRUE(shader->Dispatch(0, 1, 1, 1));
    EXPECT_EQ(0u, shader->GetDirtyMask()) << "the dispatch uploaded it";
    // The new bytes are compared with the staging bytes before the bit is set, so equal values
    // cost no further upload.
    shader->SetValueParam(CsName("_Tint"), 16, tint);
    EXPECT_EQ(0u, shader->GetDirtyMask()) << "the same bytes";
    // One differing component out of four is enough to mark the buffer.
    const float other[4] = {1, 2, 3, 5};
    shader->SetValueParam(CsName("_Tint"), 16, other);
    EXPECT_EQ(1u, shader->GetDirtyMask());
    // More bytes than the parameter holds are cut to its size.
    const float five[5] = {9, 9, 9, 9, 9};
    // _Tint holds 16 bytes and ends at 32, the end of the buffer. Without the cut, the last 4 of
    // these 20 bytes would be written past it.
    shader->SetValueParam(CsName("_Tint"), 20, five);
    EXPECT_EQ(32u, shader->GetStagingBuffer().size());
}

TEST_F(ComputeShaderTest, AParameterOutsideItsBufferIsRefusedAtCreation)
{
    // Started before the shader is made, since the messages come at creation.
    LogCapture capture;
    // The buffer has 16 bytes. _Inside ends at 12 + 4 = 16 and just fits; _Past would end at 8 +
    // 16 = 24. _Far begins far beyond the buffer and _Negative before it.
    ComputeShader* shader = OneBufferShader("Broken", 16,
                                            {CsParam("_Inside", 0, 12, 1, 1), CsParam("_Past", 0, 8, 1, 4),
                                             CsParam("_Far", 0, 1 << 30, 4, 4, 4), CsParam("_Negative", 0, -4, 1, 1)});
    for (const char* name : {"_Past", "_Far", "_Negative"})
        EXPECT_TRUE(capture.Contains((std::string("ComputeShader 'Broken': parameter '") + name).c_str())) << name;
    EXPECT_FALSE(capture.Contains("_Inside"));
    // A refused parameter is not listed as unset, so neither a sheet nor a later check looks for
    // it.
    EXPECT_FALSE(shader->IsValueUnset(CsName("_Past")));
    EXPECT_TRUE(shader->IsValueUnset(CsName("_Inside")));
    // 64 bytes, more than any of these parameters can take. The set reports success for refused
    // names too, and the staging buffer keeps its 16 bytes.
    const float big[16] = {};
    for (const char* name : {"_Past", "_Far", "_Negative", "_Inside"})
        EXPECT_TRUE(shader->SetValueParam(CsName(name), sizeof(big), big));
    EXPECT_EQ(16u, shader->GetStagingBuffer().size());
}

// Stored counts whose product would not fit even in 64 bits: the parameter is refused as lying
// outside its buffer, without the size wrapping around to a small or negative one.
TEST_F(ComputeShaderTest, ParameterCountsWhoseSizeOverflowsAreRefusedAtCreation)
{
    struct Case
    {
        const char* name;
        int rows, columns, arraySize;
    };
    // All start at offset 0, so their size is the reason for refusal. INT32_MAX columns times
    // INT32_MAX elements, with 4 rows of 4 bytes, come near 2 to the power 66. _WideMatrix makes
    // 34359738352 bytes, which fits in 64 bits but would be -16 in 32. The rows with INT32_MIN
    // give negative counts.
    const Case cases[] = {
        {"_HugeMatrixArray", 4, INT32_MAX, INT32_MAX},
        {"_NegativeColumns", 4, INT32_MIN, INT32_MAX},
        {"_NegativeVector", 1, INT32_MIN, 0},
        {"_WideMatrix", 4, INT32_MAX, 1},
    };
    // A 4 by 4 float matrix takes the 64 bytes of the buffer whole, so it is the largest parameter
    // that fits.
    std::vector<ComputeShaderParam> params = {CsParam("_Inside", 0, 0, 4, 4)};
    for (const Case& c : cases)
        params.push_back(CsParam(c.name, 0, 0, c.rows, c.columns, c.arraySize));
    LogCapture capture;
    ComputeShader* shader = OneBufferShader("Overflow", 64, params);
    // No value here is zero, so a write from a refused parameter would show up in the zeroed
    // staging buffer.
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(capture.Contains((std::string("ComputeShader 'Overflow': parameter '") + c.name).c_str()));
        EXPECT_FALSE(shader->IsValueUnset(CsName(c.name)));
        EXPECT_TRUE(shader->SetValueParam(CsName(c.name), sizeof(values), values));
    }
    EXPECT_FALSE(capture.Contains("_Inside"));
    EXPECT_TRUE(shader->IsValueUnset(CsName("_Inside")));
    ASSERT_EQ(64u, shader->GetStagingBuffer().size());
    // The refused parameters wrote nothing; the one inside takes its 64 bytes.
    for (uint8_t byte : shader->GetStagingBuffer())
        EXPECT_EQ(0, byte);
    EXPECT_TRUE(shader->SetValueParam(CsName("_Inside"), sizeof(values), values));
    EXPECT_EQ(0, memcmp(values, shader->GetStagingBuffer().data(), sizeof(values)));
}

TEST_F(ComputeShaderTest, TheStoredFormMatchesItsLayout)
{
    ComputeShader* empty = NewShader("E");
    // The expected bytes are put together by hand and not by the writer, so a change of the stored
    // layout fails here even if reading and writing still agree.
    ComputeBytes expected;
    PutString(expected, "E");
    PutInt(expected, 0);
    EXPECT_EQ(expected, Write(*empty)) << "the name, then no variants";

    ComputeShader* shader = NewShader("K");
    ComputeShaderVariant v;
    v.targetRenderer = kGfxRendererOpenGLES3x;
    v.targetLevel = 3;
    ComputeShaderKernel k;
    k.name = FastPropertyName::FromName("CSMain");
    k.threadGroupSize[0] = 64;
    k.threadGroupSize[1] = 2;
    k.threadGroupSize[2] = 1;
    v.kernels.push_back(k);
    shader->GetVariants().push_back(v);
    expected.clear();
    PutString(expected, "K");
    PutInt(expected, 1);
    PutInt(expected, kGfxRendererOpenGLES3x);
    PutInt(expected, 3);
    PutInt(expected, 1);
    PutString(expected, "CSMain");
    for (int i = 0; i < 6; ++i)
        PutInt(expected, 0); // five resource lists and the code
    // The thread-group sizes are stored as a counted list: the count 3, then the three values.
    for (int value : {3, 64, 2, 1})
        PutInt(expected, value);
    PutInt(expected, 0);   // constant buffers
    // The flag is one byte, and three zeros bring the stream back to a multiple of 4.
    expected.push_back(0); // resourcesResolved
    expected.resize(expected.size() + 3, 0);
    EXPECT_EQ(expected, Write(*shader));

    // A resource's run-time words are neither written nor read.
    shader->GetVariants()[0].kernels[0].inBuffers.push_back(CsResource("In", 4));
    // 77 differs from the default of -1, so it would be noticed in the bytes or after reading.
    shader->GetVariants()[0].kernels[0].inBuffers[0].runtimeWords[0] = 77;
    // The list's count was already stored as 0, so one resource adds just its own 36 bytes: 8 for
    // "In", 16 for the nine characters of "<noninit>" with length and padding, and 12 for the
    // ints.
    const ComputeBytes withResource = Write(*shader);
    // "In", the unset generated name as "<noninit>", and three ints: no run-time words.
    EXPECT_EQ(expected.size() + 8 + 16 + 12, withResource.size());
    ComputeShader* back = NewShader("");
    BinaryRead reader(withResource.data(), withResource.size());
    back->VirtualTransfer(reader);
    ASSERT_FALSE(reader.HasError());
    ASSERT_EQ(1u, back->GetVariants().size());
    const ComputeShaderKernel& read = back->GetVariants()[0].kernels[0];
    EXPECT_EQ(CsName("CSMain"), read.name.index);
    ASSERT_EQ(1u, read.inBuffers.size());
    EXPECT_EQ(4, read.inBuffers[0].bindPoint);
    // Still the default: the 77 of the written shader did not travel.
    EXPECT_EQ(-1, read.inBuffers[0].runtimeWords[0]);
    EXPECT_EQ(-1, read.inBuffers[0].texDimension);
    EXPECT_EQ(64u, read.threadGroupSize[0]);
    // The name is part of the bytes, so this also shows that reading replaced the empty name with
    // "K".
    EXPECT_EQ(Write(*shader), Write(*back)) << "written again, the same bytes";
}

TEST_F(ComputeShaderTest, AThreadGroupCountOtherThanThreeCannotShiftTheRest)
{
    // Stored counts 1 and 5 around a kernel, with a constant buffer after it: every value is
    // read, the first three kept, and the buffer still comes out right.
    for (int count : {1, 5})
    {
        // Built by hand, since the writer stores three sizes and could not produce these counts.
        // The order is that of the stored-form test above.
        ComputeBytes bytes;
        PutString(bytes, "T");
        PutInt(bytes, 1);
        PutInt(bytes, kGfxRendererMetal);
        PutInt(bytes, 0);
        PutInt(bytes, 1);
        PutString(bytes, "Main");
        for (int i = 0; i < 6; ++i)
            PutInt(bytes, 0);
        // With 5, the values are 10 to 14. A reader that stopped after three would take 13 for the
        // number of constant buffers. With 1, a reader that insisted on three would swallow that
        // number and the length of "Globals".
        PutInt(bytes, count);
        for (int i = 0; i < count; ++i)
            PutInt(bytes, 10 + i);
        // One constant buffer: its name, its size of 48 bytes and an empty parameter list. The
        // resolved flag and its padding end the variant.
        PutInt(bytes, 1);
        PutString(bytes, "Globals");
        PutInt(bytes, 48);
        PutInt(bytes, 0);
        bytes.push_back(1);
        bytes.resize(bytes.size() + 3, 0);
        ComputeShader* shader = NewShader("");
        BinaryRead reader(bytes.data(), bytes.size());
        shader->VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError()) << count;
        const ComputeShaderVariant& v = shader->GetVariants()[0];
        EXPECT_EQ(10u, v.kernels[0].threadGroupSize[0]);
        // A count of 1 leaves the second size at 0; a count of 5 gives 11.
        EXPECT_EQ(count > 1 ? 11u : 0u, v.kernels[0].threadGroupSize[1]);
        ASSERT_EQ(1u, v.constantBuffers.size()) << count;
        EXPECT_EQ(48, v.constantBuffers[0].byteSize);
        EXPECT_TRUE(v.resourcesResolved);
    }
}

TEST_F(ComputeShaderTest, CorruptedStoredFormsAreRefusedWithoutReachingPastTheBytes)
{
    // A well-formed asset: one variant, one kernel with a resource and code, one buffer with a
    // parameter. Offsets below are those of this layout.
    ComputeShader* shader = NewShader("C");
    ComputeShaderVariant v;
    v.targetRenderer = kGfxRendererNull;
    ComputeShaderKernel k;
    k.name = FastPropertyName::FromName("Main");
    k.inBuffers.push_back(CsResource("In", 1));
    // Five bytes, not a multiple of 4, so that the padding after the code is part of the layout:
    // 92 + 5 = 97, padded to 100.
    k.code.resize_initialized(5, uint8_t(7));
    k.threadGroupSize[0] = 8;
    v.kernels.push_back(k);
    ComputeShaderCB cb;
    cb.name = FastPropertyName::FromName("G");
    cb.byteSize = 16;
    cb.params.push_back(CsParam("_V", 0, 0, 1, 4));
    v.constantBuffers.push_back(cb);
    shader->GetVariants().push_back(v);
    // Read back once unchanged before the damage, so that an error in the table below is due to
    // its row.
    const ComputeBytes good = Write(*shader);
    {
        ComputeShader* back = NewShader("");
        BinaryRead reader(good.data(), good.size());
        back->VirtualTransfer(reader);
        ASSERT_FALSE(reader.HasError());
    }
    // name "C" (8), variant count (4), renderer, level, kernel count (12), kernel name (8),
    // cbs, textures, samplers counts (12), inBuffers count at 44, the resource (36), outBuffers
    // count at 84, code count at 88, five code bytes padded to 100, the thread-group count at 100.
    struct Corruption
    {
        // One kind of damage to the good bytes: either a 32-bit value written over a count or
        // length, or a cut. A cut at 60 ends inside the resource, one at 104 right after the
        // thread-group count, and one 4 bytes before the end takes off the flag and its padding.
        const char* what;
        size_t offset; // where a 32-bit value is written; SIZE_MAX: truncate to `value` bytes
        int32_t value;
    } const kCases[] = {
        {"variant count past the bytes", 8, 1000000},
        {"negative variant count", 8, -1},
        {"kernel count past the bytes", 20, 0x7FFFFFFF},
        {"kernel name longer than the stream", 24, 0x10000000},
        {"resource count past the bytes", 44, 50000},
        {"code length past the bytes", 88, 0x7FFFFFF0},
        {"negative code length", 88, -5},
        {"thread-group count past the bytes", 100, 1 << 28},
        {"cut inside the first kernel", SIZE_MAX, 60},
        {"cut inside the thread-group values", SIZE_MAX, 104},
        {"cut before the resolved flag", SIZE_MAX, int32_t(good.size() - 4)},
    };
    for (const Corruption& c : kCases)
    {
        // Each row damages a fresh copy, so the damage does not add up.
        ComputeBytes bytes = good;
        if (c.offset == SIZE_MAX)
            bytes.resize(size_t(c.value));
        else
            std::memcpy(bytes.data() + c.offset, &c.value, 4);
        ComputeShader* back = NewShader("");
        LogCapture capture;
        BinaryRead reader(bytes.data(), bytes.size());
        back->VirtualTransfer(reader);
        // The reader has to notice a count that the remaining bytes cannot hold, instead of
        // allocating for it or reading on.
        EXPECT_TRUE(reader.HasError()) << c.what;
        // Whatever was read is safe to awaken, use and write.
        back->AwakeFromLoad(kAwakeFromLoadFromFile);
        const float values[64] = {};
        // 256 bytes are offered to a parameter of 16 that may or may not have been read. The
        // results of this and the dispatch are not checked, because they depend on how far the
        // read got.
        back->SetValueParam(CsName("_V"), sizeof(values), values);
        back->Dispatch(0, 1, 1, 1);
        Write(*back);
    }
}

TEST_F(ComputeShaderTest, AMemorylessRenderTextureIsAcceptedWithoutBinding)
{
    ComputeShader* shader = NewShader("Images");
    ComputeShaderVariant& v = shader->GetVariant(kGfxRendererNull, 0);
    ComputeShaderKernel k;
    k.name = FastPropertyName::FromName("Main");
    // The texture is set on an output of the kernel, so its ID would appear in uavTextureIDs.
    k.outBuffers.push_back(CsResource("_Target", 0));
    k.code.push_back(1);
    v.kernels.push_back(k);
    shader->AwakeFromLoad(kAwakeFromLoadFromFile);

    std::vector<RenderTexture*> textures;
    // The first texture has ordinary colour storage and the second a memoryless one; they differ
    // in nothing else that is set here.
    for (uint32_t memoryless : {0u, uint32_t(kMemorylessColor)})
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        RenderTextureDesc desc = texture->GetRenderTextureDesc();
        desc.memoryless = memoryless;
        texture->SetRenderTextureDesc(desc);
        // No surfaces are made here, so the texture is registered by hand to be found by its ID.
        texture->RegisterTextureID(); // as its surfaces' creation does
        textures.push_back(texture);
    }
    // If the lookup failed, the zero ID checked below would prove nothing about memoryless
    // textures.
    ASSERT_EQ(textures[1], Texture::FindTextureByID(textures[1]->GetTextureID()));
    // The call succeeds and clears the unset mark, so this output does not block a dispatch,
    // though the slot keeps ID 0.
    EXPECT_TRUE(shader->SetTextureParam(0, CsName("_Target"), textures[1]->GetTextureID(), 2, 0));
    EXPECT_EQ(0u, shader->GetKernelRuntime(0)->uavTextureIDs[0]) << "nothing bound";
    EXPECT_FALSE(shader->IsResourceUnset(0, CsName("_Target")));
    EXPECT_TRUE(shader->SetTextureParam(0, CsName("_Target"), textures[0]->GetTextureID(), 2, 0));
    EXPECT_EQ(textures[0]->GetTextureID(), shader->GetKernelRuntime(0)->uavTextureIDs[0]);
    LogCapture capture;
    // The same texture was accepted a moment ago. With the last argument true, it is refused for
    // lacking the UAV flag.
    EXPECT_FALSE(shader->SetTextureParam(0, CsName("_Target"), textures[0]->GetTextureID(), 2, 0, 0, true));
    EXPECT_TRUE(capture.Contains("the texture wasn't created with the UAV usage flag set!"));
    // The fixture destroys just the shaders, so the textures made here are destroyed by the test.
    for (RenderTexture* texture : textures)
        DestroySingleObject(texture);
}
