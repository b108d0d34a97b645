// The offline shader compiler: the built-in and game shaders compile, their GLSL ES texts pass
// glslang as ES 3.00, their Metal blobs name entries that exist, errors carry file and line, keyword
// sets make the declared variants, and reflection lands where the program entry layout puts it.
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <gtest/gtest.h>
#include <lz4.h>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/ShaderCompiler.h"
#include "DataBuilder/ShaderSourceParser.h"
#include "Runtime/GfxDevice/ShaderSourceUtility.h"

namespace
{
// File names below the shaders folder. A shader listed here must have GLSL ES 3.00 texts in all
// its variants and a pair of Metal programs for each. One with a procedural-instancing variant
// does not fit, as that variant is ES 3.10 and has no Metal programs.
const char* const kEveryContentShader[] = {"Internal-ErrorShader.shader", "Internal-Clear.shader",
                                       "Internal-Colored.shader", "Unlit.shader", "Standard.shader", "Lit.shader"};

std::string ContentShaderPath(const char* name)
{
    return std::string(TEVRA_SHADERS_FOLDER) + "/" + name;
}

// An independent reading of one program entry, following the layout field by field.
struct EntryReader
{
    // Only a reference is kept, so the bytes must outlive the reader.
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    // Once false it stays false. Callers may therefore read a whole run of fields and check only
    // at the end.
    bool ok = true;

