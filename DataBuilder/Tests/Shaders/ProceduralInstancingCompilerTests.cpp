// Procedural-instancing variants of draw passes: the variant with "PROCEDURAL_INSTANCING_ON" reads
// its instances from a storage buffer in the vertex stage, so its OpenGL ES text is GLSL ES 3.10
// with the buffer block (and passes glslang as ES 3.10), it has no Metal programs, and the pass
// records that it has the variant; the pass's other variants are exactly what they are without it.
// Buffers stay refused everywhere else.
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "DataBuilder/ShaderCompiler.h"
#include "Runtime/GfxDevice/ShaderSourceUtility.h"

namespace
{
// A pass drawn with or without the variant: the instanced vertex stage reads one position per
// instance from the buffer.
std::string InstancedFixture(bool withVariant, bool fragmentReadsBuffer = false)
{
    std::string text = R"(#pragma tevra shader "Test/Instanced"
uniform mat4 tevra_MatrixVP;
#pragma tevra subshader
#pragma tevra pass "P"
)";
    if (withVariant)
        text += "#pragma tevra keywords _ PROCEDURAL_INSTANCING_ON\n";
    text += R"(#ifdef VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
out vec4 vs_COLOR0;
#ifdef PROCEDURAL_INSTANCING_ON
layout(std430) readonly buffer tevra_ParticleInstanceData { vec4 tevra_Offsets[]; };
uniform float tevra_BaseInstanceID;
#endif
void main()
{
    vec4 p = in_POSITION0;
#ifdef PROCEDURAL_INSTANCING_ON
    p.xyz += tevra_Offsets[gl_InstanceID + int(tevra_BaseInstanceID)].xyz;
#endif
    vs_COLOR0 = in_COLOR0;
    gl_Position = tevra_MatrixVP * p;
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
in vec4 vs_COLOR0;
layout(location = 0) out vec4 SV_Target0;
)";
    if (fragmentReadsBuffer)
        text += "layout(std430) readonly buffer Extra { vec4 extra[]; };\n"
                "void main() { SV_Target0 = vs_COLOR0 * _Color * extra[0]; }\n";
    else
        text += "void main() { SV_Target0 = vs_COLOR0 * _Color; }\n";
    text += "#endif\n";
    return text;
}

const CompiledShaderProgram* FindVariant(const ShaderCompileResult& r, uint32_t platform, int stage,
                                         const std::vector<std::string>& keywords)
{
    for (const CompiledShaderProgram& p : r.programs)
        if (p.platform == platform && p.stage == stage && p.globalKeywords == keywords)
            return &p;
    return nullptr;
}

// glslang's validating compile and link of both stages as OpenGL ES texts of their own version.
bool ValidateEs310(const std::string& combined, std::string& log)
{
    core::string afterVertex, rest;
    const core::string vs = ExtractIfdefBlocks("VERTEX", core::string(combined.c_str()), &afterVertex);
    const core::string fs = ExtractIfdefBlocks("FRAGMENT", afterVertex, &rest);
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \n\t"));
        return s;
    };
    const std::string vertex = trim(vs.c_str()), fragment = trim(fs.c_str());
    for (const std::string* text : {&vertex, &fragment})
        if (text->compare(0, 15, "#version 310 es") != 0)
        {
            log = "a stage does not start with #version 310 es:\n" + *text;
            return false;
        }
    glslang::InitializeProcess();
    bool ok = true;
    {
        glslang::TShader vsShader(EShLangVertex);
        glslang::TShader fsShader(EShLangFragment);
        const char* vsStrings[] = {vertex.c_str()};
        const char* fsStrings[] = {fragment.c_str()};
        vsShader.setStrings(vsStrings, 1);
        fsShader.setStrings(fsStrings, 1);
        vsShader.setEnvInput(glslang::EShSourceGlsl, EShLangVertex, glslang::EShClientNone, 0);
        fsShader.setEnvInput(glslang::EShSourceGlsl, EShLangFragment, glslang::EShClientNone, 0);
        ok = vsShader.parse(GetDefaultResources(), 100, ENoProfile, false, false, EShMsgDefault) &&
             fsShader.parse(GetDefaultResources(), 100, ENoProfile, false, false, EShMsgDefault);
        log = std::string(vsShader.getInfoLog()) + fsShader.getInfoLog();
        if (ok)
        {
            glslang::TProgram program;
            program.addShader(&vsShader);
            program.addShader(&fsShader);
            ok = program.link(EShMsgDefault);
            log = program.getInfoLog();
        }
    }
    glslang::FinalizeProcess();
    return ok;
}

std::string Errors(const ShaderCompileResult& r)
{
    std::string all;
    for (const std::string& e : r.errors)
        all += e + "\n";
    return all;
}
} // namespace

