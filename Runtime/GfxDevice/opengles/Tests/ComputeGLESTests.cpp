// Compute programs, compute buffers and random-write targets on Mesa's driver at OpenGL ES 3.2:
// uniform sizes, storage-buffer writes read back, counters sharing the one counter buffer, and
// the barriers reads of program-written resources cost.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ComputeProgramGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/RandomWriteTargetsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Copies the uniform straight into the storage buffer, which lets a test see from the CPU what
// value the program holds. The buffer bound at 0 needs at least 16 bytes, one vec4.
const char* const kUniformKernel =
    "#version 310 es\nlayout(local_size_x = 1) in;\nuniform vec4 _Value;\n"
    "layout(std430, binding = 0) buffer Out { vec4 o[]; };\nvoid main(){ o[0] = _Value; }\n";

// Each invocation writes its index times 3 plus 7 into its own element.
const char* const kWriteKernel =
    "#version 310 es\nlayout(local_size_x = 16) in;\n"
    "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
    "void main(){ uint i = gl_GlobalInvocationID.x; values[i] = i * 3u + 7u; }\n";

// Each invocation bumps the counter of the buffer bound at counter binding 0.
const char* const kCountKernel =
    "#version 310 es\nlayout(local_size_x = 1) in;\n"
    "layout(binding = 0, offset = 0) uniform atomic_uint _Count;\n"
    "void main(){ atomicCounterIncrement(_Count); }\n";

// Writes one colour into every texel of a 4 x 4 image.
const char* const kImageKernel =
    "#version 310 es\nlayout(local_size_x = 4, local_size_y = 4) in;\n"
    "layout(rgba8, binding = 0) writeonly uniform highp image2D _Target;\n"
    "void main(){ imageStore(_Target, ivec2(gl_GlobalInvocationID.xy), vec4(1.0, 0.5, 0.0, 1.0)); }\n";

// Fixture that gives each test its own context, buffer pool, barrier clock and compute buffer
// registry. Tests check m_GLES.ok before they touch GL, since the constructor has no way to stop a
// test whose context could not be made.
class ComputeGLESTest : public testing::Test
{
protected:
    ComputeGLESTest()
        : m_Recorder(GLCallRecorder::kRealDriver),
          m_GLES(kEAGLRenderingAPIOpenGLES3, kGLES32),
          m_Pool(m_GLES.api),
          m_Buffers(m_GLES.api, m_Pool, m_Barriers)
    {
    }
    // The body runs before the members are destroyed, so the buffers go away while the registry,
    // the pool and the context still exist. Each buffer leaves the registry before its delete,
    // because its id is read from the buffer itself.
    ~ComputeGLESTest() override
    {
        for (BufferGLES* buffer : m_Owned)
        {
            m_Buffers.Unregister(buffer->GetComputeBufferID());
            delete buffer;
        }
    }
    // Creates a buffer, fills it from data when given, and registers it under id, the number later
    // calls such as BindBuffer and GetData use to find it. The size is in bytes with a fixed
    // stride of 4. The fixture owns the result, so a test must not delete it.
    BufferGLES* MakeBuffer(ComputeBufferID id, uint64_t size, int32_t target, const void* data = nullptr)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.stride = 4;
        desc.target = target;
        BufferGLES* buffer = new BufferGLES(id, desc, &m_Pool);
        buffer->Initialize(data);
        m_Buffers.Register(buffer);
        m_Owned.push_back(buffer);
        return buffer;
    }
    // Gives null when the program cannot be created, so callers check the result first. The caller
    // ends the program's life with ComputeProgramGLES::Destroy, which has to happen in the test
    // body while the context is alive.
    ComputeProgramGLES* Program(const char* source)
    {
        return ComputeProgramGLES::Create(m_GLES.api, source, "Test");
    }

    // Members are built in this order and destroyed in reverse. The pool is constructed from the
    // context's api, and the registry from the api, the pool and the barriers, so m_Buffers has to
    // stay below the other three.
    GLCallRecorder m_Recorder;
    RealContextGLES m_GLES;
    DataBuffersGLES m_Pool;
    MemoryBarriersGLES m_Barriers;
    ComputeBuffersGLES m_Buffers;
    // The buffers made by MakeBuffer, kept for the destructor to unregister and delete.
    std::vector<BufferGLES*> m_Owned;
};

// One row: a byte count handed to SetUniform for a float4, and what should come of it.
struct UniformSizeCase
{
    uint32_t bytes;
    // The start of the expected log text; whatever follows it in the log is not compared.
    const char* message;
    // Both the expected return value of SetUniform and whether the values should reach the kernel.
    bool set;
};

class ComputeUniformSizeTest : public ComputeGLESTest, public testing::WithParamInterface<UniformSizeCase>
{
};

