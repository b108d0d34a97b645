// Programs: which renderer runs which program type, what creation builds or refuses, and the
// shader capability level from the caps' bits.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
const char* kUnrecognised = "GpuProgram creation error: shader program type is unrecognised. You might have a "
                            "precompiled shader asset from an old Tevra version.";
} // namespace

// The check is a filter ahead of creation, and a false result does not promise that a program can
// be built: type 0 passes it on Metal, yet creation reports that type as unrecognised.
TEST(GpuProgramTypes, EachRendererRunsOnlyItsOwnProgramTypes)
{
    GraphicsCaps caps;
    // One bit for each GLSL type number. Types 4 and 5 are accepted, so type 6 is unusable on an
    // OpenGL renderer; on Metal, type 5 is unusable whatever this mask says.
    caps.acceptedGlslProgramTypes = (1u << 4) | (1u << 5);
    struct Case
    {
        int renderer;
        int type;
        bool unusable;
    };
    const Case kCases[] = {
        {kGfxRendererOpenGLES3x, 5, false}, {kGfxRendererOpenGLCore, 4, false}, {kGfxRendererOpenGLES20, 5, false},
        {kGfxRendererOpenGLES3x, 6, true},  {kGfxRendererMetal, 5, true},       {kGfxRendererMetal, 23, false},
        {kGfxRendererMetal, 24, false},     {kGfxRendererOpenGLES3x, 23, true}, {kGfxRendererMetal, 15, true},
        {kGfxRendererMetal, 22, true},      {kGfxRendererMetal, 1, true},       {kGfxRendererMetal, 9, true},
        {kGfxRendererMetal, 14, true},      {kGfxRendererMetal, 25, true},      {kGfxRendererMetal, 0, false},
        {kGfxRendererMetal, 26, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.unusable, IsGpuProgramTypeUnusable(c.renderer, caps, c.type)) << c.renderer << " type " << c.type;
    // Runs past both ends of the known types, from -1 to 39. Unknown numbers therefore get through
    // on the null device and have to be caught later, in creation.
    for (int type = -1; type < 40; ++type)
        EXPECT_FALSE(IsGpuProgramTypeUnusable(kGfxRendererNull, caps, type)) << "the null device takes type " << type;
}

TEST(GpuProgramCreation, AnEmptyMetalVertexProgramIsAPlaceholderWithTheVertexInputs)
{
    MinimalGfxDevice device(kGfxRendererMetal);
    CreateGpuProgramOutput output;
    // 0x13 sets bits 0, 1 and 4. The mask is handed on as given and is not derived from the inputs
    // filled in below.
    output.vertexInputSourceMask = 0x13;
    output.vertexInputs[0] = 0;
    output.vertexInputs[3] = 2;
    const dynamic_array<uint8_t> empty;
    GpuProgram* program = device.CreateGpuProgram(kGpuProgramMetalVertex, empty, output);
    ASSERT_NE(nullptr, program);
    EXPECT_NE(nullptr, dynamic_cast<GpuProgramDummyMetal*>(program));
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(-1, program->GetKind());
    EXPECT_EQ(0x13, program->GetVertexInputSourceMask());
    EXPECT_EQ(0, program->GetVertexInput(0));
    EXPECT_EQ(2, program->GetVertexInput(3));
    // An input that was not filled in reads as -1, which keeps it apart from input 0, whose value
    // is a real 0.
    EXPECT_EQ(-1, program->GetVertexInput(1));
    device.DestroyGpuProgram(program);
}

// The fragment stage of an OpenGL ES program carries no code: the linked vertex stage runs it.
TEST(GpuProgramCreation, AGlslStageWithoutCodeIsAPlaceholderOnlyWhereGlslRuns)
{
    struct Case
    {
        int renderer;
        bool withCode;
        bool placeholder;
    };
    const Case kCases[] = {
        {kGfxRendererOpenGLES3x, false, true},
        {kGfxRendererOpenGLCore, false, true},
        {kGfxRendererOpenGLES3x, true, false},
        {kGfxRendererMetal, false, false},
    };
    for (const Case& c : kCases)
    {
        MinimalGfxDevice device(c.renderer);
        CreateGpuProgramOutput output;
        dynamic_array<uint8_t> code;
        if (c.withCode)
            code.push_back('x');
        GpuProgram* program = device.CreateGpuProgram(4, code, output);
        EXPECT_EQ(c.placeholder, dynamic_cast<GpuProgramDummyGLES*>(program) != nullptr) << c.renderer;
        if (program != nullptr)
        {
            EXPECT_TRUE(program->IsSupported());
            // A placeholder must not pass for a program that holds the linked stages, so its kind
            // has to differ.
            EXPECT_NE(kGpuProgramLinkedStages, program->GetKind());
        }
        EXPECT_EQ(c.placeholder, program != nullptr) << c.renderer;
        // In the rows that gave null this passes null, so destruction has to accept it.
        device.DestroyGpuProgram(program);
    }
}

// Null alone does not tell a caller why creation failed. A known type that the renderer cannot run
// is refused silently; the error is kept for numbers that are no program type, such as 0 and 31.
// The null device shows both, silent for 5 and reporting for 31.
TEST(GpuProgramCreation, TypesTheDeviceCannotBuildGiveNullAndOnlyUnknownTypesAreReported)
{
    struct Case
    {
        int renderer;
        int type;
        bool withData;
        bool reported;
    };
    const Case kCases[] = {
        {kGfxRendererMetal, 5, true, false},  {kGfxRendererOpenGLES3x, 23, false, false},
        {kGfxRendererMetal, 18, true, false}, {kGfxRendererMetal, 1, true, false},
        {kGfxRendererMetal, 10, true, false}, {kGfxRendererMetal, 25, true, false},
        {kGfxRendererMetal, 0, true, true},   {kGfxRendererNull, 0, false, true},
        {kGfxRendererNull, 31, true, true},   {kGfxRendererNull, 5, true, false},
    };
    for (const Case& c : kCases)
    {
        MinimalGfxDevice device(c.renderer);
        CreateGpuProgramOutput output;
        dynamic_array<uint8_t> data;
        if (c.withData)
            data.push_back(1);
        // A new capture for each row keeps an earlier row's report from satisfying this one.
        LogCapture capture;
        EXPECT_EQ(nullptr, device.CreateGpuProgram(c.type, data, output)) << c.renderer << " type " << c.type;
        EXPECT_EQ(c.reported, capture.Contains(kUnrecognised)) << c.renderer << " type " << c.type << capture.Text();
        if (!c.reported)
        {
            EXPECT_EQ("", capture.Text());
        }
    }
}

// The null device builds nothing, but it counts calls by name, and a destroy call with null is
// counted as well.
TEST(GpuProgramCreation, TheNullDeviceRecordsCreationAndDestruction)
{
    NullGfxDevice device;
    CreateGpuProgramOutput output;
    dynamic_array<uint8_t> data;
    data.push_back(7);
    EXPECT_EQ(nullptr, device.CreateGpuProgram(5, data, output));
    device.DestroyGpuProgram(nullptr);
    EXPECT_EQ(1u, device.CountCalls("CreateGpuProgram"));
    EXPECT_EQ(1u, device.CountCalls("DestroyGpuProgram"));
}

TEST(ShaderCapabilityLevel, FollowsTheCapabilityBits)
{
    struct Case
    {
        uint32_t bits;
        int level;
    };
    // Higher bits win over lower ones: 0x1 gives 20, adding 0x20 gives 25, and adding 0x8 to that
    // gives 30. No bits at all give 30, above the 20 of 0x1, so the level does not simply grow
    // with the mask. 0x4000 leads to 45 and 0x20000 to 46, but the two together, 0x24000, reach
    // 50.
    const Case kCases[] = {
        {0x0, 30},        {0x1, 20},      {0x21, 25},     {0x9, 30},      {0xE3, 30},    {0xFEB, 35},
        {0x1FEB, 40},     {0x10CFEB, 45}, {0x131FEB, 46}, {0x13DFEB, 50}, {0x24000, 50}, {0x401, 35},
        {0x1001, 40},     {0x4001, 45},   {0x100001, 45}, {0x20001, 46},  {0x40001, 50}, {0x1FEB | 0x4000, 45},
        {0x21 | 0x8, 30},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.level, GetShaderCapabilityLevel(c.bits)) << std::hex << c.bits;

    GraphicsCaps& caps = GetGraphicsCaps();
    // The overload without arguments reads the global caps, so the flags are saved here and
    // restored for the tests that follow.
    const uint32_t saved = caps.shaderCapsFlags;
    caps.shaderCapsFlags = 0x21;
    EXPECT_EQ(25, GetShaderCapabilityLevel());
    caps.shaderCapsFlags = saved;
}