TEST(ProceduralInstancingCompiler, TheVariantIsGlslEs310WithTheBufferAndNoMetalPrograms)
{
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderSource("instanced.shader", InstancedFixture(true), result)) << Errors(result);
    const ShaderSourcePass& pass = result.shader.m_ParsedForm.m_SubShaders[0].m_Passes[0];
    EXPECT_TRUE(pass.m_HasProceduralInstancingVariant);

    const CompiledShaderProgram* instanced =
        FindVariant(result, kShaderPlatformGLES3, 0, {kProceduralInstancingKeywordName});
    ASSERT_NE(nullptr, instanced);
    const std::string& text = instanced->text;
    std::string log;
    EXPECT_TRUE(ValidateEs310(text, log)) << log << text;
    EXPECT_NE(text.find("readonly buffer tevra_ParticleInstanceData"), std::string::npos) << text;
    EXPECT_NE(text.find("gl_InstanceID"), std::string::npos) << text;
    // Plain uniforms and samplers keep no layout: the back end places them by name.
    EXPECT_NE(text.find("\nuniform float tevra_BaseInstanceID;"), std::string::npos) << text;
    EXPECT_EQ(text.find(") uniform "), std::string::npos) << text;
    // The entry is a GLES program like the others, its code the text.
    EXPECT_EQ(instanced->entry.programType, uint32_t(kShaderProgramTypeGLES3));
    EXPECT_EQ(std::string(instanced->entry.code.begin(), instanced->entry.code.end()), text);

    // No Metal program of the variant; the base variant has both of its own.
    EXPECT_EQ(nullptr, FindVariant(result, kShaderPlatformMetal, 1, {kProceduralInstancingKeywordName}));
    EXPECT_EQ(nullptr, FindVariant(result, kShaderPlatformMetal, 2, {kProceduralInstancingKeywordName}));
    EXPECT_NE(nullptr, FindVariant(result, kShaderPlatformMetal, 1, {}));
    EXPECT_NE(nullptr, FindVariant(result, kShaderPlatformMetal, 2, {}));
    // Records: the base variant's GLES and Metal, then the variant's GLES record in each stage.
    ASSERT_EQ(pass.progVertex.m_SubPrograms.size(), 3u);
    ASSERT_EQ(pass.progFragment.m_SubPrograms.size(), 3u);
    const ShaderSourceSubProgram& vertexRecord = pass.progVertex.m_SubPrograms[2];
    EXPECT_EQ(vertexRecord.platform, kShaderPlatformGLES3);
    EXPECT_EQ(vertexRecord.m_GlobalKeywords, (std::vector<std::string>{kProceduralInstancingKeywordName}));
    EXPECT_EQ(vertexRecord.m_BlobIndex, instanced->blobIndex);
    EXPECT_EQ(pass.progFragment.m_SubPrograms[2].m_BlobIndex, kShaderNoBlobEntry);
}

TEST(ProceduralInstancingCompiler, TheOtherVariantsAreWhatTheyAreWithoutIt)
{
    ShaderCompileResult with, without;
    ASSERT_TRUE(CompileShaderSource("instanced.shader", InstancedFixture(true), with)) << Errors(with);
    ASSERT_TRUE(CompileShaderSource("instanced.shader", InstancedFixture(false), without)) << Errors(without);
    EXPECT_FALSE(without.shader.m_ParsedForm.m_SubShaders[0].m_Passes[0].m_HasProceduralInstancingVariant);
    for (const auto& [platform, stage] : {std::pair{kShaderPlatformGLES3, 0}, std::pair{kShaderPlatformMetal, 1},
                                          std::pair{kShaderPlatformMetal, 2}})
    {
        SCOPED_TRACE(stage);
        const CompiledShaderProgram* a = FindVariant(with, platform, stage, {});
        const CompiledShaderProgram* b = FindVariant(without, platform, stage, {});
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(a->text, b->text);
        EXPECT_EQ(a->entry.code, b->entry.code);
    }
    const CompiledShaderProgram* plain = FindVariant(with, kShaderPlatformGLES3, 0, {});
    EXPECT_EQ(plain->text.rfind("#ifdef VERTEX\n#version 300 es", 0), 0u) << plain->text;
}

TEST(ProceduralInstancingCompiler, ContentParticleShaderHasTheVariant)
{
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderFile(std::string(TEVRA_SHADERS_FOLDER) + "/Particles-AlphaBlended.shader", result))
        << Errors(result);
    EXPECT_TRUE(result.shader.m_ParsedForm.m_SubShaders[0].m_Passes[0].m_HasProceduralInstancingVariant);
    const CompiledShaderProgram* instanced =
        FindVariant(result, kShaderPlatformGLES3, 0, {kProceduralInstancingKeywordName});
    ASSERT_NE(nullptr, instanced);
    std::string log;
    EXPECT_TRUE(ValidateEs310(instanced->text, log)) << log << instanced->text;
    for (const char* name : {"tevra_ParticleInstanceData", "tevra_BaseInstanceID", "tevra_ParticleUseMeshColors",
                             "tevra_ParticleUVShiftData"})
        EXPECT_NE(instanced->text.find(name), std::string::npos) << name;
}

TEST(ProceduralInstancingCompiler, BuffersAreRefusedOutsideTheVariantsVertexStage)
{
    // A fragment stage reading a buffer, in the variant and (so) in the base variant.
    ShaderCompileResult fragment;
    EXPECT_FALSE(CompileShaderSource("fragment.shader", InstancedFixture(true, true), fragment));
    ASSERT_FALSE(fragment.errors.empty());
    EXPECT_NE(fragment.errors[0].find("storage buffers and images are not supported"), std::string::npos)
        << fragment.errors[0];

    // A pass without the variant that reads a buffer anyway.
    std::string text = InstancedFixture(false);
    text.replace(text.find("#ifdef PROCEDURAL_INSTANCING_ON"), 31, "#if 1");
    text.replace(text.find("#ifdef PROCEDURAL_INSTANCING_ON"), 31, "#if 1");
    ShaderCompileResult plain;
    EXPECT_FALSE(CompileShaderSource("plain.shader", text, plain));
    ASSERT_FALSE(plain.errors.empty());
    EXPECT_NE(plain.errors[0].find("plain.shader:4: storage buffers and images are not supported"), std::string::npos)
        << plain.errors[0];
}