// Sets a float4 from a varying number of bytes, then runs the kernel and reads the uniform back
// through its output buffer. The return value, the log and the value in the program are thereby
// checked against one another.
TEST_P(ComputeUniformSizeTest, AFloat4TakesFourElementsAndReportsOtherSizes)
{
    const UniformSizeCase& row = GetParam();
    ASSERT_TRUE(m_GLES.ok);
    ComputeProgramGLES* program = Program(kUniformKernel);
    ASSERT_NE(nullptr, program);
    ComputeUniformDescGLES uniform;
    // The description is filled by hand here, so this test does not depend on reflection to find
    // the uniform.
    uniform.location = m_GLES.api.gl.glGetUniformLocation(program->GetGLProgram(), "_Value");
    uniform.columns = 4;
    ASSERT_GE(uniform.location, 0);
    // Five values, so the 20-byte row has real memory to read from. The fifth, 5.5, is the one to
    // be discarded.
    const float values[5] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    LogCapture capture;
    EXPECT_EQ(row.set, program->SetUniform(uniform, row.bytes, values));
    EXPECT_EQ(row.message, capture.Text().empty() ? std::string() : capture.Text().substr(0, std::strlen(row.message)));
    // The kernel copies the uniform into a buffer: what it holds is what was set.
    const float zeros[4] = {};
    MakeBuffer(1, 16, kGfxBufferTargetCompute, zeros);
    m_Buffers.BindBuffer(1, 0, ComputeBuffersGLES::kNoCounter, true, true);
    program->Dispatch(m_Barriers, 1, 1, 1);
    // The -1 values tell a readback that wrote nothing from a genuine zero. In the refused row
    // zero is the right answer, because GL sets uniforms to zero when a program is linked and
    // nothing has changed this one since.
    float read[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(m_Buffers.GetData(1, read, 16, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(row.set ? values[i] : 0.0f, read[i]) << i;
    // Destroy also clears the caller's pointer, as the next check shows, so the variable cannot be
    // used by mistake afterwards.
    ComputeProgramGLES::Destroy(program);
    EXPECT_EQ(nullptr, program);
}

// With 4 bytes per element, 16 bytes are exactly the 4 elements of a float4, 20 bytes are 5 and
// lose the last, and 12 bytes are 3. Too few elements refuse the whole call instead of setting a
// part of the vector.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ComputeUniformSizeTest,
    testing::Values(UniformSizeCase{16, "", true},
                    UniformSizeCase{20,
                                    "ComputeShader: Trying to set uniform with 5 elements whereas only 4 were "
                                    "expected. The excess data is being discarded.",
                                    true},
                    UniformSizeCase{12,
                                    "ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. "
                                    "Could not set uniform.",
                                    false}));

// One row: a uniform declaration, the shader code that exposes it, and the description that should
// lead SetUniform to the matching GL setter.
struct SetterCase
{
    const char* name;
    // The uniform's declaration and the statements copying it into o[0..] as floats.
    const char* declaration;
    // Has to write each component in the order the CPU array holds them, because the test compares
    // o[i] with the i-th value sent.
    const char* copy;
    // Everything but the location, which is known only once the program has been linked.
    ComputeUniformDescGLES desc;
    // The number of 4-byte values sent and compared. It can be at most 16, the length of both the
    // value array and the shader's output array.
    int elements;
    // Chooses whether the values are stored as integers or as the bit patterns of floats.
    bool integer;
};

class ComputeSetterTest : public ComputeGLESTest, public testing::WithParamInterface<SetterCase>
{
};

// Builds a kernel around the row's declaration, sends known values through SetUniform and compares
// what the kernel saw. A wrong setter, element count or matrix layout shows up as a wrong or
// misplaced number.
TEST_P(ComputeSetterTest, EachTypeAndShapeReachesItsUniform)
{
    const SetterCase& row = GetParam();
    ASSERT_TRUE(m_GLES.ok);
    const std::string source = std::string("#version 310 es\nlayout(local_size_x = 1) in;\n") + row.declaration +
                               "\nlayout(std430, binding = 0) buffer Out { float o[16]; };\nvoid main(){ " + row.copy +
                               " }\n";
    ComputeProgramGLES* program = Program(source.c_str());
    ASSERT_NE(nullptr, program);
    // A copy, because the row is const and shared while the location belongs to this program.
    ComputeUniformDescGLES uniform = row.desc;
    uniform.location = m_GLES.api.gl.glGetUniformLocation(program->GetGLProgram(), "_V");
    ASSERT_GE(uniform.location, 0);
    // Raw 4-byte words, so one array can carry integers or floats to the untyped SetUniform.
    uint32_t values[16];
    for (int i = 0; i < 16; ++i)
    {
        // Values start at 2, which keeps them apart from the zeros the output buffer begins with.
        // The bool row sends 2 as well and expects 2 back, so the value must pass through without
        // being reduced to 1.
        const float f = static_cast<float>(i + 2);
        if (row.integer)
            values[i] = static_cast<uint32_t>(i + 2);
        else
            std::memcpy(&values[i], &f, 4);
    }
    ASSERT_TRUE(program->SetUniform(uniform, static_cast<uint32_t>(row.elements * 4), values));
    std::vector<float> zeros(16, 0.0f);
    // 64 bytes are the 16 floats of the shader's o array.
    MakeBuffer(1, 64, kGfxBufferTargetCompute, zeros.data());
    m_Buffers.BindBuffer(1, 0, ComputeBuffersGLES::kNoCounter, true, true);
    program->Dispatch(m_Barriers, 1, 1, 1);
    std::vector<float> read(16);
    ASSERT_TRUE(m_Buffers.GetData(1, read.data(), 64, 0));
    // Only the elements the row sends are compared; the rest of the output is not written by its
    // kernel.
    for (int i = 0; i < row.elements; ++i)
        EXPECT_EQ(static_cast<float>(i + 2), read[static_cast<size_t>(i)]) << row.name << " element " << i;
    ComputeProgramGLES::Destroy(program);
}

// Builds a description from its shape and leaves the location to the test. In the table below,
// type 0 goes with float uniforms, 1 with int, 2 with unsigned and 3 with bool. A vector is one
// row with its components as columns.
ComputeUniformDescGLES Shape(int32_t type, int32_t rows, int32_t columns, int32_t arraySize)
{
    ComputeUniformDescGLES desc;
    desc.type = type;
    desc.rows = rows;
    desc.columns = columns;
    desc.arraySize = arraySize;
    return desc;
}

// Array and matrix rows index the uniform as i / width and i % width, so value 6 of the int4 array
// must land in _V[1][2]. The float2x4 row has 2 rows of 4 in its description, matching GLSL's
// mat2x4 of 2 columns with 4 components each: value 5 belongs in _V[1][1].
INSTANTIATE_TEST_SUITE_P(
    Setters, ComputeSetterTest,
    testing::Values(
        SetterCase{"float array", "uniform float _V[3];", "for (int i = 0; i < 3; ++i) o[i] = _V[i];",
                   Shape(0, 1, 1, 3), 3, false},
        SetterCase{"float2", "uniform vec2 _V;", "o[0] = _V.x; o[1] = _V.y;", Shape(0, 1, 2, 1), 2, false},
        SetterCase{"int2", "uniform ivec2 _V;", "o[0] = float(_V.x); o[1] = float(_V.y);", Shape(1, 1, 2, 1), 2, true},
        SetterCase{"int4 array", "uniform ivec4 _V[2];",
                   "for (int i = 0; i < 8; ++i) o[i] = float(_V[i / 4][i % 4]);", Shape(1, 1, 4, 2), 8, true},
        SetterCase{"uint3", "uniform uvec3 _V;", "o[0] = float(_V.x); o[1] = float(_V.y); o[2] = float(_V.z);",
                   Shape(2, 1, 3, 1), 3, true},
        SetterCase{"bool as unsigned", "uniform uint _V;", "o[0] = float(_V);", Shape(3, 1, 1, 1), 1, true},
        SetterCase{"float3x3", "uniform mat3 _V;",
                   "for (int i = 0; i < 9; ++i) o[i] = _V[i / 3][i % 3];", Shape(0, 3, 3, 1), 9, false},
        SetterCase{"float4x4", "uniform mat4 _V;",
                   "for (int i = 0; i < 16; ++i) o[i] = _V[i / 4][i % 4];", Shape(0, 4, 4, 1), 16, false},
        SetterCase{"float2x4", "uniform mat2x4 _V;",
                   "for (int i = 0; i < 8; ++i) o[i] = _V[i / 4][i % 4];", Shape(0, 2, 4, 1), 8, false}));

// Follows one storage buffer from dispatch to readback and counts the barriers on the way. The
// first GetData after the write must issue one, while a second with no write in between must not.
TEST_F(ComputeGLESTest, AKernelsStorageBufferWritesReadBackExactlyAfterOneBarrier)
{
    ASSERT_TRUE(m_GLES.ok);
    ComputeProgramGLES* program = Program(kWriteKernel);
    ASSERT_NE(nullptr, program);
    GLint group[3];
    program->GetWorkGroupSize(group);
    EXPECT_EQ(16, group[0]);
    EXPECT_EQ(1, group[2]);
    std::vector<uint32_t> zeros(64, 0);
    // 256 bytes hold 64 uints, one for each invocation of the 4 groups of 16 dispatched below.
    MakeBuffer(1, 256, kGfxBufferTargetCompute, zeros.data());
    m_Buffers.BindBuffer(1, 0, ComputeBuffersGLES::kNoCounter, true, true);
    program->Dispatch(m_Barriers, 4, 1, 1);

    // Reset after the dispatch, so the count below covers the readback alone.
    m_Recorder.Reset();
    // The kernel's largest result is 63 * 3 + 7 = 196, so an element left at this fill value was
    // plainly not read.
    std::vector<uint32_t> read(64, 0xFFFFFFFFu);
    ASSERT_TRUE(m_Buffers.GetData(1, read.data(), 256, 0));
    EXPECT_EQ(1, m_Recorder.Count("glMemoryBarrier"));
    // The barrier's recorded time is one behind the clock: issuing it moved the clock on, which
    // lets later writes be told from those it covered.
    EXPECT_EQ(m_Barriers.GetClock() - 1, m_Barriers.GetLastBarrierTime(GL_BUFFER_UPDATE_BARRIER_BIT));
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(i * 3 + 7, read[i]) << i;
    // Reading again needs no barrier; a part read comes from its offset.
    m_Recorder.Reset();
    uint32_t part[2] = {};
    // Byte offset 40 is element 10, so the 8 bytes read are elements 10 and 11, holding 37 and 40.
    ASSERT_TRUE(m_Buffers.GetData(1, part, 8, 40));
    EXPECT_EQ(0, m_Recorder.Count("glMemoryBarrier"));
    EXPECT_EQ(10u * 3 + 7, part[0]);
    EXPECT_EQ(11u * 3 + 7, part[1]);

    LogCapture capture;
    // Bytes 252 to 260 would run past the 256-byte buffer. The next call names an id that was not
    // registered, and both give false.
    EXPECT_FALSE(m_Buffers.GetData(1, part, 8, 252));
    EXPECT_FALSE(m_Buffers.GetData(99, part, 4, 0));
    EXPECT_NE("", capture.Text());
    ComputeProgramGLES::Destroy(program);
}

// One kernel writes the group counts that a second dispatch takes from GPU memory. The command
// barrier has to fall between the two, and the test checks when it is asked for, when it is issued
// and that the counts arrive.
TEST_F(ComputeGLESTest, GroupCountsAKernelWroteReachAnIndirectDispatchAfterTheCommandBarrier)
{
    ASSERT_TRUE(m_GLES.ok);
    ComputeProgramGLES* setup = Program("#version 310 es\nlayout(local_size_x = 1) in;\n"
                                        "layout(std430, binding = 1) buffer Args { uint groups[3]; };\n"
                                        "void main(){ groups[0] = 2u; groups[1] = 1u; groups[2] = 1u; }\n");
    ComputeProgramGLES* program = Program(kWriteKernel);
    ASSERT_TRUE(setup != nullptr && program != nullptr);
    // Starting from zero groups, a dispatch that saw the old arguments would run nothing and leave
    // the output buffer all zeros.
    const uint32_t none[3] = {0, 0, 0};
    MakeBuffer(1, 12, kGfxBufferTargetCompute, none);
    std::vector<uint32_t> zeros(64, 0);
    MakeBuffer(2, 256, kGfxBufferTargetCompute, zeros.data());
    // The arguments go to binding 1, where the setup kernel declares them. Binding 0 stays free
    // for the output of the second kernel.
    m_Buffers.BindBuffer(1, 1, ComputeBuffersGLES::kNoCounter, true, true);
    setup->Dispatch(m_Barriers, 1, 1, 1);

    EXPECT_EQ(0u, m_Buffers.PrepareIndirectArguments(99)) << "an unknown arguments buffer";
    // Preparing the arguments only marks the command barrier as pending, and the dispatch that
    // reads them issues it.
    const GLuint arguments = m_Buffers.PrepareIndirectArguments(1);
    ASSERT_NE(0u, arguments);
    EXPECT_NE(0u, m_Barriers.GetPending() & GL_COMMAND_BARRIER_BIT);
    m_Buffers.BindBuffer(2, 0, ComputeBuffersGLES::kNoCounter, true, true);
    // Reset here so the single barrier counted below is the one DispatchIndirect issues before it
    // reads the group counts.
    m_Recorder.Reset();
    program->DispatchIndirect(m_Barriers, arguments, 0);
    EXPECT_EQ(1, m_Recorder.Count("glMemoryBarrier"));
    EXPECT_EQ(0u, m_Barriers.GetPending());
    // The write time of the arguments now lies before the last command barrier, so using them
    // again would cost nothing.
    EXPECT_FALSE(m_Barriers.NeedsBarrier(m_Buffers.FindRecord(1)->writeTime, GL_COMMAND_BARRIER_BIT));

    std::vector<uint32_t> read(64);
    ASSERT_TRUE(m_Buffers.GetData(2, read.data(), 256, 0));
    // Two groups of 16 cover elements 0 to 31; the other 32 keep their initial zeros.
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(i < 32 ? i * 3 + 7 : 0u, read[i]) << i;
    ComputeProgramGLES::Destroy(setup);
    ComputeProgramGLES::Destroy(program);
}

// Changes part of a buffer the GPU has just written. The CPU holds no copy of the kernel's results
// here, so an upload that replaced the storage would lose everything outside the new range.
TEST_F(ComputeGLESTest, UploadedRangesKeepWhatTheKernelWroteAroundThem)
{
    ASSERT_TRUE(m_GLES.ok);
    ComputeProgramGLES* program = Program(kWriteKernel);
    ASSERT_NE(nullptr, program);
    // No initial data is needed, because the single group of 16 writes all 16 elements.
    BufferGLES* buffer = MakeBuffer(1, 64, kGfxBufferTargetCompute);
    m_Buffers.BindBuffer(1, 0, ComputeBuffersGLES::kNoCounter, true, true);
    program->Dispatch(m_Barriers, 1, 1, 1);
    // The dispatch read the buffer this frame: the upload must not swap in a fresh one.
    ASSERT_TRUE(buffer->GetDataBuffer()->IsInFlight());
    const uint32_t replaced[2] = {1000, 1001};
    // Eight bytes at byte offset 8 replace elements 2 and 3. Their neighbours must still read 1 *
    // 3 + 7 = 10 and 4 * 3 + 7 = 19.
    m_Buffers.SetData(1, replaced, 8, 8);
    std::vector<uint32_t> read(16);
    ASSERT_TRUE(m_Buffers.GetData(1, read.data(), 64, 0));
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(i == 2 ? 1000u : i == 3 ? 1001u : i * 3 + 7, read[i]) << i;
    ComputeProgramGLES::Destroy(program);
}

// Two buffers take turns at one counter slot. Each count has to survive being moved out of the
// slot, being moved back in, and being set from the CPU in either place.
TEST_F(ComputeGLESTest, TwoCountersAtOneOffsetEachKeepTheirOwnCount)
{
    ASSERT_TRUE(m_GLES.ok);
    ComputeProgramGLES* program = Program(kCountKernel);
    ASSERT_NE(nullptr, program);
    const int32_t appendTarget = kGfxBufferTargetCompute | kGfxBufferTargetCounter;
    MakeBuffer(1, 64, appendTarget);
    MakeBuffer(2, 64, appendTarget);
    // A plain buffer that receives copies of the counts, which is how the test gets to read them.
    MakeBuffer(3, 16, kGfxBufferTargetCompute);
    // Has to agree with the kernel's counter, declared at binding 0 and offset 0.
    const int64_t counter = ComputeBuffersGLES::MakeCounterBinding(0, 0);

    // Set before the buffer has ever held the slot, so the value has to be kept and brought in by
    // the bind that follows.
    m_Buffers.SetCounterValue(1, 5);
    m_Buffers.BindBuffer(1, 0x7FFFFFFFu, counter, true, true);
    EXPECT_EQ(1u, m_Buffers.GetCounterSlotOwner(0));
    // Three groups of one invocation add 3 to the starting 5, giving 8.
    program->Dispatch(m_Barriers, 3, 1, 1);
    // The second buffer takes slot 0: the first's count is saved into its hidden buffer first.
    m_Buffers.BindBuffer(2, 0x7FFFFFFFu, counter, true, true);
    EXPECT_EQ(2u, m_Buffers.GetCounterSlotOwner(0));
    // A slot of -1 means the counter is not in the shared buffer at present.
    EXPECT_EQ(-1, m_Buffers.FindRecord(1)->counterSlot);
    // The second counter was never given a value, and the 4 expected below shows it starts from
    // zero and not from the first one's 8.
    program->Dispatch(m_Barriers, 4, 1, 1);

    // The first count is copied from where it was saved and the second from the live slot, so both
    // sources are covered. Offsets 0 and 4 place them in counts[0] and counts[1].
    m_Buffers.CopyCount(1, 3, 0);
    m_Buffers.CopyCount(2, 3, 4);
    uint32_t counts[2] = {};
    ASSERT_TRUE(m_Buffers.GetData(3, counts, 8, 0));
    EXPECT_EQ(8u, counts[0]);
    EXPECT_EQ(4u, counts[1]);

    // Back into the slot, the first buffer counts on from its saved value.
    m_Buffers.BindBuffer(1, 0x7FFFFFFFu, counter, true, true);
    // The saved 8 plus 2 more increments makes 10.
    program->Dispatch(m_Barriers, 2, 1, 1);
    m_Buffers.CopyCount(1, 3, 0);
    ASSERT_TRUE(m_Buffers.GetData(3, counts, 4, 0));
    EXPECT_EQ(10u, counts[0]);

    // A value set for the counter in the slot and for one saved away both read back.
    m_Buffers.SetCounterValue(1, 40);
    m_Buffers.SetCounterValue(2, 7);
    m_Buffers.CopyCount(1, 3, 0);
    m_Buffers.CopyCount(2, 3, 4);
    ASSERT_TRUE(m_Buffers.GetData(3, counts, 8, 0));
    EXPECT_EQ(40u, counts[0]);
    EXPECT_EQ(7u, counts[1]);
    // The counter in the slot counts on from the value set (each dispatch binds its resources).
    m_Buffers.BindBuffer(1, 0x7FFFFFFFu, counter, true, true);
    program->Dispatch(m_Barriers, 1, 1, 1);
    m_Buffers.CopyCount(1, 3, 0);
    ASSERT_TRUE(m_Buffers.GetData(3, counts, 4, 0));
    EXPECT_EQ(41u, counts[0]);
    ComputeProgramGLES::Destroy(program);
}

// Writes a texture as an image and then samples it in two draws. The write time kept in the
// texture's record decides that the first draw pays for a barrier and the second does not.
TEST_F(ComputeGLESTest, ATextureWrittenByADispatchCostsOneFetchBarrierBeforeTheNextDraw)
{
    ASSERT_TRUE(m_GLES.ok);
    ComputeProgramGLES* program = Program(kImageKernel);
    ASSERT_NE(nullptr, program);
    const TextureID id = 4001;
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreateTexture(m_GLES.api, GL_TEXTURE_2D, id);
    ASSERT_NE(nullptr, record);
    m_GLES.api.BindTexture(0, record->texture, GL_TEXTURE_2D);
    // OpenGL ES accepts only textures with immutable storage as images, so glTexStorage2D is
    // required here and glTexImage2D would not do.
    m_GLES.api.gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 4, 4);
    // Matches both the storage just allocated and the rgba8 layout the kernel declares.
    record->imageFormat = GL_RGBA8;
    m_Buffers.BindTextureImage(id, 0, 0);
    program->Dispatch(m_Barriers, 1, 1, 1);
    // The dispatch stamps each written image with the current clock, which is what later sampling
    // is compared against.
    EXPECT_EQ(m_Barriers.GetClock(), record->imageWriteTime);

    // Each draw samples the texture: its binding asks for the fetch barrier, the draw flushes.
    const uint64_t fetchBefore = m_Barriers.GetLastBarrierTime(GL_TEXTURE_FETCH_BARRIER_BIT);
    // Nothing writes the texture between the two passes, so the barrier of the first still covers
    // the second.
    for (int draw = 0; draw < 2; ++draw)
    {
        m_Recorder.Reset();
        m_Buffers.NoteTextureSampled(id);
        m_Barriers.FlushPending(m_GLES.api);
        EXPECT_EQ(draw == 0 ? 1 : 0, m_Recorder.Count("glMemoryBarrier")) << "draw " << draw;
        EXPECT_EQ(0u, m_Barriers.GetPending());
    }
    EXPECT_GT(m_Barriers.GetLastBarrierTime(GL_TEXTURE_FETCH_BARRIER_BIT), fetchBefore);
    // Only the fetch kind was issued.
    EXPECT_EQ(0u, m_Barriers.GetLastBarrierTime(GL_SHADER_STORAGE_BARRIER_BIT));

    // The texture holds what the kernel wrote.
    std::vector<uint8_t> pixels(64);
    GLuint framebuffer = 0;
    m_GLES.api.gl.glGenFramebuffers(1, &framebuffer);
    // OpenGL ES has no call to read a texture's texels directly, so the texture is attached to a
    // read framebuffer and read from there.
    m_GLES.api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    m_GLES.api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->texture, 0);
    m_GLES.api.gl.glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    m_GLES.api.gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    m_GLES.api.gl.glDeleteFramebuffers(1, &framebuffer);
    for (size_t texel = 0; texel < 16; ++texel)
    {
        EXPECT_EQ(255, pixels[texel * 4]) << texel;
        // 0.5 * 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
        EXPECT_NEAR(128, pixels[texel * 4 + 1], 1) << texel;
        EXPECT_EQ(255, pixels[texel * 4 + 3]) << texel;
    }
    // The GL name is read from the record, so the texture is deleted before its map entry is
    // removed.
    m_GLES.api.DeleteTexture(record->texture);
    TextureIdMapGLES::Remove(id);
    ComputeProgramGLES::Destroy(program);
}

