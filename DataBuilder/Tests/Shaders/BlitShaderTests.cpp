// The content's blit and cube-filtering shaders compile offline for both platforms: one pass
// each, drawn over whatever is there (no depth test, both faces), reading _MainTex; the depth
// writers write depth and no colour; the cube blend reads its two cubes.
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/ShaderCompiler.h"

namespace
{
TEST(BlitShaders, EachIsOnePassReadingTheMainTextureOnBothPlatforms)
{
    const struct
    {
        const char* file;
        const char* name;
        const char* pass;
        bool writesDepth;
    } cases[] = {
        {"BlitCopy.shader", "Hidden/BlitCopy", "COPY", false},
        {"ConvertTexture.shader", "Hidden/ConvertTexture", "CONVERT", false},
        {"BlitCopyDepth.shader", "Hidden/BlitCopyDepth", "COPYDEPTH", false},
        {"BlitToDepth.shader", "Hidden/BlitToDepth", "TODEPTH", true},
        {"BlitToDepth_MSAA.shader", "Hidden/BlitToDepth_MSAA", "TODEPTHMSAA", true},
        {"CubeCopy.shader", "Hidden/CubeCopy", "COPY", false},
        {"CubeBlur.shader", "Hidden/CubeBlur", "BLUR", false},
    };
    for (const auto& c : cases)
    {
        ShaderCompileResult result;
        ASSERT_TRUE(CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/" + c.file, result))
            << c.file << ": " << (result.errors.empty() ? "" : result.errors[0]);
        EXPECT_EQ(result.shader.m_ParsedForm.m_Name, c.name);
        bool gles = false, metal = false;
        for (const CompiledShaderProgram& program : result.programs)
        {
            EXPECT_EQ(program.pass, 0) << c.file;
            EXPECT_EQ(program.passName, c.pass) << c.file;
            if (program.platform == kShaderPlatformGLES3)
            {
                gles = true;
                EXPECT_NE(program.text.find("_MainTex"), std::string::npos) << c.file;
                EXPECT_EQ(program.text.find("gl_FragDepth") != std::string::npos, c.writesDepth) << c.file;
            }
            metal |= program.platform == kShaderPlatformMetal;
        }
        EXPECT_TRUE(gles) << c.file;
        EXPECT_TRUE(metal) << c.file;
    }
}

TEST(BlitShaders, TheCubeBlendReadsBothCubesAtOneLevel)
{
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/CubeBlend.shader", result))
        << (result.errors.empty() ? "" : result.errors[0]);
    EXPECT_EQ(result.shader.m_ParsedForm.m_Name, "Hidden/CubeBlend");
    bool gles = false;
    for (const CompiledShaderProgram& program : result.programs)
    {
        if (program.platform != kShaderPlatformGLES3)
            continue;
        gles = true;
        for (const char* name : {"_TexA", "_TexB", "_value", "_Level"})
            EXPECT_NE(program.text.find(name), std::string::npos) << name;
    }
    EXPECT_TRUE(gles);
}
} // namespace