    uint32_t U32()
    {
        if (pos + 4 > bytes.size())
        {
            ok = false;
            return 0;
        }
        // Puts the value together from little-endian bytes, whatever the byte order of the
        // machine: 11 00 00 00 in hexadecimal becomes 0x11.
        uint32_t v = uint32_t(bytes[pos]) | uint32_t(bytes[pos + 1]) << 8 | uint32_t(bytes[pos + 2]) << 16 |
                     uint32_t(bytes[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    std::string Text()
    {
        uint32_t n = U32();
        // The length comes from the data, so it is checked before the copy. After a failed read of
        // the length itself, the text is empty as well.
        if (!ok || pos + n > bytes.size())
        {
            ok = false;
            return {};
        }
        std::string s(bytes.begin() + long(pos), bytes.begin() + long(pos + n));
        // The next field starts on a multiple of four: a text of 5 bytes moves on by 8, one of 8
        // bytes also by 8, and an empty one by nothing. The padding is not checked against the end
        // here, but a missing one shows up as an end position beyond the entry's size.
        pos += (n + 3) / 4 * 4;
        return s;
    }
};

// One uniform of an entry. In a constant buffer `index` is its byte offset there, as the 64 of the
// second matrix in the reflection test shows.
struct ReadParam
{
    std::string name;
    uint32_t type, rows, cols, isMatrix, arraySize, index;
};
// A set of uniforms. The first group of an entry holds those outside constant buffers and may be
// empty; in the Metal entries a following group is a named constant buffer, whose size is in
// bytes.
struct ReadGroup
{
    std::string name;
    uint32_t size;
    std::vector<ReadParam> params;
};
// Something the program binds. Kind 0 is a texture, with its unit in `index` and its sampler in
// `extra`; kind 1 is a constant buffer, with its slot in `index`.
struct ReadResource
{
    std::string name;
    uint32_t kind, index, extra, flags;
};
// A program entry taken apart. The other fields mean something only when `ok` is true, and
// `endPos` lets a test check that no bytes are left over.
struct ReadEntry
{
    uint32_t version = 0, type = 0;
    std::vector<std::string> global, local;
    std::vector<uint8_t> code;
    uint32_t sourceMap = 0;
    std::vector<std::pair<uint32_t, uint32_t>> channels;
    std::vector<ReadGroup> groups;
    std::vector<ReadResource> resources;
    bool ok = false;
    size_t endPos = 0;
};

// Reads the fields strictly in stored order, since nothing in an entry says where a later field
// begins: one word too many or too few shifts all that follows. Every loop also stops on a failed
// read, so a wild count from damaged bytes does not keep it running. Empty input gives `ok` false.
ReadEntry ReadProgramEntry(const std::vector<uint8_t>& bytes)
{
    ReadEntry e;
    EntryReader r{bytes};
    e.version = r.U32();
    e.type = r.U32();
    // Four words that no test looks at; they are read only to move past them.
    for (int i = 0; i < 4; ++i)
        r.U32();
    // The count is read once, in the loop's initializer, ahead of the elements. The other lists
    // follow the same pattern.
    for (uint32_t n = r.U32(), i = 0; r.ok && i < n; ++i)
        e.global.push_back(r.Text());
    for (uint32_t n = r.U32(), i = 0; r.ok && i < n; ++i)
        e.local.push_back(r.Text());
    // Code is stored like a text, with length and padding. A std::string keeps zero bytes, so this
    // also works for the binary Metal blobs.
    std::string code = r.Text();
    e.code.assign(code.begin(), code.end());
    e.sourceMap = r.U32();
    for (uint32_t n = r.U32(), i = 0; r.ok && i < n; ++i)
    {
        uint32_t s = r.U32();
        // The pair is a vertex channel and the program input it feeds, such as {4, 17}.
        e.channels.push_back({s, r.U32()});
    }
    // Shares the reader by reference, so each call moves the one position on by a whole parameter.
    auto param = [&r]() {
        ReadParam p;
        p.name = r.Text();
        p.type = r.U32();
        p.rows = r.U32();
        p.cols = r.U32();
        p.isMatrix = r.U32();
        p.arraySize = r.U32();
        p.index = r.U32();
        return p;
    };
    for (uint32_t n = r.U32(), g = 0; r.ok && g < n; ++g)
    {
        // The parameter count follows the group's name and size, and the structure count comes
        // only after the last parameter.
        ReadGroup group;
        group.name = r.Text();
        group.size = r.U32();
        for (uint32_t c = r.U32(), i = 0; r.ok && i < c; ++i)
            group.params.push_back(param());
        uint32_t structs = r.U32();
        if (structs != 0)
            r.ok = false; // the compiler refuses structures
        e.groups.push_back(group);
    }
    for (uint32_t n = r.U32(), i = 0; r.ok && i < n; ++i)
    {
        ReadResource res;
        res.name = r.Text();
        res.kind = r.U32();
        res.index = r.U32();
        res.extra = r.U32();
        // Only textures are followed by a fourth word. Reading one for a constant buffer would
        // swallow the start of the next resource.
        res.flags = res.kind == 0 ? r.U32() : 0;
        e.resources.push_back(res);
    }
    e.ok = r.ok;
    e.endPos = r.pos;
    return e;
}

// Gives null for a name that is not there. The pointer goes into the group's own vector, so it
// lasts only as long as the group is alive and unchanged.
const ReadParam* FindParam(const ReadGroup& g, const std::string& name)
{
    for (const ReadParam& p : g.params)
        if (p.name == name)
            return &p;
    return nullptr;
}

// The kind is part of the search, so a constant buffer is not taken for a texture of the same
// name.
const ReadResource* FindResource(const ReadEntry& e, const std::string& name, uint32_t kind)
{
    for (const ReadResource& r : e.resources)
        if (r.name == name && r.kind == kind)
            return &r;
    return nullptr;
}

// A validating compile of the two GLSL ES stages by glslang, and their link, without code
// generation.
bool ValidateEsProgram(const std::string& vertex, const std::string& fragment, std::string& log)
{
    // "#version 300 es" is 15 characters long and has to be the very first text of a stage, so
    // callers strip leading blanks before they come here. A shorter text simply compares as
    // different.
    for (const std::string* text : {&vertex, &fragment})
        if (text->compare(0, 15, "#version 300 es") != 0)
        {
            log = "a stage does not start with #version 300 es";
            return false;
        }
    glslang::InitializeProcess();
    bool ok = true;
    {
        // The inner block is there for the lifetimes: the shaders and the program are destroyed at
        // its end, before FinalizeProcess takes down what glslang set up for the process.
        glslang::TShader vs(EShLangVertex);
        glslang::TShader fs(EShLangFragment);
        // glslang keeps these pointers and does not copy the text, so the arrays and both strings
        // have to live until parsing is over.
        const char* vsStrings[] = {vertex.c_str()};
        const char* fsStrings[] = {fragment.c_str()};
        vs.setStrings(vsStrings, 1);
        fs.setStrings(fsStrings, 1);
        // Plain GLSL without a client API, so the texts are judged by the rules of the language
        // and not by those for making SPIR-V.
        vs.setEnvInput(glslang::EShSourceGlsl, EShLangVertex, glslang::EShClientNone, 0);
        fs.setEnvInput(glslang::EShSourceGlsl, EShLangFragment, glslang::EShClientNone, 0);
        // The 100 is only the version for a text that names none, which the check above rules out.
        // When the vertex stage fails, the fragment stage is not parsed and adds nothing to the
        // log.
        ok = vs.parse(GetDefaultResources(), 100, ENoProfile, false, false, EShMsgDefault) &&
             fs.parse(GetDefaultResources(), 100, ENoProfile, false, false, EShMsgDefault);
        log = std::string(vs.getInfoLog()) + fs.getInfoLog();
        if (ok)
        {
            glslang::TProgram program;
            program.addShader(&vs);
            program.addShader(&fs);
            // Linking finds what neither stage shows alone, such as an input of the fragment stage
            // whose type differs from the vertex stage's output. Its log then replaces that of the
            // parsing.
            ok = program.link(EShMsgDefault);
            log = program.getInfoLog();
        }
    }
    glslang::FinalizeProcess();
    return ok;
}

// The entry bytes of blob index `index` in the decompressed part of `platform`.
std::vector<uint8_t> PartEntry(const ShaderSourceCompiled& shader, uint32_t platform, uint32_t index)
{
    // Finds the platform's part, then follows the part's own table to the entry. Each failure
    // gives an empty vector, which ReadProgramEntry turns into `ok` false, so the tests need only
    // one check.
    for (size_t i = 0; i < shader.platforms.size(); ++i)
    {
        if (shader.platforms[i] != platform)
            continue;
        const std::vector<uint8_t>& part = shader.decompressedParts[i];
        EntryReader r{part};
        uint32_t count = r.U32();
        if (index >= count)
            return {};
        // Past the count stand pairs of offset and size, 8 bytes each: the pair of entry 2 starts
        // at 4 + 8 * 2 = 20.
        r.pos = 4 + 8 * size_t(index);
        uint32_t offset = r.U32();
        uint32_t size = r.U32();
        // Entries have to start on a multiple of four. The sum is made in size_t, so that two
        // large 32-bit values do not wrap round on a 64-bit machine and pass as small.
        if (!r.ok || offset % 4 != 0 || size_t(offset) + size > part.size())
            return {};
        return std::vector<uint8_t>(part.begin() + offset, part.begin() + offset + size);
    }
    return {};
}

// Each uniform has its part in the test: the matrices stand at file scope but only the vertex
// stage reads them, `_MainTex_ST` is the vertex stage's own, `_Cutoff`, `_Color` and `_MainTex`
// are the fragment stage's own, and nothing reads `_Unused`. The order of the declarations sets
// the expected offsets, so it cannot change freely.
const char kReflectionFixture[] = R"(#pragma tevra shader "Test/Reflection"
#pragma tevra property _Color color "Colour" 1 0.5 0.25 1
#pragma tevra property _MainTex texture "Texture" 2D white
uniform mat4 tevra_ObjectToWorld;
uniform mat4 tevra_MatrixVP;
uniform sampler2D _Unused;
#pragma tevra subshader
#pragma tevra pass "P"
#ifdef VERTEX
uniform vec4 _MainTex_ST;
in vec4 in_POSITION0;
in vec2 in_TEXCOORD0;
out vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = tevra_MatrixVP * (tevra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform float _Cutoff;
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 SV_Target0;
void main()
{
    vec4 c = texture(_MainTex, vs_TEXCOORD0) * _Color;
    if (c.a < _Cutoff) discard;
    SV_Target0 = c;
}
#endif
)";

// Stage 0 is the single GLES program with both stages, 1 the Metal vertex and 2 the Metal fragment
// program. Keywords are ignored: in a shader with several variants or passes this gives the first
// match.
const CompiledShaderProgram* FindProgram(const ShaderCompileResult& r, uint32_t platform, int stage)
{
    for (const CompiledShaderProgram& p : r.programs)
        if (p.platform == platform && p.stage == stage)
            return &p;
    return nullptr;
}
} // namespace

TEST(ShaderCompiler, EveryContentShaderCompilesToValidGlslEsAndMetalBlobs)
{
    for (const char* name : kEveryContentShader)
    {
        SCOPED_TRACE(name);
        ShaderCompileResult result;
        // Kept in a variable, so that the errors can be collected for the message before the
        // assertion ends the test.
        bool ok = CompileShaderFile(ContentShaderPath(name), result);
        std::string errors;
        for (const std::string& e : result.errors)
            errors += e + "\n";
        ASSERT_TRUE(ok) << errors;
        ASSERT_EQ(result.shader.platforms, (std::vector<uint32_t>{kShaderPlatformGLES3, kShaderPlatformMetal}));
        size_t gles = 0, metal = 0;
        for (const CompiledShaderProgram& p : result.programs)
        {
            SCOPED_TRACE(p.passName);
            // The entry is taken from the finished part and not from the program record, so the
            // blob index and the part's table are tested along with it.
            std::vector<uint8_t> bytes = PartEntry(result.shader, p.platform, p.blobIndex);
            ReadEntry entry = ReadProgramEntry(bytes);
            ASSERT_TRUE(entry.ok);
            // The reader must stop exactly at the end of the entry: a field that the compiler
            // writes and this reader does not know would leave bytes over.
            EXPECT_EQ(entry.endPos, bytes.size());
            EXPECT_EQ(entry.version, kShaderProgramEntryVersion);
            if (p.platform == kShaderPlatformGLES3)
            {
                ++gles;
                EXPECT_EQ(entry.type, uint32_t(kShaderProgramTypeGLES3));
                EXPECT_EQ(std::string(entry.code.begin(), entry.code.end()), p.text);
                // Cut the text as the back end does, and check each stage.
                core::string afterVertex, rest;
                core::string vs = ExtractIfdefBlocks("VERTEX", core::string(p.text.c_str()), &afterVertex);
                core::string fs = ExtractIfdefBlocks("FRAGMENT", afterVertex, &rest);
                // After both stage blocks are cut out only blanks may remain. Any other text would
                // stand outside the two stages and escape the check by glslang.
                std::string common(rest.c_str());
                EXPECT_EQ(common.find_first_not_of(" \n\t"), std::string::npos) << common;
                std::string log;
                // Cutting out a block can leave a line break at its start, while ValidateEsProgram
                // wants the version first. A text of blanks only becomes empty.
                auto trim = [](std::string s) {
                    s.erase(0, s.find_first_not_of(" \n\t"));
                    return s;
                };
                EXPECT_TRUE(ValidateEsProgram(trim(vs.c_str()), trim(fs.c_str()), log)) << log << p.text;
                EXPECT_NE(std::string(vs.c_str()).find("in_POSITION0"), std::string::npos);
            }
            else
            {
                ++metal;
                ASSERT_EQ(p.platform, kShaderPlatformMetal);
                EXPECT_EQ(entry.type, uint32_t(p.stage == 1 ? kShaderProgramTypeMetalVertex
                                                            : kShaderProgramTypeMetalFragment));
                // The blob: magic, entry name at 36, version 2, source to the end.
                EntryReader blob{entry.code};
                // The blob begins with four little-endian words: the magic number, the offset of
                // the entry name, the version and the offset of the source. Both offsets count
                // from the start of the blob.
                EXPECT_EQ(blob.U32(), 0xF00DCAFEu);
                uint32_t nameOffset = blob.U32();
                EXPECT_EQ(blob.U32(), 2u);
                uint32_t sourceOffset = blob.U32();
                ASSERT_TRUE(blob.ok);
                // Asserted and not just expected, because the lines below form pointers and
                // iterators from these offsets.
                ASSERT_LT(nameOffset, entry.code.size());
                ASSERT_LT(sourceOffset, entry.code.size());
                // The name ends with a zero byte, so it is read as a C string, while the source
                // has no terminator and runs to the end of the blob.
                std::string entryName(reinterpret_cast<const char*>(entry.code.data() + nameOffset));
                std::string source(entry.code.begin() + sourceOffset, entry.code.end());
                EXPECT_EQ(entryName, p.entryName);
                EXPECT_EQ(source, p.text);
                EXPECT_NE(source.find(std::string(p.stage == 1 ? "vertex " : "fragment ")), std::string::npos);
                EXPECT_NE(source.find(" " + entryName + "("), std::string::npos) << source;
            }
        }
        EXPECT_GT(gles, 0u);
        // A GLES program holds both stages in one text, while Metal has a program for each stage.
        // A variant that lost one of its Metal programs would break this count.
        EXPECT_EQ(metal, 2 * gles);
        // Each part decompresses to exactly what was compressed.
        for (size_t i = 0; i < result.shader.platforms.size(); ++i)
        {
            std::vector<char> out(result.shader.decompressedLengths[i]);
            // Returns the number of bytes written, or a negative number for damaged data. The
            // output has exactly the recorded length, so a part that is longer fails and one that
            // is shorter gives a smaller count.
            int n = LZ4_decompress_safe(
                reinterpret_cast<const char*>(result.shader.compressedBlob.data() + result.shader.offsets[i]), out.data(),
                int(result.shader.compressedLengths[i]), int(out.size()));
            ASSERT_EQ(n, int(out.size()));
            EXPECT_EQ(0, memcmp(out.data(), result.shader.decompressedParts[i].data(), out.size()));
        }
    }
}

TEST(ShaderCompiler, SubProgramRecordsPointAtEntriesOfTheirPlatformAndType)
{
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderFile(ContentShaderPath("Standard.shader"), result));
    const ShaderSourceParsedForm& form = result.shader.m_ParsedForm;
    ASSERT_EQ(form.m_SubShaders.size(), 1u);
    ASSERT_EQ(form.m_SubShaders[0].m_Passes.size(), 3u); // lit, shadow caster, meta
    for (const ShaderSourcePass& pass : form.m_SubShaders[0].m_Passes)
    {
        // Bits 1 and 2 stand for the vertex and the fragment program.
        EXPECT_EQ(pass.m_ProgramMask, 6u);
        for (const ShaderSourceProgram* program : {&pass.progVertex, &pass.progFragment})
            for (const ShaderSourceSubProgram& sub : program->m_SubPrograms)
            {
                // On GLES the vertex stage's linked program runs the fragment stage too: the
                // fragment record has the type and keywords but no entry.
                if (program == &pass.progFragment && sub.platform == kShaderPlatformGLES3)
                {
                    EXPECT_EQ(sub.m_BlobIndex, kShaderNoBlobEntry);
                    EXPECT_EQ(sub.m_GpuProgramType, kShaderProgramTypeGLES3);
                    continue;
                }
                // Follows a record to its bytes as a reader of the shader would. Type and keywords
                // are stored twice, in the record and in the entry, and the two must agree, or a
                // variant would be chosen by one set of keywords and run the code of another.
                ReadEntry entry = ReadProgramEntry(PartEntry(result.shader, sub.platform, sub.m_BlobIndex));
                ASSERT_TRUE(entry.ok);
                EXPECT_EQ(entry.type, uint32_t(sub.m_GpuProgramType));
                EXPECT_EQ(entry.global, sub.m_GlobalKeywords);
                EXPECT_EQ(entry.local, sub.m_LocalKeywords);
            }
    }
    // The tags of a pass are kept in the pass and again in its state, and both copies have to be
    // filled.
    EXPECT_EQ(form.m_SubShaders[0].m_Passes[1].m_Tags.at("LightMode"), "ShadowCaster");
    EXPECT_EQ(form.m_SubShaders[0].m_Passes[1].m_State.m_Tags.at("LightMode"), "ShadowCaster");
    EXPECT_EQ(form.m_SubShaders[0].m_Passes[0].m_State.m_Name, "VERTEXLIT");
    EXPECT_EQ(form.m_SubShaders[0].m_Tags.at("Queue"), "Geometry");
    EXPECT_EQ(form.m_SubShaders[0].m_LOD, 150);
    ASSERT_EQ(form.m_Props.size(), 2u);
    EXPECT_EQ(form.m_Props[1].m_Name, "_MainTex");
    EXPECT_EQ(form.m_Props[1].m_Type, 4);
    EXPECT_EQ(form.m_Props[1].m_DefTexture.m_DefaultName, "white");
    EXPECT_EQ(form.m_Props[1].m_DefTexture.m_TexDim, 2);
    EXPECT_EQ(form.m_FallbackName, "Unlit/Texture");
}

// The clear flags select the pass: colour bit 1, depth bit 2, stencil bit 4.
TEST(ShaderCompiler, ClearShaderPassesFollowTheClearFlags)
{
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderFile(ContentShaderPath("Internal-Clear.shader"), result));
    ASSERT_EQ(result.shader.m_ParsedForm.m_SubShaders.size(), 1u);
    const std::vector<ShaderSourcePass>& passes = result.shader.m_ParsedForm.m_SubShaders[0].m_Passes;
    // Three flags give 2 * 2 * 2 = 8 combinations, and the flags' value is itself the index of the
    // pass. Putting the passes in another order would clear the wrong targets.
    ASSERT_EQ(passes.size(), 8u);
    for (int flags = 0; flags < 8; ++flags)
    {
        SCOPED_TRACE(flags);
        const ShaderSourceState& s = passes[size_t(flags)].m_State;
        // For flags 5, colour and stencil, the pass writes all channels with mask 15, leaves depth
        // alone with zWrite 0, and takes its stencil reference from `_Stencil`. The depth test and
        // the culling are the same in all eight.
        EXPECT_EQ(s.rtBlend[0].colMask.val, (flags & 1) ? 15.0f : 0.0f);
        EXPECT_EQ(s.zWrite.val, (flags & 2) ? 1.0f : 0.0f);
        EXPECT_EQ(s.zTest.val, 8.0f);
        EXPECT_EQ(s.culling.val, 0.0f);
        EXPECT_EQ(s.stencilRef.name, (flags & 4) ? "_Stencil" : "");
        EXPECT_EQ(s.stencilOp.pass.val, (flags & 4) ? 2.0f : 0.0f);
    }
}

TEST(ShaderCompiler, ReflectionLandsWhereTheEntryLayoutPutsIt)
{
    ShaderCompileResult result;
    // The message after the assertion is evaluated only when it fails, so errors[0] is not touched
    // after a successful compile.
    ASSERT_TRUE(CompileShaderSource("reflection.shader", kReflectionFixture, result)) << result.errors[0];

    const CompiledShaderProgram* mv = FindProgram(result, kShaderPlatformMetal, 1);
    const CompiledShaderProgram* mf = FindProgram(result, kShaderPlatformMetal, 2);
    const CompiledShaderProgram* gl = FindProgram(result, kShaderPlatformGLES3, 0);
    ASSERT_TRUE(mv && mf && gl);
    ReadEntry vertex = ReadProgramEntry(PartEntry(result.shader, kShaderPlatformMetal, mv->blobIndex));
    ReadEntry fragment = ReadProgramEntry(PartEntry(result.shader, kShaderPlatformMetal, mf->blobIndex));
    ReadEntry gles = ReadProgramEntry(PartEntry(result.shader, kShaderPlatformGLES3, gl->blobIndex));
    ASSERT_TRUE(vertex.ok && fragment.ok && gles.ok);

    // Vertex inputs: position and the first texture coordinate, as inputs 13 + channel.
    EXPECT_EQ(vertex.channels, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 13}, {4, 17}}));
    // One bit for each channel in use: channels 0 and 4 give 1 + 16 = 0x11.
    EXPECT_EQ(vertex.sourceMap, 0x11u);
    EXPECT_NE(mv->text.find("[[attribute(0)]]"), std::string::npos);
    EXPECT_NE(mv->text.find("[[attribute(4)]]"), std::string::npos);
    // Both platforms share one numbering of the inputs, although only the Metal text carries it as
    // attribute numbers.
    EXPECT_EQ(gles.channels, vertex.channels);

    // Vertex globals: std140 in declaration order, two matrices and a vector.
    ASSERT_EQ(vertex.groups.size(), 2u);
    EXPECT_TRUE(vertex.groups[0].params.empty());
    EXPECT_EQ(vertex.groups[1].name, "VGlobals");
    // Each mat4 takes 64 bytes, so the matrices lie at 0 and 64, the vec4 follows at 128, and the
    // block ends at 128 + 16 = 144.
    EXPECT_EQ(vertex.groups[1].size, 144u);
    const ReadParam* vp = FindParam(vertex.groups[1], "tevra_MatrixVP");
    const ReadParam* st = FindParam(vertex.groups[1], "_MainTex_ST");
    ASSERT_TRUE(vp && st);
    EXPECT_EQ(vp->isMatrix, 1u);
    EXPECT_EQ(vp->rows, 4u);
    EXPECT_EQ(vp->cols, 4u);
    EXPECT_EQ(vp->index, 64u);
    EXPECT_EQ(st->isMatrix, 0u);
    EXPECT_EQ(st->cols, 4u);
    EXPECT_EQ(st->index, 128u);
    const ReadResource* vcb = FindResource(vertex, "VGlobals", 1);
    ASSERT_TRUE(vcb);
    // The block's layout is in the group; this resource of the same name says to which slot it is
    // bound.
    EXPECT_EQ(vcb->index, 0u);
    // The vertex stage reads no texture; nobody reads "_Unused".
    EXPECT_EQ(vertex.resources.size(), 1u);
    EXPECT_FALSE(FindResource(fragment, "_Unused", 0));
    EXPECT_FALSE(FindResource(gles, "_Unused", 0));

    // Fragment: a float and a colour in its globals, the texture with its sampler.
    ASSERT_EQ(fragment.groups.size(), 2u);
    EXPECT_EQ(fragment.groups[1].name, "FGlobals");
    // The file-scope matrices sit in the fragment's block too, but the stage does not read them:
    // they take their room and are not listed.
    const ReadParam* cutoff = FindParam(fragment.groups[1], "_Cutoff");
    const ReadParam* colour = FindParam(fragment.groups[1], "_Color");
    ASSERT_TRUE(cutoff && colour);
    EXPECT_EQ(fragment.groups[1].params.size(), 2u);
    EXPECT_EQ(cutoff->cols, 1u);
    // The two unread matrices fill bytes 0 to 127, so the float lies at 128. A vec4 has to start
    // on a multiple of 16, which moves the colour from 132 to 144 and ends the block at 160.
    EXPECT_EQ(cutoff->index, 128u);
    EXPECT_EQ(colour->cols, 4u);
    EXPECT_EQ(colour->index, 144u);
    EXPECT_EQ(fragment.groups[1].size, 160u);
    const ReadResource* tex = FindResource(fragment, "_MainTex", 0);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->index, 0u);
    EXPECT_EQ(tex->extra, 0u);
    EXPECT_EQ(tex->flags, 2u << 1); // 2D, not multisampled
    EXPECT_NE(mf->text.find("[[texture(0)]]"), std::string::npos);
    EXPECT_NE(mf->text.find("[[sampler(0)]]"), std::string::npos);

    // GLES: every plain uniform of both stages outside constant buffers, the texture on unit 0
    // without a sampler of its own.
    ASSERT_EQ(gles.groups.size(), 1u);
    for (const char* name : {"tevra_ObjectToWorld", "tevra_MatrixVP", "_MainTex_ST", "_Cutoff", "_Color"})
        EXPECT_TRUE(FindParam(gles.groups[0], name)) << name;
    // Together with the names above this fixes the list exactly: `tevra_ObjectToWorld` and the
    // others once each, and neither the sampler nor the unread `_Unused` among them.
    EXPECT_EQ(gles.groups[0].params.size(), 5u);
    const ReadResource* glTex = FindResource(gles, "_MainTex", 0);
    ASSERT_TRUE(glTex);
    EXPECT_EQ(glTex->index, 0u);
    // All bits set stands for no sampler of its own, whereas the Metal entry above names sampler
    // 0.
    EXPECT_EQ(glTex->extra, 0xFFFFFFFFu);
    EXPECT_NE(gl->text.find("uniform vec4 _Color;"), std::string::npos) << gl->text;
    // The back end binds inputs by name: no explicit input locations.
    EXPECT_EQ(gl->text.find("layout(location = 0) in"), std::string::npos) << gl->text;
}