// sRGB formats are not among those an image unit accepts, so such a texture needs a view in a
// linear format. With views turned off the bind has to be skipped entirely.
TEST_F(ComputeGLESTest, AnSrgbTextureWithoutTextureViewsIsNotBoundAsAnImage)
{
    ASSERT_TRUE(m_GLES.ok);
    // Changes this fixture's own context only; the next test builds a new one.
    m_GLES.caps.glesCaps.hasTextureViews = false;
    const TextureID id = 4002;
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreateTexture(m_GLES.api, GL_TEXTURE_2D, id);
    ASSERT_NE(nullptr, record);
    record->imageFormat = GL_SRGB8_ALPHA8;
    m_Recorder.Reset();
    m_Buffers.BindTextureImage(id, 0, 0);
    EXPECT_EQ(0, m_Recorder.Count("glBindImageTexture"));
    // The record stays unmarked as well, so sampling the texture later does not ask for a barrier
    // over a write that never took place.
    EXPECT_EQ(0u, record->imageWriteTime);
    m_GLES.api.DeleteTexture(record->texture);
    TextureIdMapGLES::Remove(id);
}

// The first argument is the source and the second the destination. A pair of unequal size is
// dropped before any GL copy, even though 256 bytes would fit into 512.
TEST_F(ComputeGLESTest, BuffersOfDifferentSizesAreNotCopied)
{
    ASSERT_TRUE(m_GLES.ok);
    // Both arrays are 512 long to serve the large buffer; the 256-byte buffers take the first
    // half.
    std::vector<uint8_t> ones(512, 1), twos(512, 2);
    BufferGLES* small = MakeBuffer(1, 256, kGfxBufferTargetCompute, ones.data());
    BufferGLES* large = MakeBuffer(2, 512, kGfxBufferTargetCompute, twos.data());
    BufferGLES* same = MakeBuffer(3, 256, kGfxBufferTargetCompute, twos.data());
    m_Recorder.Reset();
    ComputeBuffersGLES::CopyBuffer(small, large);
    EXPECT_EQ(0, m_Recorder.Count("glCopyBufferSubData"));
    ComputeBuffersGLES::CopyBuffer(small, same);
    EXPECT_EQ(1, m_Recorder.Count("glCopyBufferSubData"));
    std::vector<uint8_t> read(256);
    ASSERT_TRUE(m_Buffers.GetData(3, read.data(), 256, 0));
    // Half of 512 is 256, so every byte of the destination must have turned from 2 to 1.
    EXPECT_EQ(ones.size() / 2, static_cast<size_t>(std::count(read.begin(), read.end(), 1)));
}

