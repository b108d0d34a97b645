/*
 * Turns one combined GLSL text into linked GL programs and keeps them as variants sorted by
 * instancing array size. The constructor splits the text into stages, builds the first variant,
 * reflects its parameters and sets up the value cache; IsSupported holds only if all of that
 * succeeds. After that, ApplyValues stores values and marks them pending, and ApplyForDraw picks
 * or builds the variant, makes it current and flushes what that variant has not yet received.
 * Variants share the reflection and the cache but have their own uniform locations and flush
 * stamp. An empty variant list means the build failed, and the methods that draw or take values
 * then do nothing.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

// Row order matters, because BindAttributes hands out locations in the order it finds names here.
// The second number is the shader channel, not the location; several names may share a channel, as
// the vertex and tessellation positions share channel 0.
const GlslAttributeNameGLES kGlslAttributeNames[kGlslAttributeNameCount] = {
    {"_glesVertex", 0},          {"in_POSITION0", 0},        {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
    {"_glesNormal", 1},          {"in_NORMAL0", 1},          {"_glesTANGENT", 2},         {"in_TANGENT0", 2},
    {"_glesColor", 3},           {"in_COLOR0", 3},           {"_glesMultiTexCoord0", 4},  {"in_TEXCOORD0", 4},
    {"_glesMultiTexCoord1", 5},  {"in_TEXCOORD1", 5},        {"_glesMultiTexCoord2", 6},  {"in_TEXCOORD2", 6},
    {"_glesMultiTexCoord3", 7},  {"in_TEXCOORD3", 7},        {"_glesMultiTexCoord4", 8},  {"in_TEXCOORD4", 8},
    {"_glesMultiTexCoord5", 9},  {"in_TEXCOORD5", 9},        {"_glesMultiTexCoord6", 10}, {"in_TEXCOORD6", 10},
    {"_glesMultiTexCoord7", 11}, {"in_TEXCOORD7", 11},       {"_glesBLENDWEIGHTS", 12},   {"in_BLENDWEIGHTS0", 12},
    {"_glesBLENDINDICES", 13},   {"in_BLENDINDICES0", 13},
};

namespace
{
// Bits of shaderCapsFlags that BuildAttempt requires before it compiles a geometry stage, or a
// hull or domain stage.
constexpr uint32_t kFeatureGeometry = 0x1000;
constexpr uint32_t kFeatureTessellation = 0x20000;

// Call-layer stage numbers of the program's stages.
int CallLayerStage(int stage)
{
    switch (stage)
    {
        case kGlslStageVertex: return 0;
        case kGlslStageHull: return 1;
        case kGlslStageDomain: return 2;
        case kGlslStageGeometry: return 3;
        case kGlslStageFragment: return 4;
        default: return -1;
    }
}

// The engine topology of a geometry stage's input; -1 for inputs the engine cannot feed.
int TopologyOfGeometryInput(GLint input)
{
    // Adjacency inputs fall to the default, and so does the -1 the constructor starts its query
    // with. The constructor treats -1 as a failed build.
    switch (input)
    {
        case GL_POINTS: return 5;
        case GL_LINES: return 3;
        case GL_LINE_STRIP: return 4;
        case GL_TRIANGLES: return 0;
        case GL_TRIANGLE_STRIP: return 1;
        default: return -1;
    }
}

} // namespace

GlslGpuProgramGLES::GlslGpuProgramGLES(ApiGLES& api, const core::string& source, CreateGpuProgramOutput& output)
    : m_Api(api)
{
    // Stays true until the last line of the constructor, so each early return leaves the program
    // marked unsupported.
    m_NotSupported = true;
    m_Kind = kGpuProgramKindGlslGLES;
    if (source.empty())
        return;

    core::string texts[kGlslStageCountGLES];
    SplitGlslSourceGLES(source, texts);
    bool hasPlaceholder = false;
    for (int stage = kGlslStageVertex; stage < kGlslStageCountGLES; ++stage)
        hasPlaceholder |= FindInstancingPlaceholdersGLES(texts[stage], m_PlaceholderOffsets[stage]);
    if (hasPlaceholder)
    {
        m_KeepsTexts = true;
        for (int stage = kGlslStageVertex; stage < kGlslStageCountGLES; ++stage)
        {
            // The copy must be taken before the next call writes a size into the text: later
            // variants start from the text with its placeholder intact, at the offsets found
            // above.
            m_StageTexts[stage] = core::string(texts[stage].c_str(), texts[stage].size(), kMemShader);
            WriteInstancingArraySizeGLES(texts[stage], m_PlaceholderOffsets[stage],
                                         api.GetCaps().glesCaps.instancingArraySize);
        }
    }
    m_ClipDistanceMask = GetClipDistanceMaskGLES(texts[kGlslStageVertex], api.GetCaps().glesCaps.hasClipDistances);

    // The first variant keeps array size 0, although its text was given the device's default size.
    // That places it at the front of the sorted list for good.
    m_Variants.emplace_back();
    GLuint program = 0;
    bool built = BuildWithRetry(texts, program);
    if (built)
    {
        // Stored at once, so that the failure path below also deletes a program that linked but
        // has an unusable geometry input.
        m_Variants[0].program = program;
        for (int stage = kGlslStageVertex; stage < kGlslStageCountGLES; ++stage)
            m_StagePresent[stage] = !texts[stage].empty();
        // The stage flags and the patch size must be known before MakeCurrent, which reads both.
        if (m_StagePresent[kGlslStageHull])
            api.gl.glGetProgramiv(program, GL_TESS_CONTROL_OUTPUT_VERTICES, &m_PatchVertexCount);
        if (m_StagePresent[kGlslStageGeometry])
        {
            GLint input = -1;
            api.gl.glGetProgramiv(program, GL_GEOMETRY_INPUT_TYPE, &input);
            m_GeometryTopology = TopologyOfGeometryInput(input);
            if (m_GeometryTopology < 0)
            {
                TEVRA_LOG_ERROR("GLSL shader program has a geometry shader with unsupported primitive input type");
                m_GeometryTopology = 0;
                built = false;
            }
        }
    }
    if (!built)
    {
        for (Variant& variant : m_Variants)
            api.DeleteProgram(variant.program);
        // The empty list is what the other methods test for a failed build.
        m_Variants.clear();
        ConsolePrintf("Note: Creation of internal variant of shader '%s' failed.\n",
                      output.shaderName != nullptr ? output.shaderName : "<unknown>");
        return;
    }

    // Without a complete attribute scan the caller's mask is left as it came in.
    if (m_MaskReported)
        output.vertexInputSourceMask = static_cast<int32_t>(m_InputChannelMask);
    MakeCurrent(program);
    if (output.parameters == nullptr)
        output.parameters = TEVRA_NEW(GpuProgramParameters, kMemShader)();
    ReflectProgramParametersGLES(api, program, *output.parameters, nullptr, m_Reflection);
    // The caller's record goes with its output (a shader variant keeps a copy): the program
    // keeps parameters of its own.
    m_Parameters = TEVRA_NEW(GpuProgramParameters, kMemShader)(*output.parameters);
    m_ValueCache.Build(*m_Parameters, m_Reflection);
    // Locations are stored in the order of the value parameters. SelectInstancingVariant fills its
    // variants in the same order, so one index serves them all.
    for (const ValueParameter& param : m_Parameters->GetValueParams())
        m_Variants[0].locations.push_back(param.m_Index);
    for (int slot = 0; slot < GpuProgramParameters::kBuiltinMatrixSlotCount; ++slot)
    {
        // A matrix that lives in a constant buffer has no location of its own, and its slot stays
        // -1.
        const BuiltinMatrixParameter& builtin = m_Parameters->GetBuiltinMatrixParam(slot);
        if (builtin.constantBufferIndex < 0)
            m_Variants[0].builtinLocations[slot] = builtin.location;
    }
    SetVertexInputs(output.vertexInputSourceMask, output.vertexInputs);

    // The driver's unit count is capped at 32: with 96 units reported, a program with 33 textures
    // is still refused. The return below keeps the linked variant, which the destructor deletes,
    // but leaves the program unsupported.
    const int units = std::min(api.GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    if (static_cast<int>(m_Parameters->GetTextureParams().size()) > units)
    {
        ConsolePrintf("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                      output.shaderName != nullptr ? output.shaderName : "<unknown>");
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (Variant& variant : m_Variants)
        m_Api.DeleteProgram(variant.program);
    // Only the program's own copy is freed. The record in the constructor's output belongs to the
    // caller.
    if (m_Parameters != nullptr)
        TEVRA_DELETE(m_Parameters, kMemShader);
}

void GlslGpuProgramGLES::MakeCurrent(GLuint program)
{
    // The patch size is set only for programs with a hull or domain stage; others leave the GL
    // value as it is.
    if (HasTessellation())
        m_Api.SetPatchVertices(m_PatchVertexCount);
    m_Api.BindProgram(program, HasTessellation());
    m_Api.SetClipDistances(m_ClipDistanceMask);
}

bool GlslGpuProgramGLES::BuildWithRetry(const core::string texts[kGlslStageCountGLES], GLuint& program)
{
    // Only a link failure is tried again, and only where fragment shaders lack high precision,
    // since the retry changes nothing but how the fragment text is prepared. A compile error or an
    // unsupported stage would end the same way twice.
    BuildResult result = BuildAttempt(texts, false, program);
    if (result == kBuildLinkFailed && !m_Api.GetCaps().glesCaps.hasHighPrecisionFragment)
        result = BuildAttempt(texts, true, program);
    return result == kBuildLinked;
}

GlslGpuProgramGLES::BuildResult GlslGpuProgramGLES::BuildAttempt(const core::string texts[kGlslStageCountGLES],
                                                                 bool precisionRetry, GLuint& program)
{
    const GraphicsCaps& caps = m_Api.GetCaps();
    // Refuses the build before any GL object is made. Either one of hull and domain is enough to
    // need tessellation.
    if ((!texts[kGlslStageGeometry].empty() && (caps.shaderCapsFlags & kFeatureGeometry) == 0) ||
        ((!texts[kGlslStageHull].empty() || !texts[kGlslStageDomain].empty()) &&
         (caps.shaderCapsFlags & kFeatureTessellation) == 0))
        return kBuildStageUnsupported;

    const GlslSourceOptionsGLES options = GlslSourceOptionsGLES::FromCaps(caps);
    GLuint shaders[kGlslStageCountGLES] = {};
    for (int stage = kGlslStageVertex; stage < kGlslStageCountGLES; ++stage)
    {
        if (texts[stage].empty())
            continue;
        // The prepare functions edit the text in place, so they get a copy: a retry must start
        // from the unedited text, and BindAttributes searches it later.
        core::string text(texts[stage].c_str(), texts[stage].size(), kMemTempAlloc);
        if (stage == kGlslStageVertex)
        {
            // A vertex text that fails its preparation leaves the shader at 0, which the checks
            // and the link below treat as an absent stage.
            if (!PrepareVertexTextGLES(text, options))
                continue;
        }
        else if (stage == kGlslStageFragment)
            PrepareFragmentTextGLES(text, options, precisionRetry);
        else
            PrepareOtherStageTextGLES(text, options);
        shaders[stage] = m_Api.CreateShader(CallLayerStage(stage), text.c_str());
    }
    bool compiled = true;
    // The loop does not stop at the first failure, so the remaining shaders are checked too.
    for (int stage : {kGlslStageVertex, kGlslStageFragment, kGlslStageGeometry, kGlslStageHull, kGlslStageDomain})
        if (shaders[stage] != 0 && !m_Api.CheckShader(shaders[stage]))
            compiled = false;

    BuildResult result = kBuildCompileFailed;
    if (compiled)
    {
        // A shader value of all ones is passed on as 0, like a stage that is absent.
        auto name = [&shaders](int stage) { return shaders[stage] == static_cast<GLuint>(-1) ? 0u : shaders[stage]; };
        program = m_Api.CreateProgram(name(kGlslStageVertex), name(kGlslStageHull), name(kGlslStageDomain),
                                      name(kGlslStageGeometry), name(kGlslStageFragment));
        // GL applies attribute bindings at the next link, so this has to come before LinkProgram.
        BindAttributes(program, texts[kGlslStageVertex]);
        m_Api.LinkProgram(program);
        // GL keeps a deleted shader alive while it is attached to a program. Detaching first lets
        // the deletes below free the shaders.
        m_Api.DetachShaders(program, name(kGlslStageVertex), name(kGlslStageHull), name(kGlslStageDomain),
                            name(kGlslStageGeometry), name(kGlslStageFragment));
        result = m_Api.CheckProgram(program) ? kBuildLinked : kBuildLinkFailed;
        if (result != kBuildLinked)
            program = 0;
    }
    // Reached after a compile failure as well as after a link; a linked program no longer needs
    // its shader objects.
    for (GLuint& shader : shaders)
        m_Api.DeleteShader(shader);
    return result;
}

void GlslGpuProgramGLES::BindAttributes(GLuint program, const core::string& vertexText)
{
    const int limit = m_Api.GetCaps().glesCaps.maxVertexAttributes;
    uint32_t mask = 0;
    int bound = 0;
    // Cleared for each build, so that stopping at the limit cannot leave the flag from an earlier
    // one.
    m_MaskReported = false;
    for (const GlslAttributeNameGLES& attribute : kGlslAttributeNames)
    {
        if (vertexText.find(attribute.name) == core::string::npos)
            continue;
        if (bound >= limit)
        {
            TEVRA_LOG_ERROR("Shader uses too many vertex attributes for this platform (max is %i)", limit);
            return;
        }
        // Locations are packed without gaps. A text naming in_POSITION0, in_NORMAL0 and
        // in_TEXCOORD0 gets locations 0, 1 and 2, while the mask collects channels 0, 1 and 4,
        // which makes 0x13.
        m_Api.gl.glBindAttribLocation(program, static_cast<GLuint>(bound), attribute.name);
        ++bound;
        mask |= 1u << attribute.channel;
    }
    m_InputChannelMask = mask;
    m_MaskReported = true;
}

bool GlslGpuProgramGLES::SelectInstancingVariant(int arraySize)
{
    // Size 0 is the first variant's; no array has a negative size.
    if (m_Variants.empty() || arraySize < 0)
        return false;
    // m_Current holds the variant index in its low 31 bits and the pending flag on top. The flag
    // is carried over, so that switching variants does not lose values waiting to be sent.
    const uint32_t pending = m_Current & kValuesPending;
    if (m_Variants[GetCurrentVariant()].arraySize == arraySize)
        return false;
    // Finds the variant or the place where it belongs: with sizes 0, 16 and 64, a request for 32
    // stops at index 2, and the new variant goes in before 64.
    auto at = std::lower_bound(m_Variants.begin(), m_Variants.end(), arraySize,
                               [](const Variant& v, int size) { return v.arraySize < size; });
    if (at != m_Variants.end() && at->arraySize == arraySize)
    {
        m_Current = static_cast<uint32_t>(at - m_Variants.begin()) | pending;
        return true;
    }
    // Without a placeholder the text does not depend on the array size, so draws of any size stay
    // with the current variant.
    if (!m_KeepsTexts)
        return false;

    core::string texts[kGlslStageCountGLES];
    for (int stage = kGlslStageVertex; stage < kGlslStageCountGLES; ++stage)
    {
        texts[stage] = core::string(m_StageTexts[stage].c_str(), m_StageTexts[stage].size(), kMemTempAlloc);
        WriteInstancingArraySizeGLES(texts[stage], m_PlaceholderOffsets[stage], arraySize);
    }
    GLuint program = 0;
    // A failed build returns false with the list and the current variant unchanged.
    if (!BuildWithRetry(texts, program))
        return false;

    // The index is taken before the insert, which may move the vector's storage and invalidate the
    // old iterator.
    const size_t index = static_cast<size_t>(at - m_Variants.begin());
    at = m_Variants.emplace(at, Variant{});
    at->arraySize = arraySize;
    at->program = program;
    m_Current = static_cast<uint32_t>(index) | pending;
    // Needed before the sampler units are set below, because glUniform1i writes to the program in
    // use.
    MakeCurrent(program);

    // The new program's own locations, block bindings and sampler units, found by the names the
    // first program reported.
    for (const ValueParameter& param : m_Parameters->GetValueParams())
    {
        GLint location = -1;
        for (const GlslReflectionGLES::Uniform& uniform : m_Reflection.values)
            if (uniform.nameID == param.m_NameIndex)
                location = m_Api.gl.glGetUniformLocation(program, uniform.glName.c_str());
        // Pushed even when no uniform matched, to keep the list in step with the parameters. GL
        // ignores uniform writes to location -1.
        at->locations.push_back(location);
    }
    for (int slot = 0; slot < GpuProgramParameters::kBuiltinMatrixSlotCount; ++slot)
    {
        // The reflection holds the first program's locations, so the slot's location there
        // identifies the uniform, and its name then finds the location in the new program.
        const GLint first = m_Variants[0].builtinLocations[slot];
        for (const GlslReflectionGLES::Uniform& uniform : m_Reflection.values)
            if (first >= 0 && uniform.location == first)
                at->builtinLocations[slot] = m_Api.gl.glGetUniformLocation(program, uniform.glName.c_str());
    }
    if (m_Api.GetCaps().glesCaps.hasUniformBuffers)
    {
        dynamic_array<GLint> bindings(kMemTempAlloc);
        AssignUniformBlockBindingsGLES(m_Api, program, bindings);
    }
    for (const GlslReflectionGLES::Sampler& sampler : m_Reflection.samplers)
        m_Api.gl.glUniform1i(m_Api.gl.glGetUniformLocation(program, sampler.glName.c_str()), sampler.unit);
    // Gives a variant built after SetDebugLabel the same label as the earlier ones.
    if (!m_DebugLabel.empty())
        m_Api.SetObjectLabel(2, program, m_DebugLabel.c_str());
    return true;
}

bool GlslGpuProgramGLES::ApplyForDraw(uint64_t stamp, int arraySize)
{
    if (m_Variants.empty())
        return false;
    // Nearly every draw keeps the variant it had: only another array size looks one up.
    const bool changed = m_Variants[GetCurrentVariant()].arraySize != arraySize && SelectInstancingVariant(arraySize);
    // Taken only after the selection above, since inserting a variant can move the others in
    // memory.
    Variant& variant = m_Variants[GetCurrentVariant()];
    // Another GL program may have been made current meanwhile (forgotten state binds none).
    if (changed || (m_Current & kValuesPending) != 0 || m_Api.GetCurrentProgram() != variant.program)
    {
        MakeCurrent(variant.program);
        m_Current &= ~kValuesPending;
    }
    // Values applied at a stamp below the variant's last flush were sent then.
    const bool sent =
        m_NewestValueStamp >= variant.flushStamp && m_ValueCache.Flush(m_Api, variant.flushStamp, variant.locations);
    // Recorded even when nothing was sent. With values applied at stamp 7 and this variant flushed
    // at 9, its next draw skips the flush, while a variant last flushed at 5 still gets them.
    // Equal stamps flush again, because values may have arrived after that flush.
    variant.flushStamp = stamp;
    return sent;
}

bool GlslGpuProgramGLES::ApplyValues(uint64_t stamp, const uint8_t* prepared, size_t size, bool bindBuffers,
                                     ConstantBufferSetGLES* buffers)
{
    if (m_Variants.empty() || m_Parameters == nullptr)
        return false;
    // Nothing goes to the GL program's uniforms yet. The flag makes the next ApplyForDraw bind the
    // program even if its variant stays the same.
    m_Current |= kValuesPending;
    m_NewestValueStamp = std::max(m_NewestValueStamp, stamp);
    return m_ValueCache.ApplyValues(stamp, *m_Parameters, prepared, size, bindBuffers, buffers);
}

void GlslGpuProgramGLES::SetDebugLabel(const char* label)
{
    if (label == nullptr)
        return;
    // The label is stored only when the texts are, because only then can further variants be built
    // that will need it.
    if (m_KeepsTexts)
        m_DebugLabel.assign(label, std::strlen(label));
    for (const Variant& variant : m_Variants)
        if (variant.program != 0)
            m_Api.SetObjectLabel(2, variant.program, label);
}