TEST(ShaderCompiler, SyntaxErrorNamesFileLineAndGlslangText)
{
    const std::string text = "#pragma tevra shader \"Test/Broken\"\n"
                             "#pragma tevra subshader\n"
                             "#pragma tevra pass \"P\"\n"
                             "#pragma tevra keywords _ A B\n"
                             "#ifdef VERTEX\n"
                             "in vec4 in_POSITION0;\n"
                             "void main() { gl_Position = in_POSITION0; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "layout(location = 0) out vec4 c;\n"
                             "void main() { c = undeclaredThing; }\n"
                             "#endif\n";
    ShaderCompileResult result;
    EXPECT_FALSE(CompileShaderSource("Content/Shaders/Broken.shader", text, result));
    ASSERT_FALSE(result.errors.empty());
    const std::string& e = result.errors[0];
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the text. The same form is used throughout these tests.
    EXPECT_EQ(e.rfind("Content/Shaders/Broken.shader:11: ", 0), 0u) << e;
    EXPECT_NE(e.find("'undeclaredThing' : undeclared identifier"), std::string::npos) << e;
    // Reported for the first variant, not again for each keyword.
    for (const std::string& error : result.errors)
        EXPECT_NE(error.find(": pass P (no keywords) fragment: "), std::string::npos) << error;
    // A failed compile must not leave a blob that a caller might store.
    EXPECT_TRUE(result.shader.compressedBlob.empty());
}