// Declares one resource of each kind and checks that reflection sorts each into its own list, with
// the name, size or binding later code looks it up by.
TEST_F(ComputeGLESTest, AKernelsResourcesAreReflectedByTheirBindings)
{
    ASSERT_TRUE(m_GLES.ok);
    ComputeProgramGLES* program = Program(
        "#version 310 es\nlayout(local_size_x = 8, local_size_y = 2) in;\nuniform float _Scale;\n"
        "layout(std140, binding = 0) uniform Params { vec4 _Offset; };\n"
        "layout(std430, binding = 3) buffer Data { float values[]; };\n"
        "layout(rgba8, binding = 1) writeonly uniform highp image2D _Result;\n"
        "void main(){ uint i = gl_GlobalInvocationID.x; values[i] = values[i] * _Scale + _Offset.x;\n"
        "  imageStore(_Result, ivec2(gl_GlobalInvocationID.xy), vec4(values[i])); }\n");
    ASSERT_NE(nullptr, program);
    GLint group[3];
    program->GetWorkGroupSize(group);
    EXPECT_EQ(8, group[0]);
    EXPECT_EQ(2, group[1]);
    GpuProgramParameters params;
    GlslReflectionGLES reflection;
    program->Reflect(params, nullptr, reflection);
    // Only _Scale is a loose uniform. _Offset lives in the Params block and must not be counted
    // here.
    ASSERT_EQ(1u, params.GetValueParams().size());
    EXPECT_EQ(FastPropertyName::FromName("_Scale").index, params.GetValueParams()[0].m_NameIndex);
    ASSERT_EQ(1u, params.GetConstantBuffers().size());
    EXPECT_EQ(FastPropertyName::FromName("Params").index, params.GetConstantBuffers()[0].m_NameIndex);
    // The block holds a single vec4, 16 bytes under std140.
    EXPECT_EQ(16, params.GetConstantBuffers()[0].m_Size);
    ASSERT_EQ(1u, params.GetBufferParams().size());
    // The index is the binding written in the shader, 3, not the buffer's position in the list.
    EXPECT_EQ(3, params.GetBufferParams()[0].m_Index);
    ASSERT_EQ(1u, params.GetUAVParams().size());
    EXPECT_EQ(FastPropertyName::FromName("_Result").index, params.GetUAVParams()[0].m_NameIndex);
    ComputeProgramGLES::Destroy(program);
}

