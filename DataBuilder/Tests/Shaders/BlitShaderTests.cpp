// The content's blit and cube-filtering shaders compile offline for both platforms: one pass
// each, drawn over whatever is there (no depth test, both faces), reading _MainTex; the depth
// writers write depth and no colour; the cube blend reads its two cubes.
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/ShaderCompiler.h"

namespace
{
// Table-driven: each row is compiled from scratch and judged alone. A mismatch in an EXPECT lets
// the remaining rows run, while a shader that doesn't compile ends the whole test.
TEST(BlitShaders, EachIsOnePassReadingTheMainTextureOnBothPlatforms)
{
    const struct
    {
        const char* file;
        const char* name;
        // Must equal the pass name that each compiled program carries, on either platform.
        const char* pass;
        // Checked in both directions: a row with false fails if its GLES text mentions
        // gl_FragDepth, just as a row with true fails if it doesn't.
        bool writesDepth;
    } cases[] = {
        {"BlitCopy.shader", "Hidden/BlitCopy", "COPY", false},
        {"ConvertTexture.shader", "Hidden/ConvertTexture", "CONVERT", false},
        {"BlitCopyDepth.shader", "Hidden/BlitCopyDepth", "COPYDEPTH", false},
        {"BlitToDepth.shader", "Hidden/BlitToDepth", "TODEPTH", true},
        {"BlitToDepth_MSAA.shader", "Hidden/BlitToDepth_MSAA", "TODEPTHMSAA", true},
        {"CubeCopy.shader", "Hidden/CubeCopy", "COPY", false},
        {"CubeBlur.shader", "Hidden/CubeBlur", "BLUR", false},
        {"BlitTexArraySlice.shader", "Hidden/VR/BlitTexArraySlice", "COPYSLICE", false},
        {"BlitFromTex2DToTexArraySlice.shader", "Hidden/VR/BlitFromTex2DToTexArraySlice", "COPYTOSLICE", false},
        {"BlitTexArraySliceToDepth.shader", "Hidden/VR/BlitTexArraySliceToDepth", "SLICETODEPTH", true},
        {"BlitTexArraySliceToDepth_MSAA.shader", "Hidden/VR/BlitTexArraySliceToDepth_MSAA", "SLICETODEPTHMSAA",
         true},
    };
    for (const auto& c : cases)
    {
        ShaderCompileResult result;
        // The macro holds the folder without a trailing slash, so one is added here. The first
        // error is read only when the list has one, since indexing an empty vector is undefined.
        ASSERT_TRUE(CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/" + c.file, result))
            << c.file << ": " << (result.errors.empty() ? "" : result.errors[0]);
        EXPECT_EQ(result.shader.m_ParsedForm.m_Name, c.name);
        // The checks in the loop hold trivially for an empty program list; these two flags make a
        // missing platform a failure.
        bool gles = false, metal = false;
        for (const CompiledShaderProgram& program : result.programs)
        {
            EXPECT_EQ(program.pass, 0) << c.file;
            EXPECT_EQ(program.passName, c.pass) << c.file;
            if (program.platform == kShaderPlatformGLES3)
            {
                gles = true;
                EXPECT_NE(program.text.find("_MainTex"), std::string::npos) << c.file;
                // Compares two booleans. For BlitToDepth the name is found, so true meets true;
                // for BlitCopy find gives npos, so false meets false.
                EXPECT_EQ(program.text.find("gl_FragDepth") != std::string::npos, c.writesDepth) << c.file;
            }
            // Metal programs are checked for pass and presence only; the searches for names in the
            // text are made on the GLES programs.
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
        // The names below are looked for in GLES text only, so programs of other platforms are
        // passed over.
        if (program.platform != kShaderPlatformGLES3)
            continue;
        gles = true;
        // Each GLES program must contain all four names, whichever stage it belongs to.
        for (const char* name : {"_TexA", "_TexB", "_value", "_Level"})
            EXPECT_NE(program.text.find(name), std::string::npos) << name;
    }
    EXPECT_TRUE(gles);
}
// The camera's replacement shaders: one pass each in a sub-shader tagged "RenderType=Opaque" (the
// tag the camera replaces by), writing colour with the depth test of ordinary geometry.
TEST(BlitShaders, TheCameraReplacementShadersAreOpaqueRenderTypes)
{
    const struct
    {
        const char* file;
        const char* name;
        // A name that must appear in each GLES program of the shader.
        const char* reads;
    } cases[] = {
        {"Internal-DepthNormalsTexture.shader", "Hidden/Internal-DepthNormalsTexture", "_ProjectionParams"},
        {"Internal-ODSWorldTexture.shader", "Hidden/Internal-ODSWorldTexture", "tevra_ObjectToWorld"},
    };
    for (const auto& c : cases)
    {
        ShaderCompileResult result;
        ASSERT_TRUE(CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/" + c.file, result))
            << c.file << ": " << (result.errors.empty() ? "" : result.errors[0]);
        const ShaderSourceParsedForm& form = result.shader.m_ParsedForm;
        EXPECT_EQ(form.m_Name, c.name);
        // Fatal, because the lines below index sub-shader 0.
        ASSERT_EQ(form.m_SubShaders.size(), 1u) << c.file;
        const auto& tags = form.m_SubShaders[0].m_Tags;
        const auto found = tags.find("RenderType");
        // Stops before the iterator is dereferenced; end() has no value to read.
        ASSERT_NE(found, tags.end()) << c.file;
        EXPECT_EQ(found->second, "Opaque") << c.file;
        EXPECT_EQ(form.m_SubShaders[0].m_Passes.size(), 1u) << c.file;
        bool gles = false;
        for (const CompiledShaderProgram& program : result.programs)
            if (program.platform == kShaderPlatformGLES3)
            {
                gles = true;
                EXPECT_NE(program.text.find(c.reads), std::string::npos) << c.file;
                // With no write to gl_FragDepth the fragment keeps the depth of its rasterized
                // geometry.
                EXPECT_EQ(program.text.find("gl_FragDepth"), std::string::npos) << c.file;
            }
        EXPECT_TRUE(gles) << c.file;
    }
}
} // namespace