TEST(ShaderCompiler, SyntaxErrorFixtureNamesItsFile)
{
    const std::string path = std::string(TEVRA_SHADER_FIXTURES_FOLDER) + "/SyntaxError.shader";
    ShaderCompileResult result;
    EXPECT_FALSE(CompileShaderFile(path, result));
    ASSERT_FALSE(result.errors.empty());
    // The path appears in the message just as it was handed in, so an editor or a build log can
    // open the file from it.
    EXPECT_EQ(result.errors[0].rfind(path + ":14: pass BROKEN (no keywords) fragment: ", 0), 0u) << result.errors[0];
    EXPECT_NE(result.errors[0].find("syntax error"), std::string::npos) << result.errors[0];
}

TEST(ShaderCompiler, PragmaErrorsNameFileAndLine)
{
    struct Case
    {
        const char* directive;
        const char* expected;
    };
    // Every directive is put after the same three lines, inside an open pass. That place is itself
    // the fault of some rows: `lod` and `property` are well formed, but come too late there.
    const Case cases[] = {
        {"#pragma tevra shine bright", "unknown directive 'shine'"},
        {"#pragma tevra state ztest sometimes", "bad value 'sometimes' for state 'ztest'"},
        {"#pragma tevra state cull [9x]", "bad property name '9x'"},
        {"#pragma tevra state wobble on", "unknown state 'wobble'"},
        {"#pragma tevra state colmask rgbx", "bad value 'rgbx' for state 'colmask'"},
        {"#pragma tevra state blend one", "`state blend` takes off, two factors or four factors"},
        {"#pragma tevra state stencil pass explode", "bad value 'explode' for state 'stencil pass'"},
        {"#pragma tevra tags LightMode", "bad tag 'LightMode'"},
        {"#pragma tevra keywords A-B", "bad keyword 'A-B'"},
        {"#pragma tevra keywords A A", "keyword 'A' is listed twice"},
        {"#pragma tevra lod 10", "`lod` belongs to a sub-shader, before its first pass"},
        {"#pragma tevra property _X color \"X\" 1 1", "properties come before the first sub-shader"},
        {"#pragma tevra pass \"Unclosed", "unterminated quoted text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.directive);
        const std::string text = std::string("#pragma tevra shader \"T\"\n#pragma tevra subshader\n"
                                             "#pragma tevra pass \"P\"\n") +
                                 c.directive + "\n";
        ShaderSourceFile file;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseShaderSource("dir/t.shader", text, file, errors));
        // Exactly one error: a bad directive must not set off others that hide the real cause.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("dir/t.shader:4: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
    // Faults of the shape of the whole file.
    const Case files[] = {
        {"#pragma tevra subshader\n", "dir/t.shader:1: the first directive must be `shader"},
        {"#pragma tevra shader \"T\"\n", "dir/t.shader:2: the shader has no sub-shader"},
        {"#pragma tevra shader \"T\"\n#pragma tevra subshader\n", "dir/t.shader:2: the sub-shader has no pass"},
        {"#pragma tevra shader \"T\"\n#pragma tevra subshader\nvoid f();\n#pragma tevra pass \"P\"\n",
         "dir/t.shader:3: code outside a pass"},
        {"#pragma tevra shader \"T\"\n#pragma tevra property _C colour \"C\" 1 1 1 1\n",
         "dir/t.shader:2: unknown property type 'colour'"},
        {"#pragma tevra shader \"T\"\n#pragma tevra property _R range \"R\" 0 1 2\n",
         "dir/t.shader:2: bad default value of property '_R'"},
    };
    for (const Case& c : files)
    {
        SCOPED_TRACE(c.directive);
        ShaderSourceFile file;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseShaderSource("dir/t.shader", c.directive, file, errors));
        // One fault in the shape of a file may bring further errors with it, so the expected one
        // may stand anywhere in the list.
        bool found = false;
        for (const std::string& e : errors)
            found = found || e.rfind(c.expected, 0) == 0;
        EXPECT_TRUE(found) << (errors.empty() ? std::string("no error") : errors[0]);
    }
    // A zero byte would end the code that glslang sees.
    const char withZero[] = "#pragma tevra shader \"T\"\nvoid f();\0\n";
    ShaderSourceFile file;
    std::vector<std::string> errors;
    // The length is given because a string made from the bare pointer would end at the zero byte
    // and hide the fault. One is taken off for the terminator that the compiler adds to the
    // literal.
    EXPECT_FALSE(ParseShaderSource("dir/t.shader", std::string(withZero, sizeof(withZero) - 1), file, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "dir/t.shader:2: a zero byte: shader files are text");
}

TEST(ShaderCompiler, StateValuesAreConstantsOrProperties)
{
    const char text[] = "#pragma tevra shader \"T\"\n#pragma tevra subshader\n#pragma tevra pass \"P\"\n"
                        "#pragma tevra state blend srcalpha oneminussrcalpha one zero\n"
                        "#pragma tevra state cull [_Cull]\n"
                        "#pragma tevra state colmask rgb\n"
                        "#pragma tevra state offset -1 [_Units]\n"
                        "#pragma tevra state stencil comp notequal\n";
    ShaderSourceFile file;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseShaderSource("t.shader", text, file, errors)) << errors[0];
    const ShaderSourceState& s = file.subShaders[0].passes[0].pass.m_State;
    // Four factors are colour source, colour destination, alpha source and alpha destination. Here
    // srcalpha is stored as 5, oneminussrcalpha as 10, one as 1 and zero as 0.
    EXPECT_EQ(s.rtBlend[0].srcBlend.val, 5.0f);
    EXPECT_EQ(s.rtBlend[0].destBlend.val, 10.0f);
    EXPECT_EQ(s.rtBlend[0].srcBlendAlpha.val, 1.0f);
    EXPECT_EQ(s.rtBlend[0].destBlendAlpha.val, 0.0f);
    EXPECT_EQ(s.culling.name, "_Cull");
    // All four channels give 15, as the clear shader shows, and leaving out alpha gives 14, so
    // alpha is the lowest bit.
    EXPECT_EQ(s.rtBlend[0].colMask.val, 14.0f);
    EXPECT_EQ(s.offsetFactor.val, -1.0f);
    // The name decides whether a value is a constant or comes from a property, so a constant must
    // leave it empty. One directive may mix both kinds, as the two offsets do.
    EXPECT_TRUE(s.offsetFactor.name.empty());
    EXPECT_EQ(s.offsetUnits.name, "_Units");
    // `stencil comp` without a side sets the front and the back faces together.
    EXPECT_EQ(s.stencilOpFront.comp.val, 6.0f);
    EXPECT_EQ(s.stencilOpBack.comp.val, 6.0f);
    // What the pass did not name keeps the opaque defaults.
    EXPECT_EQ(s.zTest.val, 4.0f);
    EXPECT_EQ(s.zWrite.val, 1.0f);
}