// Creation fails with null for a source that does not compile, for no source at all, and on a
// context without compute support.
TEST_F(ComputeGLESTest, AKernelThatDoesNotCompileGivesNoProgram)
{
    ASSERT_TRUE(m_GLES.ok);
    LogCapture capture;
    EXPECT_EQ(nullptr, Program("#version 310 es\nlayout(local_size_x = 1) in;\nvoid main(){ undefined(); }\n"));
    EXPECT_EQ(nullptr, Program(nullptr));
    // The source used next compiles in the other tests, so clearing this flag is the only thing
    // that can make it fail.
    m_GLES.caps.shaderCapsFlags &= ~kShaderCapsCompute;
    EXPECT_EQ(nullptr, Program(kWriteKernel));
}

// Adds the values of two uniform blocks into the output buffer.
const char* const kBlockKernel =
    "#version 310 es\nlayout(local_size_x = 1) in;\n"
    "layout(std140, binding = 1) uniform First { uvec4 a; };\n"
    "layout(std140, binding = 2) uniform Second { uvec4 b; };\n"
    "layout(std430, binding = 0) buffer Out { uvec4 o; };\nvoid main(){ o = a + b; }\n";

// Takes constant buffers through their whole life: creation, an update of both, an update of one,
// a refused update and destruction. The kernel's sum a + b reveals after each step which values
// the GPU really sees.
TEST_F(ComputeGLESTest, ConstantBuffersTakeTheirDirtyRangesAndAreBoundAtTheirPoints)
{
    ASSERT_TRUE(m_GLES.ok);
    ComputeProgramGLES* program = Program(kBlockKernel);
    ASSERT_NE(nullptr, program);
    MakeBuffer(1, 16, kGfxBufferTargetCompute);
    ComputeConstantBuffersGLES constants(m_GLES.api, m_Pool);
    const uint32_t sizes[2] = {16, 16};
    ComputeConstantBufferHandle handles[2];
    constants.Create(2, sizes, handles);
    ASSERT_TRUE(handles[0].IsValid() && handles[1].IsValid());
    // One blob holds both blocks' values: the second at offset 32.
    uint32_t blob[12] = {1, 2, 3, 4, 0, 0, 0, 0, 100, 200, 300, 400};
    // In bytes, so offset 32 is blob[8], where the 100 begins.
    const uint32_t offsets[2] = {0, 32};
    // The same points as the bindings of First and Second in the kernel.
    const int bindPoints[2] = {1, 2};
    // Each run binds the output buffer anew, dispatches once and returns the four sums. The
    // constant buffers are not bound here, so their bindings must have been left in place by
    // Update.
    auto run = [&]()
    {
        m_Buffers.BindBuffer(1, 0, ComputeBuffersGLES::kNoCounter, true, true);
        program->Dispatch(m_Barriers, 1, 1, 1);
        std::vector<uint32_t> read(4);
        EXPECT_TRUE(m_Buffers.GetData(1, read.data(), 16, 0));
        return read;
    };
    // The mask has one bit per buffer, and 0x3 marks both as dirty. The first sum is then 1 + 100
    // = 101.
    constants.Update(2, handles, 0x3, sizeof(blob), reinterpret_cast<const uint8_t*>(blob), sizes, offsets, bindPoints);
    EXPECT_EQ(ComputeConstantBuffersGLES::GetBuffer(handles[1])->GetBuffer(), m_GLES.api.GetUniformBufferBinding(2));
    EXPECT_EQ((std::vector<uint32_t>{101, 202, 303, 404}), run());

    // Only the dirty buffer takes the new values; the dispatch read the old one this frame, so
    // the new values go to a fresh buffer.
    const GLuint before = ComputeConstantBuffersGLES::GetBuffer(handles[1])->GetBuffer();
    // This value changes too, but the mask 0x2 below leaves the first buffer out. The sum must be
    // 1 + 1000 = 1001, and 1050 would mean a clean buffer had been uploaded.
    blob[0] = 50;
    blob[8] = 1000;
    constants.Update(2, handles, 0x2, sizeof(blob), reinterpret_cast<const uint8_t*>(blob), sizes, offsets, bindPoints);
    EXPECT_NE(before, ComputeConstantBuffersGLES::GetBuffer(handles[1])->GetBuffer());
    EXPECT_EQ((std::vector<uint32_t>{1001, 202, 303, 404}), run());

    // A range past the blob is refused; the buffer keeps its values and stays bound.
    LogCapture capture;
    // The blob is 48 bytes, and 16 bytes from offset 40 would end at 56.
    const uint32_t far[2] = {0, 40};
    constants.Update(2, handles, 0x2, sizeof(blob), reinterpret_cast<const uint8_t*>(blob), sizes, far, bindPoints);
    EXPECT_NE("", capture.Text());
    EXPECT_EQ((std::vector<uint32_t>{1001, 202, 303, 404}), run());

    constants.Destroy(2, handles);
    EXPECT_FALSE(handles[0].IsValid());
    EXPECT_EQ(0u, constants.GetLiveCount());
    // Without compute support Create must leave the handle invalid, which callers can test with
    // IsValid.
    m_GLES.caps.shaderCapsFlags &= ~kShaderCapsCompute;
    constants.Create(1, sizes, handles);
    EXPECT_FALSE(handles[0].IsValid());
    ComputeProgramGLES::Destroy(program);
}

