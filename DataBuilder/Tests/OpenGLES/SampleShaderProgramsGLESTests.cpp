// Every OpenGL ES program the shader compiler makes from the content's shaders links on Mesa's
// driver at OpenGL ES 3.0 and 3.2 through the back end's program creation, with its vertex
// inputs bound and its parameters read back, and no variant of any of them fails.
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
const char* const kContentShaders[] = {"Internal-ErrorShader.shader", "Internal-Clear.shader",
                                       "Internal-Colored.shader", "Unlit.shader", "Standard.shader", "Lit.shader"};

class SampleShaderProgramsGLESTest : public testing::TestWithParam<int>
{
};

TEST_P(SampleShaderProgramsGLESTest, EveryProgramLinks)
{
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, GetParam());
    ASSERT_TRUE(gles.ok);
    ASSERT_EQ(GetParam(), gles.level);
    EXPECT_NE(0u, gles.caps.acceptedGlslProgramTypes & (1u << kShaderProgramTypeGLES3));
    int programs = 0;
    size_t textures = 0;
    for (const char* file : kContentShaders)
    {
        ShaderCompileResult compiled;
        ASSERT_TRUE(CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/" + file, compiled)) << file;
        for (const CompiledShaderProgram& entry : compiled.programs)
        {
            if (entry.platform != kShaderPlatformGLES3 || entry.text.empty())
                continue;
            LogCapture capture;
            CreateGpuProgramOutput output;
            output.shaderName = file;
            GlslGpuProgramGLES program(gles.api, core::string(entry.text.c_str(), entry.text.size(), kMemTempAlloc),
                                       output);
            EXPECT_TRUE(program.IsSupported()) << file << " pass " << entry.passName << "\n" << capture.Text();
            EXPECT_FALSE(capture.Contains("Note: Creation of internal variant of shader")) << capture.Text();
            EXPECT_FALSE(capture.Contains("GLSL")) << capture.Text();
            // Every content vertex stage reads its position.
            EXPECT_NE(0u, program.GetInputChannelMask() & 1u) << file;
            ASSERT_NE(nullptr, output.parameters);
            // Each sampler reads the unit its texture parameter names, and the units differ.
            uint32_t units = 0;
            for (const TextureParameter& texture : output.parameters->GetTextureParams())
            {
                ASSERT_GE(texture.m_Index, 0);
                ASSERT_LT(texture.m_Index, 32) << file;
                EXPECT_EQ(0u, units & (1u << texture.m_Index)) << file;
                units |= 1u << texture.m_Index;
            }
            for (const ValueParameter& value : output.parameters->GetValueParams())
                EXPECT_GE(value.m_Index, 0) << file;
            ++programs;
            textures += output.parameters->GetTextureParams().size();
        }
    }
    EXPECT_GT(programs, 5);
    EXPECT_GT(textures, 0u) << "some content shader samples a texture";
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleShaderProgramsGLESTest, testing::Values(int(kGLES30), int(kGLES32)));
} // namespace