TEST(ShaderCompiler, VariantsFollowTheKeywordSets)
{
    // Two sets of two choices make four variants. `_` stands for no keyword, and `local` puts the
    // second set's keywords in the local list and not in the global one.
    const char text[] = R"(#pragma tevra shader "Test/Variants"
#pragma tevra subshader
#pragma tevra pass "P"
#pragma tevra keywords RED GREEN
#pragma tevra keywords local _ BRIGHT
#ifdef VERTEX
in vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 c;
void main()
{
#ifdef RED
    c = vec4(1.0, 0.0, 0.0, 1.0);
#endif
#ifdef GREEN
    c = vec4(0.0, 1.0, 0.0, 1.0);
#endif
#ifdef BRIGHT
    c *= 2.0;
#endif
}
#endif
)";
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderSource("variants.shader", text, result)) << result.errors[0];
    struct Expected
    {
        std::vector<std::string> global, local;
        const char* colour;
        bool bright;
    };
    // In the order the compiler must produce: the first set changes slowest, the last one fastest.
    const Expected expected[] = {
        {{"RED"}, {}, "float4(1.0, 0.0, 0.0, 1.0)", false},
        {{"RED"}, {"BRIGHT"}, "float4(1.0, 0.0, 0.0, 1.0)", true},
        {{"GREEN"}, {}, "float4(0.0, 1.0, 0.0, 1.0)", false},
        {{"GREEN"}, {"BRIGHT"}, "float4(0.0, 1.0, 0.0, 1.0)", true},
    };
    std::vector<const CompiledShaderProgram*> fragments;
    // The Metal fragment programs are used because there is one for each variant and its text
    // holds only the fragment stage, where the keywords take effect.
    for (const CompiledShaderProgram& p : result.programs)
        if (p.platform == kShaderPlatformMetal && p.stage == 2)
            fragments.push_back(&p);
    ASSERT_EQ(fragments.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(fragments[i]->globalKeywords, expected[i].global);
        EXPECT_EQ(fragments[i]->localKeywords, expected[i].local);
        EXPECT_NE(fragments[i]->text.find(expected[i].colour), std::string::npos) << fragments[i]->text;
        // The source has 2.0 only inside the BRIGHT block, so finding it in the text is the same
        // as the block having been compiled in.
        EXPECT_EQ(fragments[i]->text.find("2.0") != std::string::npos, expected[i].bright);
    }
    const ShaderSourcePass& pass = result.shader.m_ParsedForm.m_SubShaders[0].m_Passes[0];
    // Per variant one GLES and one Metal record in each stage.
    EXPECT_EQ(pass.progVertex.m_SubPrograms.size(), 8u);
    EXPECT_EQ(pass.progFragment.m_SubPrograms.size(), 8u);
    // Records go by variant, GLES before Metal, so record 3 is the Metal one of the second
    // variant, RED with BRIGHT.
    EXPECT_EQ(pass.progFragment.m_SubPrograms[3].m_LocalKeywords, (std::vector<std::string>{"BRIGHT"}));

    // Too many combinations are refused where the set that passes the limit stands.
    std::string many = "#pragma tevra shader \"T\"\n#pragma tevra subshader\n#pragma tevra pass \"P\"\n";
    for (int set = 0; set < 9; ++set)
        many += "#pragma tevra keywords _ K" + std::to_string(set) + "\n";
    ShaderSourceFile file;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseShaderSource("many.shader", many, file, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("many.shader:12: the pass's keyword sets make 512 variants", 0), 0u) << errors[0];
}