// Setting one kind in a slot clears the other, so a slot never names a texture and a buffer at
// once. An index outside 0 to 7 is logged and changes nothing.
TEST(RandomWriteTargetsGLES, SlotsHoldOneKindEachAndASlotAboveSevenIsRefused)
{
    RandomWriteTargetsGLES targets;
    EXPECT_FALSE(targets.HasTargets());
    targets.SetTexture(2, 40);
    // Replaces texture 40 set in the same slot just before, which therefore reads back as 0.
    targets.SetBuffer(2, 7);
    targets.SetTexture(0, 41);
    EXPECT_EQ(2, targets.GetHighestSlot());
    EXPECT_EQ(0u, targets.GetTexture(2));
    EXPECT_EQ(7u, targets.GetBuffer(2));
    {
        LogCapture capture;
        targets.SetBuffer(8, 9);
        targets.SetTexture(-1, 9);
        EXPECT_TRUE(capture.Contains("Random write target index out of bounds"));
    }
    EXPECT_EQ(2, targets.GetHighestSlot());
    std::vector<std::string> seen;
    // The visit runs from slot 0 up to the highest one in use and includes gaps: slot 1 was never
    // set and arrives with 0 for both ids.
    targets.ForEach([&seen](int slot, TextureID texture, ComputeBufferID buffer)
                    { seen.push_back(std::to_string(slot) + ":" + std::to_string(texture) + "/" + std::to_string(buffer)); });
    EXPECT_EQ((std::vector<std::string>{"0:41/0", "1:0/0", "2:0/7"}), seen);
    targets.Clear();
    EXPECT_FALSE(targets.HasTargets());
    EXPECT_EQ(0u, targets.GetBuffer(2));
}
} // namespace

