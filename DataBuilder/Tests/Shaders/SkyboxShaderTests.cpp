// The content's two skybox shaders compile offline for both platforms: the procedural sky as one
// pass reading the sun values, the six-sided sky as six passes in cube-face order, each sampling
// its own face's texture.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "DataBuilder/ShaderCompiler.h"

namespace
{
// CompileSkyboxShader compiles one shader file by name, and each test walks the programs of the
// result, matching pass index, pass name and, for GLES, the program text. Metal programs are
// checked without looking at their text. A failed compile is reported with EXPECT, so the helper
// still returns and the test runs on with whatever programs it got.
ShaderCompileResult CompileSkyboxShader(const char* file)
{
    ShaderCompileResult result;
    const std::string path = std::string(TEVRA_SHADERS_FOLDER) + "/" + file;
    EXPECT_TRUE(CompileShaderFile(path, result)) << (result.errors.empty() ? path : result.errors[0]);
    EXPECT_TRUE(result.errors.empty());
    return result;
}

TEST(SkyboxShaders, TheProceduralSkyIsOnePassReadingTheSun)
{
    const ShaderCompileResult result = CompileSkyboxShader("Skybox-Procedural.shader");
    // The loop checks nothing when the program list is empty, so these flags prove that both
    // platforms produced a program.
    bool gles = false, metal = false;
    for (const CompiledShaderProgram& program : result.programs)
    {
        EXPECT_EQ(0, program.pass);
        EXPECT_EQ("SKY", program.passName);
        if (program.platform == kShaderPlatformGLES3)
        {
            gles = true;
            EXPECT_NE(std::string::npos, program.text.find("_WorldSpaceLightPos0"));
            EXPECT_NE(std::string::npos, program.text.find("_LightColor0"));
        }
        metal |= program.platform == kShaderPlatformMetal;
    }
    EXPECT_TRUE(gles);
    EXPECT_TRUE(metal);
}

TEST(SkyboxShaders, TheSixSidedSkyHasOnePassPerFaceInCubeOrder)
{
    const ShaderCompileResult result = CompileSkyboxShader("Skybox-6Sided.shader");
    const char* const names[6] = {"FRONT", "BACK", "LEFT", "RIGHT", "UP", "DOWN"};
    const char* const textures[6] = {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex"};
    std::set<int> glesPasses;
    for (const CompiledShaderProgram& program : result.programs)
    {
        // Fatal, because the pass indexes the six-entry arrays below.
        ASSERT_GE(program.pass, 0);
        ASSERT_LT(program.pass, 6);
        EXPECT_EQ(names[program.pass], program.passName);
        if (program.platform != kShaderPlatformGLES3)
            continue;
        glesPasses.insert(program.pass);
        // Both directions are checked: the program of pass 2 must mention _LeftTex and none of the
        // other five names.
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(face == program.pass, program.text.find(textures[face]) != std::string::npos)
                << names[program.pass] << " and " << textures[face];
    }
    // The set counts a repeated pass once, so 6 means passes 0 to 5 each had a GLES program.
    EXPECT_EQ(6u, glesPasses.size());
}
} // namespace