// A grab pass is a pass of the grab kind without programs, into the texture it names (none: the
// default one); the passes around it compile as usual. It takes tags, but no states, keywords or
// code.
TEST(ShaderCompiler, GrabPassDirectiveMakesAGrabPassWithoutPrograms)
{
    const char text[] = R"(#pragma tevra shader "Test/Grab"
#pragma tevra subshader
#pragma tevra grabpass _BehindTex
#pragma tevra tags LightMode=Always
#pragma tevra pass "P"
#ifdef VERTEX
in vec4 in_POSITION0;
void main() { gl_Position = in_POSITION0; }
#endif
#ifdef FRAGMENT
uniform sampler2D _BehindTex;
layout(location = 0) out vec4 c;
void main() { c = texture(_BehindTex, vec2(0.5)); }
#endif
#pragma tevra grabpass
)";
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderSource("grab.shader", text, result)) << result.errors[0];
    const std::vector<ShaderSourcePass>& passes = result.shader.m_ParsedForm.m_SubShaders.at(0).m_Passes;
    ASSERT_EQ(passes.size(), 3u);
    // Type 2 is a grab pass and type 0 a pass that draws.
    EXPECT_EQ(passes[0].m_Type, 2);
    EXPECT_EQ(passes[0].m_TextureName, "_BehindTex");
    EXPECT_EQ(passes[0].m_Tags.at("LightMode"), "Always");
    EXPECT_EQ(passes[0].m_ProgramMask, 0u);
    EXPECT_TRUE(passes[0].progVertex.m_SubPrograms.empty());
    EXPECT_TRUE(passes[0].progFragment.m_SubPrograms.empty());
    EXPECT_EQ(passes[1].m_Type, 0);
    // One variant, with one GLES and one Metal record.
    EXPECT_EQ(passes[1].progVertex.m_SubPrograms.size(), 2u) << "the drawing pass keeps its programs";
    EXPECT_EQ(passes[2].m_Type, 2);
    EXPECT_TRUE(passes[2].m_TextureName.empty()) << "no name: the default grab texture";
    // Grab passes count in the numbering though they have no programs, so the drawing pass between
    // them is pass 1 and not pass 0.
    for (const CompiledShaderProgram& p : result.programs)
        EXPECT_EQ(p.pass, 1);

    struct Case
    {
        const char* lines;
        const char* expected;
    };
    const Case cases[] = {
        {"#pragma tevra grabpass _A _B", "dir/t.shader:3: `grabpass` takes at most one texture property name"},
        {"#pragma tevra grabpass \"not a name\"", "dir/t.shader:3: `grabpass` takes at most one texture property name"},
        {"#pragma tevra grabpass\n#pragma tevra state cull off", "dir/t.shader:4: `state` belongs to a pass that draws"},
        {"#pragma tevra grabpass\n#pragma tevra keywords A", "dir/t.shader:4: `keywords` belongs to a pass that draws"},
        {"#pragma tevra grabpass\nvoid f();", "dir/t.shader:4: code in a grab pass"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lines);
        const std::string source = std::string("#pragma tevra shader \"T\"\n#pragma tevra subshader\n") + c.lines + "\n";
        ShaderSourceFile file;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseShaderSource("dir/t.shader", source, file, errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << errors[0];
    }
    ShaderSourceFile file;
    std::vector<std::string> errors;
    // Here no sub-shader is open, which is a different fault from those above, where the grab pass
    // itself is in its proper place.
    EXPECT_FALSE(ParseShaderSource("dir/t.shader", "#pragma tevra shader \"T\"\n#pragma tevra grabpass\n", file, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("dir/t.shader:2: a grab pass belongs to a sub-shader", 0), 0u) << errors[0];
}

TEST(ShaderCompiler, RefusesInputsWithoutChannelAndMissingFiles)
{
    const char text[] = "#pragma tevra shader \"T\"\n#pragma tevra subshader\n#pragma tevra pass \"P\"\n"
                        "#ifdef VERTEX\nin vec4 position;\nvoid main() { gl_Position = position; }\n#endif\n"
                        "#ifdef FRAGMENT\nlayout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    ShaderCompileResult result;
    EXPECT_FALSE(CompileShaderSource("in.shader", text, result));
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors[0].rfind("in.shader:3: vertex input 'position' names no vertex channel", 0), 0u)
        << result.errors[0];

    const char noFragment[] = "#pragma tevra shader \"T\"\n#pragma tevra subshader\n#pragma tevra pass \"P\"\n"
                              "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n";
    // The same result object is used for all the compiles of this test, so each call has to
    // replace the errors of the one before: errors[0] must belong to the latest source.
    EXPECT_FALSE(CompileShaderSource("nf.shader", noFragment, result));
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors[0].rfind("nf.shader:3: pass 'P' needs an `#ifdef VERTEX` and an `#ifdef FRAGMENT` block", 0),
              0u)
        << result.errors[0];

    // Uniforms the entry cannot describe are refused where their pass stands.
    struct Case
    {
        const char* declarations;
        // The expression with which the fragment stage reads the declared value. A declaration
        // alone would not do for the test, since a uniform that no stage reads is left out of the
        // entry, like `_Unused` above.
        const char* use;
        const char* expected;
    };
    const Case cases[] = {
        {"uniform Block { vec4 v; };", "v", "uniform block 'Block': declare uniforms at file scope"},
        {"struct S { vec4 a; }; uniform S s;", "s.a", "uniform 's' is a structure"},
        {"layout(std430, binding = 0) buffer Data { vec4 d[]; };", "d[0]", "storage buffers and images are not supported"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.declarations);
        const std::string source = std::string("#pragma tevra shader \"T\"\n") + c.declarations +
                                   "\n#pragma tevra subshader\n#pragma tevra pass \"P\"\n"
                                   "#ifdef VERTEX\nin vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n"
                                   "#ifdef FRAGMENT\nlayout(location = 0) out vec4 c;\nvoid main() { c = " +
                                   c.use + "; }\n#endif\n";
        EXPECT_FALSE(CompileShaderSource("u.shader", source, result));
        ASSERT_FALSE(result.errors.empty());
        EXPECT_EQ(result.errors[0].rfind("u.shader:4: ", 0), 0u) << result.errors[0];
        EXPECT_NE(result.errors[0].find(c.expected), std::string::npos) << result.errors[0];
    }

    EXPECT_FALSE(CompileShaderFile("/nonexistent/dir/none.shader", result));
    ASSERT_EQ(result.errors.size(), 1u);
    // A file that cannot be read has no line to name, so the path is followed directly by the
    // reason.
    EXPECT_EQ(result.errors[0], "/nonexistent/dir/none.shader: cannot read the file");
}
// A stage that reads nothing of its globals block declares no constant buffer.
TEST(ShaderCompiler, StageWithoutUniformsHasNoConstantBuffer)
{
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderFile(ContentShaderPath("Internal-Clear.shader"), result));
    // The first Metal fragment program of the shader, which belongs to the pass for clear flags 0.
    const CompiledShaderProgram* fragment = FindProgram(result, kShaderPlatformMetal, 2);
    ASSERT_TRUE(fragment);
    ReadEntry entry = ReadProgramEntry(PartEntry(result.shader, kShaderPlatformMetal, fragment->blobIndex));
    ASSERT_TRUE(entry.ok);
    // Only the group for uniforms outside constant buffers is left. An empty buffer listed here
    // would have to be bound at draw time for nothing.
    EXPECT_EQ(entry.groups.size(), 1u);
    EXPECT_TRUE(entry.resources.empty());
    EXPECT_EQ(fragment->text.find("[[buffer("), std::string::npos) << fragment->text;
}

