// The offline compiler on compute files: kernels from their pragmas, the OpenGL ES 3.1 texts left
// for the device to reflect, the Metal texts with their thread-group trailer and reflected
// resources, and the refusals.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/Shaders/Tests/ShaderTestEngine.h"

namespace
{
class ComputeCompilerTest : public ShaderTestEngine
{
};

// Reads one of the three 32-bit values in the last 12 bytes of the code. The index must be 0 to 2
// and the code at least 12 bytes long: with 100 bytes, index 1 reads bytes 92 to 95. The copy
// through memcpy avoids an unaligned read.
uint32_t TrailerValue(const ComputeShaderKernel& kernel, int index)
{
    uint32_t value = 0;
    std::memcpy(&value, kernel.code.data() + kernel.code.size() - 12 + 4 * index, 4);
    return value;
}

// Searches by property name and gives false for an empty list, so a kernel without reflected
// resources fails the check.
bool HasResource(const dynamic_array<ComputeShaderResource>& list, const char* name)
{
    for (const ComputeShaderResource& r : list)
        if (r.name == FastPropertyName::FromName(name))
            return true;
    return false;
}
} // namespace

TEST_F(ComputeCompilerTest, TheBuiltinSkinningFileGivesSixteenKernelsInBothVariants)
{
    ComputeCompileResult result;
    ASSERT_TRUE(CompileComputeShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/Internal-Skinning.compute", result))
        << (result.errors.empty() ? "" : result.errors[0]);
    // Both counts are asserted because kernel 9 is read from each list below.
    ASSERT_EQ(16u, result.gles.kernels.size());
    ASSERT_EQ(16u, result.metal.kernels.size());
    EXPECT_EQ(11, result.gles.targetRenderer);
    EXPECT_EQ(3, result.gles.targetLevel);
    EXPECT_FALSE(result.gles.resourcesResolved);
    EXPECT_TRUE(result.gles.kernels[9].inBuffers.empty()) << "left for the device";
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with the version line.
    EXPECT_EQ(0u, result.glesTexts[9].rfind("#version 310 es", 0));
    EXPECT_EQ(FastPropertyName::FromName("Skin2N"), result.gles.kernels[9].name);
    EXPECT_EQ(64u, result.gles.kernels[9].threadGroupSize[0]);

    EXPECT_EQ(16, result.metal.targetRenderer);
    EXPECT_TRUE(result.metal.resourcesResolved);
    const ComputeShaderKernel& metal = result.metal.kernels[9];
    // The trailer holds the group size as x, y and z; its first value agrees with the 64 that the
    // OpenGL ES kernel reports.
    EXPECT_EQ(64u, TrailerValue(metal, 0));
    EXPECT_EQ(1u, TrailerValue(metal, 1));
    EXPECT_EQ(1u, TrailerValue(metal, 2));
    EXPECT_NE(std::string::npos, result.metalTexts[9].find("kernel void computeMain("));
    for (const char* name : {"inMatrices", "inVertices", "inSkin"})
        EXPECT_TRUE(HasResource(metal.inBuffers, name)) << name;
    EXPECT_TRUE(HasResource(metal.outBuffers, "outVertices"));
    ASSERT_EQ(1u, result.metal.constantBuffers.size());
    const ComputeShaderCB& globals = result.metal.constantBuffers[0];
    EXPECT_EQ(FastPropertyName::FromName("CGlobals"), globals.name);
    ASSERT_EQ(1u, globals.params.size());
    EXPECT_EQ(FastPropertyName::FromName("g_VertCount"), globals.params[0].name);
    EXPECT_EQ(1, globals.params[0].type) << "an int";
}

TEST_F(ComputeCompilerTest, TheBuiltinBlendShapeFileGivesThreeKernels)
{
    ComputeCompileResult result;
    ASSERT_TRUE(CompileComputeShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/Internal-BlendShape.compute", result))
        << (result.errors.empty() ? "" : result.errors[0]);
    // Three kernels make index 2, used next, the last one.
    ASSERT_EQ(3u, result.gles.kernels.size());
    const ComputeShaderKernel& metal = result.metal.kernels[2];
    EXPECT_TRUE(HasResource(metal.outBuffers, "inOutMeshVertices"));
    EXPECT_TRUE(HasResource(metal.inBuffers, "inBlendShapeVertices"));
    ASSERT_EQ(1u, result.metal.constantBuffers.size());
    EXPECT_EQ(3u, result.metal.constantBuffers[0].params.size()) << "g_FirstVert, g_VertCount, g_Weight";
}

TEST_F(ComputeCompilerTest, RefusedFilesNameTheirLine)
{
    // The error field is only the beginning of the expected message, so wording that follows it,
    // such as the compiler's own text, is free to vary.
    struct Case
    {
        const char* text;
        const char* error;
    } const kCases[] = {
        {"layout(local_size_x = 1) in;\nvoid main(){}\n", "c.compute: no #pragma kernel"},
        {"#pragma kernel\nvoid main(){}\n", "c.compute:1: #pragma kernel without a name"},
        {"#pragma kernel A\n#pragma kernel A\nvoid main(){}\n", "c.compute:2: kernel 'A' is declared twice"},
        {"#pragma kernel A\nlayout(local_size_x = 1) in;\nvoid main(){ nope(); }\n", "c.compute:3: kernel A"},
    };
    for (const Case& c : kCases)
    {
        ComputeCompileResult result;
        EXPECT_FALSE(CompileComputeShaderSource("c.compute", c.text, result)) << c.text;
        ASSERT_FALSE(result.errors.empty()) << c.text;
        EXPECT_EQ(0u, result.errors[0].rfind(c.error, 0)) << result.errors[0];
    }
}

TEST_F(ComputeCompilerTest, KernelDefinesSelectTheirCode)
{
    const char* text = "#pragma kernel Plain\n#pragma kernel Wide WIDTH=8\n#ifndef WIDTH\n#define WIDTH 2\n#endif\n"
                       "layout(local_size_x = WIDTH) in;\nvoid main(){}\n";
    ComputeCompileResult result;
    ASSERT_TRUE(CompileComputeShaderSource("w.compute", text, result));
    EXPECT_EQ(2u, result.gles.kernels[0].threadGroupSize[0]);
    EXPECT_EQ(8u, result.gles.kernels[1].threadGroupSize[0]);
}