namespace
{
// Separates asking for a barrier from issuing it. A kind stays pending until an operation whose
// required mask contains it comes along, so work that does not depend on it pays nothing.
TEST(MemoryBarriersGLES, APendingKindWaitsForTheFirstOperationThatNeedsIt)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok);
    MemoryBarriersGLES barriers;
    // An arguments buffer written by a dispatch: a plain draw leaves the command kind pending,
    // an indirect draw issues it.
    const uint64_t written = barriers.GetWriteTime();
    barriers.FlushPending(gles.api);
    // No command barrier has been issued since the write time, so the kind becomes pending here.
    barriers.MarkIfWrittenSince(written, GL_COMMAND_BARRIER_BIT);
    recorder.Reset();
    barriers.FlushPending(gles.api);
    EXPECT_EQ(0, recorder.Count("glMemoryBarrier"));
    EXPECT_EQ(static_cast<GLbitfield>(GL_COMMAND_BARRIER_BIT), barriers.GetPending());
    // The wider mask serves one flush only: afterwards the required mask is back to that of a
    // plain draw, as checked below.
    barriers.SetRequiredMask(MemoryBarriersGLES::kIndirectDrawMask);
    barriers.FlushPending(gles.api);
    EXPECT_EQ(1, recorder.Count("glMemoryBarrier"));
    EXPECT_EQ(0u, barriers.GetPending());
    EXPECT_EQ(MemoryBarriersGLES::kDrawMask, barriers.GetRequiredMask());
    EXPECT_FALSE(barriers.NeedsBarrier(written, GL_COMMAND_BARRIER_BIT));

    // An immediate barrier only for a resource written since the kind's last one.
    recorder.Reset();
    // The indirect draw's barrier came after this write, so there is nothing left to wait for.
    EXPECT_FALSE(barriers.IssueIfNeeded(gles.api, written, GL_COMMAND_BARRIER_BIT));
    const uint64_t later = barriers.GetWriteTime();
    barriers.FlushPending(gles.api);
    barriers.MarkPending(GL_BUFFER_UPDATE_BARRIER_BIT);
    // Issuing the kind at once also takes it off the pending set, so a later flush does not repeat
    // it. The second call finds the write already covered.
    EXPECT_TRUE(barriers.IssueIfNeeded(gles.api, later, GL_BUFFER_UPDATE_BARRIER_BIT));
    EXPECT_FALSE(barriers.IssueIfNeeded(gles.api, later, GL_BUFFER_UPDATE_BARRIER_BIT));
    EXPECT_EQ(1, recorder.Count("glMemoryBarrier"));
    EXPECT_EQ(0u, barriers.GetPending());
    // Two bits in one mask do not name a single kind, and -1 reports that.
    EXPECT_EQ(-1, MemoryBarriersGLES::KindOf(GL_COMMAND_BARRIER_BIT | GL_UNIFORM_BARRIER_BIT));
}
} // namespace