// Metal matches varyings by number: both stages number them by name, so declaring them in
// another order in the fragment stage still connects each to its own.
TEST(ShaderCompiler, MetalVaryingsMatchByName)
{
    // The two stages declare the varyings in opposite orders, and the vertex order is also not the
    // alphabetical one. Numbers given by order of declaration would therefore join vs_Zeta to
    // vs_Alpha.
    const char text[] = R"(#pragma tevra shader "Test/Varyings"
#pragma tevra subshader
#pragma tevra pass "P"
#ifdef VERTEX
in vec4 in_POSITION0;
out vec4 vs_Zeta;
out vec2 vs_Alpha;
void main() { vs_Zeta = in_POSITION0; vs_Alpha = in_POSITION0.xy; gl_Position = in_POSITION0; }
#endif
#ifdef FRAGMENT
in vec2 vs_Alpha;
in vec4 vs_Zeta;
layout(location = 0) out vec4 c;
void main() { c = vs_Zeta + vec4(vs_Alpha, 0.0, 0.0); }
#endif
)";
    ShaderCompileResult result;
    ASSERT_TRUE(CompileShaderSource("varyings.shader", text, result)) << result.errors[0];
    const CompiledShaderProgram* vs = FindProgram(result, kShaderPlatformMetal, 1);
    const CompiledShaderProgram* fs = FindProgram(result, kShaderPlatformMetal, 2);
    ASSERT_TRUE(vs && fs);
    for (const CompiledShaderProgram* p : {vs, fs})
    {
        // Sorted by name, vs_Alpha is 0 and vs_Zeta is 1, and the same pair of numbers has to
        // appear in both texts.
        EXPECT_NE(p->text.find("vs_Alpha [[user(locn0)]]"), std::string::npos) << p->text;
        EXPECT_NE(p->text.find("vs_Zeta [[user(locn1)]]"), std::string::npos) << p->text;
    }

    // A fragment input that the vertex stage does not write is refused.
    std::string missing = text;
    // The 17 and 13 are the lengths of the searched texts and have to change with them. The vertex
    // stage's line says "out vec2", so the first match is the fragment's declaration and the
    // vertex stage goes on writing vs_Alpha.
    missing.replace(missing.find("in vec2 vs_Alpha;"), 17, "in vec2 vs_Beta;");
    missing.replace(missing.find("vec4(vs_Alpha"), 13, "vec4(vs_Beta");
    EXPECT_FALSE(CompileShaderSource("varyings.shader", missing, result));
    ASSERT_FALSE(result.errors.empty());
    EXPECT_NE(result.errors[0].find("vs_Beta"), std::string::npos) << result.errors[0];
}
