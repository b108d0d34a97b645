/*
 * Turns shader text into programs for GLSL ES and Metal. Each variant goes through glslang twice:
 * the OpenGL-rules SPIR-V becomes the GLSL ES text, and the relaxed-Vulkan SPIR-V becomes the
 * Metal text and the reflection that both platforms' entries are built from. For shaders the
 * entries are gathered per platform and, once no error is recorded, packed into compressed blob
 * parts that the parsed form's records point into by index. Compute kernels take the same two
 * routes into two compute variants, and device shaders take the Metal route alone. Faults are
 * collected as lines of text in a list.
 */
#include "DataBuilder/ShaderCompiler.h"
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <lz4.h>
#include <spirv_cross_c.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include "DataBuilder/ShaderSourceParser.h"

namespace
{
// The position in this table is the channel number that ends up in source maps, channel lists and
// Metal attribute locations, so reordering it changes the stored data. For example in_POSITION0 is
// 0, in_TEXCOORD0 is 4 and in_BLENDINDICES0 is 13.
const char* const kChannelInputNames[] = {
    "in_POSITION0",  "in_NORMAL0",    "in_TANGENT0",   "in_COLOR0",        "in_TEXCOORD0",
    "in_TEXCOORD1",  "in_TEXCOORD2",  "in_TEXCOORD3",  "in_TEXCOORD4",     "in_TEXCOORD5",
    "in_TEXCOORD6",  "in_TEXCOORD7",  "in_BLENDWEIGHTS0", "in_BLENDINDICES0",
};
// CompileToSpirv tells glslang to gather a stage's plain uniforms under these names, and
// CompileMetalStage recognises the gathered block by them and refuses a uniform block of another
// name.
const char kVertexGlobals[] = "VGlobals";
const char kFragmentGlobals[] = "FGlobals";
const char kMetalVertexEntry[] = "vertexMain";
const char kMetalFragmentEntry[] = "fragmentMain";

void InitializeGlslangOnce()
{
    // glslang wants its process-wide setup done before a shader object is made. The once flag
    // allows several threads to arrive here together: one does the setup and the others wait for
    // it.
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// The two SPIR-V forms of a stage: OpenGL rules (uniforms stay plain uniforms, for the GLSL ES
// text) and relaxed Vulkan rules (plain uniforms gathered into the stage's globals block, for
// Metal and for reflection).
enum class SpirvRules
{
    OpenGL,
    VulkanRelaxed,
};

// What CompileMetalStage learns about one stage. MetalEntry takes one of these as it is, with
// Metal's slots, while GlesEntry merges the vertex and fragment ones and numbers the result anew.
struct Reflection
{
    ShaderEntryGroup globals;                     // the stage's globals block (its name, size, members)
    // The list also takes the binding of the globals block itself, told apart from the textures by
    // its kind.
    std::vector<ShaderEntryResource> textures;    // slot and sampler index as Metal binds them
    // Pairs of the vertex channel and the Metal vertex input it feeds, sorted by channel; the
    // fragment stage leaves this empty.
    std::vector<std::pair<int32_t, int32_t>> channels;
    // One bit per channel the vertex stage reads: channels 0, 1 and 4 give 1 + 2 + 16 = 0x13.
    uint32_t sourceMap = 0;
};

// glslang's info log, each located line made "<path>:<line>: <what>: <glslang's text>".
void CollectGlslangErrors(const std::string& path, const std::string& what, const char* log,
                          std::vector<std::string>& errors)
{
    // A null log is read as an empty one, which then ends in the general message at the bottom.
    std::istringstream in(log ? log : "");
    std::string line;
    bool any = false;
    while (std::getline(in, line))
    {
        std::string severity;
        for (const char* prefix : {"ERROR: ", "WARNING: "})
            if (line.compare(0, strlen(prefix), prefix) == 0)
            {
                severity = prefix;
                line = line.substr(strlen(prefix));
            }
        // Warnings and lines without a severity are dropped, so a program that compiles with
        // warnings adds nothing to the errors.
        if (severity != "ERROR: ")
            continue;
        // "<source>:<line>: <text>"; the source is the file's path.
        size_t colon = line.find(':');
        // A path may itself hold a colon, as in "C:/a.shader", where the first colon is not the
        // one before the line number. If the line starts with the path, the search goes on from
        // the path's end. So "C:/a.shader:12: 'x' : undeclared identifier" gives the line number
        // "12" and the text after it.
        if (line.compare(0, path.size() + 1, path + ":") == 0)
            colon = path.size();
        size_t colon2 = colon == std::string::npos ? std::string::npos : line.find(':', colon + 1);
        if (colon2 == std::string::npos)
        {
            // These are the summary count and the heading of the link step, which say nothing
            // beyond the located errors.
            if (line.find("compilation errors") != std::string::npos || line.find("Linking") == 0)
                continue;
            errors.push_back(path + ": " + what + ": " + line);
            any = true;
            continue;
        }
        std::string lineNumber = line.substr(colon + 1, colon2 - colon - 1);
        std::string text = line.substr(colon2 + 1);
        if (!text.empty() && text[0] == ' ')
            text.erase(0, 1);
        errors.push_back(path + ":" + lineNumber + ": " + what + ": " + text);
        any = true;
    }
    // At least one line is added in each case. CompileShaderSource judges success by the list
    // being empty, so a refusal with a silent log must still leave an entry.
    if (!any)
        errors.push_back(path + ": " + what + ": glslang refused the code");
}

// Joins the keywords with spaces, global ones first, for use in messages: "FOG_ON DETAIL", or "no
// keywords" for the plain variant.
std::string VariantText(const ShaderSourceVariant& v)
{
    std::string s;
    for (const std::string& k : v.globalKeywords)
        s += (s.empty() ? "" : " ") + k;
    for (const std::string& k : v.localKeywords)
        s += (s.empty() ? "" : " ") + k;
    return s.empty() ? "no keywords" : s;
}

std::string StageSource(const ShaderSourceFile& file, const ShaderSourceFilePass& pass, const ShaderSourceVariant& v,
                        const char* stageDefine)
{
    std::string s = "#version 450\n";
    s += std::string("#define ") + stageDefine + " 1\n";
    for (const std::string& k : v.globalKeywords)
        s += "#define " + k + " 1\n";
    for (const std::string& k : v.localKeywords)
        s += "#define " + k + " 1\n";
    if (!file.commonCode.text.empty())
        s += "#line " + std::to_string(file.commonCode.firstLine) + "\n" + file.commonCode.text;
    if (!pass.code.text.empty())
        s += "#line " + std::to_string(pass.code.firstLine) + "\n" + pass.code.text;
    return s;
}

// Compiles and links both stages of one variant under `rules`.
bool CompileToSpirv(const ShaderSourceFile& file, const ShaderSourceFilePass& pass, const ShaderSourceVariant& v,
                    SpirvRules rules, std::vector<uint32_t>& vertex, std::vector<uint32_t>& fragment,
                    std::vector<std::string>& errors)
{
    InitializeGlslangOnce();
    // glslang is given pointers into these two strings, so they must stay alive and unchanged
    // until both stages are parsed.
    const std::string vsText = StageSource(file, pass, v, "VERTEX");
    const std::string fsText = StageSource(file, pass, v, "FRAGMENT");
    glslang::TShader vs(EShLangVertex);
    glslang::TShader fs(EShLangFragment);
    const char* vsStrings[] = {vsText.c_str()};
    const char* fsStrings[] = {fsText.c_str()};
    // The path is given as the source's name, so that the log's lines begin with it;
    // CollectGlslangErrors relies on this to find the line number.
    const char* names[] = {file.path.c_str()};
    vs.setStringsWithLengthsAndNames(vsStrings, nullptr, names, 1);
    fs.setStringsWithLengthsAndNames(fsStrings, nullptr, names, 1);
    EShMessages messages = static_cast<EShMessages>(EShMsgSpvRules);
    for (glslang::TShader* shader : {&vs, &fs})
    {
        EShLanguage stage = shader == &vs ? EShLangVertex : EShLangFragment;
        // The source is the same for both rule sets; the client and target chosen here decide
        // whether a plain uniform stays on its own or moves into the globals block.
        if (rules == SpirvRules::OpenGL)
        {
            shader->setEnvInput(glslang::EShSourceGlsl, stage, glslang::EShClientOpenGL, 450);
            shader->setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
        }
        else
        {
            shader->setEnvInput(glslang::EShSourceGlsl, stage, glslang::EShClientVulkan, 100);
            shader->setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
            shader->setEnvInputVulkanRulesRelaxed();
            // The two stages get blocks of different names, because each stage has its own
            // uniforms, offsets and buffer slot on Metal.
            shader->setGlobalUniformBlockName(shader == &vs ? kVertexGlobals : kFragmentGlobals);
            shader->setGlobalUniformSet(0);
            shader->setGlobalUniformBinding(0);
        }
        shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
        // Shader authors need not write locations or bindings: the linking step below assigns
        // those that are missing, in mapIO, which has to run before the SPIR-V is made.
        shader->setAutoMapLocations(true);
        shader->setAutoMapBindings(true);
    }
    if (rules == SpirvRules::VulkanRelaxed)
        messages = static_cast<EShMessages>(messages | EShMsgVulkanRules);
    const std::string what = pass.pass.m_State.m_Name + " (" + VariantText(v) + ")";
    bool ok = true;
    if (!vs.parse(GetDefaultResources(), 450, ECoreProfile, false, false, messages))
    {
        CollectGlslangErrors(file.path, "pass " + what + " vertex", vs.getInfoLog(), errors);
        ok = false;
    }
    if (!fs.parse(GetDefaultResources(), 450, ECoreProfile, false, false, messages))
    {
        CollectGlslangErrors(file.path, "pass " + what + " fragment", fs.getInfoLog(), errors);
        ok = false;
    }
    // Both stages are parsed before giving up, so one run reports the faults of the vertex and the
    // fragment code together.
    if (!ok)
        return false;
    // The program refers to the two shaders and their parsed trees. It is declared after them and
    // so is destroyed first, and the SPIR-V must be made while they are still alive.
    glslang::TProgram program;
    program.addShader(&vs);
    program.addShader(&fs);
    if (!program.link(messages) || !program.mapIO())
    {
        CollectGlslangErrors(file.path, "pass " + what + " link", program.getInfoLog(), errors);
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    options.generateDebugInfo = false;
    glslang::GlslangToSpv(*program.getIntermediate(EShLangVertex), vertex, &options);
    glslang::GlslangToSpv(*program.getIntermediate(EShLangFragment), fragment, &options);
    return true;
}

// Every Metal text is written for iOS, in Metal shading language 2.0.
void SetMetalCrossOptions(spvc_compiler c)
{
    // SPIRV-Cross packs a Metal version as major * 10000 + minor * 100 + patch, so 20000 is 2.0.
    // The options take effect only when installed, which must come before the compile call.
    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(c, &options);
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_MSL_PLATFORM, SPVC_MSL_PLATFORM_IOS);
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_MSL_VERSION, 20000);
    spvc_compiler_install_compiler_options(c, options);
}

// SPIRV-Cross through its C interface: it reports failures as results and an error text.
class CrossCompiler
{
public:
    CrossCompiler() { spvc_context_create(&m_Context); }
    ~CrossCompiler()
    {
        if (m_Context)
            spvc_context_destroy(m_Context);
    }
    // The destructor frees the context, so a copy would free the same one twice.
    CrossCompiler(const CrossCompiler&) = delete;
    CrossCompiler& operator=(const CrossCompiler&) = delete;

    // Parses the SPIR-V, makes a compiler for the backend and lists the resources. The compiler
    // takes over the parsed form, so one object loads one program. On false, Error gives the
    // reason.
    bool Load(const std::vector<uint32_t>& spirv, spvc_backend backend)
    {
        spvc_parsed_ir ir = nullptr;
        if (!m_Context || spvc_context_parse_spirv(m_Context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
            spvc_context_create_compiler(m_Context, backend, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &m_Compiler) !=
                SPVC_SUCCESS)
            return false;
        // Only what the stage reads: a uniform, texture or input declared for another stage is
        // neither reflected nor written out.
        spvc_set active = nullptr;
        // The three calls build on one another: the active set is found first, then becomes the
        // enabled set that the text is written from, and last limits the resource lists. Both the
        // text and the reflection therefore speak of the same variables.
        return spvc_compiler_get_active_interface_variables(m_Compiler, &active) == SPVC_SUCCESS &&
               spvc_compiler_set_enabled_interface_variables(m_Compiler, active) == SPVC_SUCCESS &&
               spvc_compiler_create_shader_resources_for_active_variables(m_Compiler, &m_Resources, active) ==
                   SPVC_SUCCESS;
    }

    // Returns a copy of the list, so the caller may change decorations while walking it. The names
    // inside still point into the context and hold only as long as this object does. A failed
    // query gives an empty list.
    std::vector<spvc_reflected_resource> List(spvc_resource_type type) const
    {
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        if (spvc_resources_get_resource_list_for_type(m_Resources, type, &list, &count) != SPVC_SUCCESS)
            return {};
        return std::vector<spvc_reflected_resource>(list, list + count);
    }

    std::string Error() const
    {
        // The context may be missing if its creation failed, and its error text may be empty; a
        // general sentence stands in for both cases.
        const char* e = m_Context ? spvc_context_get_last_error_string(m_Context) : nullptr;
        return e && *e ? e : "SPIRV-Cross refused the program";
    }

    // The context owns the compiler, the resource lists and the texts they hand out; destroying it
    // ends them all, which is why results are copied into strings before the object goes out of
    // scope.
    spvc_context m_Context = nullptr;
    spvc_compiler m_Compiler = nullptr;
    spvc_resources m_Resources = nullptr;
};

// Types without a case of their own, 32-bit floats among them, are recorded as float.
uint32_t DataTypeOf(spvc_basetype base)
{
    switch (base)
    {
        case SPVC_BASETYPE_INT32:
            return kShaderParamInt;
        case SPVC_BASETYPE_UINT32:
            return kShaderParamUInt;
        case SPVC_BASETYPE_BOOLEAN:
            return kShaderParamBool;
        case SPVC_BASETYPE_FP16:
            return kShaderParamHalf;
        default:
            return kShaderParamFloat;
    }
}

// A 2D texture gives 2, a 3D one 3, a cube 4, a 2D array 5 and a cube array 6. Image kinds without
// a case are treated like 2D.
uint32_t TextureDimensionOf(spvc_type type)
{
    bool arrayed = spvc_type_get_image_arrayed(type);
    switch (spvc_type_get_image_dimension(type))
    {
        case SpvDim3D:
            return 3;
        case SpvDimCube:
            return arrayed ? 6 : 4;
        default:
            return arrayed ? 5 : 2;
    }
}

// The members of a uniform block that the stage reads, as entry parameters at their byte
// offsets; the group's size is the whole block's. False (with an error) for a member that is
// itself a structure.
bool BlockMembers(spvc_compiler compiler, spvc_variable_id blockId, spvc_type_id blockTypeId, ShaderEntryGroup& group,
                  std::string& error)
{
    const spvc_buffer_range* ranges = nullptr;
    size_t rangeCount = 0;
    spvc_compiler_get_active_buffer_ranges(compiler, blockId, &ranges, &rangeCount);
    // Tells whether the stage touches a member, by its index in the active ranges. Members that
    // are not read are left out of the list, yet still count in the block's size and keep their
    // place in the offsets.
    auto isRead = [&](unsigned member) {
        for (size_t r = 0; r < rangeCount; ++r)
            if (ranges[r].index == member)
                return true;
        return false;
    };
    spvc_type block = spvc_compiler_get_type_handle(compiler, blockTypeId);
    size_t size = 0;
    spvc_compiler_get_declared_struct_size(compiler, block, &size);
    group.size = static_cast<uint32_t>(size);
    const unsigned count = spvc_type_get_num_member_types(block);
    for (unsigned i = 0; i < count; ++i)
    {
        spvc_type member = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(block, i));
        const char* name = spvc_compiler_get_member_name(compiler, blockTypeId, i);
        // This check stands before the one for use, so a structure in the block is refused even if
        // the stage never reads that member.
        if (spvc_type_get_basetype(member) == SPVC_BASETYPE_STRUCT)
        {
            error = std::string("uniform '") + (name ? name : "") + "' is a structure; uniforms are scalars, vectors, "
                    "matrices and arrays of them";
            return false;
        }
        if (!isRead(i))
            continue;
        unsigned offset = 0;
        spvc_compiler_type_struct_member_offset(compiler, block, i, &offset);
        ShaderEntryParameter p;
        p.name = name ? name : "";
        p.dataType = DataTypeOf(spvc_type_get_basetype(member));
        const unsigned columns = spvc_type_get_columns(member);
        const unsigned vecsize = spvc_type_get_vector_size(member);
        // SPIRV-Cross gives a matrix as columns of vectors, so the vector size is its row count. A
        // mat4x3 has 4 columns of 3 and becomes 3 rows by 4 columns; a vec3 has 1 column and
        // becomes 1 row by 3 columns; a float becomes 1 by 1.
        p.isMatrix = columns > 1;
        p.rowCount = p.isMatrix ? vecsize : 1;
        p.columnCount = p.isMatrix ? columns : vecsize;
        // A member that is not an array gets size 0, which keeps it apart from an array of one
        // element.
        p.arraySize = spvc_type_get_num_array_dimensions(member) > 0 ? spvc_type_get_array_dimension(member, 0) : 0;
        p.index = offset;
        group.params.push_back(p);
    }
    return true;
}

// The names of the vertex stage's outputs, in name order: Metal matches varyings by number, so
// both stages number them by name, whatever order each declares them in.
std::vector<std::string> VaryingNames(const std::vector<uint32_t>& vertexSpirv)
{
    CrossCompiler cross;
    std::vector<std::string> names;
    if (!cross.Load(vertexSpirv, SPVC_BACKEND_NONE))
        return names;
    for (const spvc_reflected_resource& out : cross.List(SPVC_RESOURCE_TYPE_STAGE_OUTPUT))
        names.push_back(out.name ? out.name : "");
    std::sort(names.begin(), names.end());
    return names;
}

// Reflection of one relaxed-Vulkan stage, and its Metal text. Storage buffers are refused, except
// in the vertex stage of a procedural-instancing variant (readsInstanceData), whose Metal text the
// caller does not keep: no Metal device binds them to draws.
bool CompileMetalStage(const std::string& path, int passLine, const std::vector<uint32_t>& spirv, bool vertex,
                       bool readsInstanceData, const std::vector<std::string>& varyings, std::string& source,
                       Reflection& reflection, std::vector<std::string>& errors)
{
    CrossCompiler cross;
    if (!cross.Load(spirv, SPVC_BACKEND_MSL))
    {
        errors.push_back(path + ":" + std::to_string(passLine) + ": Metal: " + cross.Error());
        return false;
    }
    spvc_compiler c = cross.m_Compiler;
    const char* blockName = vertex ? kVertexGlobals : kFragmentGlobals;
    // The exception for storage buffers needs both the vertex stage and the procedural variant;
    // storage images are refused in either stage and variant.
    const bool buffersAllowed = vertex && readsInstanceData;
    if ((!buffersAllowed && !cross.List(SPVC_RESOURCE_TYPE_STORAGE_BUFFER).empty()) ||
        !cross.List(SPVC_RESOURCE_TYPE_STORAGE_IMAGE).empty())
    {
        errors.push_back(path + ":" + std::to_string(passLine) +
                         (readsInstanceData ? ": storage buffers are read only by the vertex stage, images not at all"
                                            : ": storage buffers and images are not supported (the vertex stage of a "
                                              "\"PROCEDURAL_INSTANCING_ON\" variant may read buffers)"));
        return false;
    }
    for (const spvc_reflected_resource& ub : cross.List(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER))
    {
        // The check is on the block's type name, since that is where the name given to glslang for
        // gathered uniforms shows up. Any other block was written out in the source.
        const char* typeName = spvc_compiler_get_name(c, ub.base_type_id);
        if (!typeName || strcmp(typeName, blockName) != 0)
        {
            errors.push_back(path + ":" + std::to_string(passLine) + ": uniform block '" + (typeName ? typeName : "") +
                             "': declare uniforms at file scope, not in blocks");
            return false;
        }
    }
    if (vertex)
    {
        for (const spvc_reflected_resource& in : cross.List(SPVC_RESOURCE_TYPE_STAGE_INPUT))
        {
            // The lookup is by exact name, and an input outside the table stops the pass with a
            // message that lists the names allowed.
            int channel = VertexChannelOfInputName(in.name ? in.name : "");
            if (channel < 0)
            {
                std::string names;
                for (const char* n : kChannelInputNames)
                    names += (names.empty() ? "" : ", ") + std::string(n);
                errors.push_back(path + ":" + std::to_string(passLine) + ": vertex input '" + (in.name ? in.name : "") +
                                 "' names no vertex channel (" + names + ")");
                return false;
            }
            // The channel number becomes the attribute's location in the Metal text. An input
            // in_TEXCOORD0 thus gets location 4 whichever other inputs the shader declares, and
            // its pair holds 4 and kMetalFirstVertexInput + 4.
            spvc_compiler_set_decoration(c, in.id, SpvDecorationLocation, static_cast<unsigned>(channel));
            reflection.channels.push_back({channel, kMetalFirstVertexInput + channel});
            reflection.sourceMap |= 1u << channel;
        }
        // SPIRV-Cross lists inputs in its own order; sorting gives the stored channels an order
        // that depends on the channels alone.
        std::sort(reflection.channels.begin(), reflection.channels.end());
    }
    for (const spvc_reflected_resource& v :
         cross.List(vertex ? SPVC_RESOURCE_TYPE_STAGE_OUTPUT : SPVC_RESOURCE_TYPE_STAGE_INPUT))
    {
        const std::string name = v.name ? v.name : "";
        // Both stages search the same sorted list, so a varying gets its place there as location
        // on both sides. With outputs vs_Color and vs_UV, vs_Color is 0 and vs_UV is 1 in the
        // vertex text and in the fragment text, even if the fragment stage reads vs_UV alone.
        auto at = std::lower_bound(varyings.begin(), varyings.end(), name);
        if (at == varyings.end() || *at != name)
        {
            errors.push_back(path + ":" + std::to_string(passLine) + ": fragment input '" + name +
                             "' is no output of the vertex stage");
            return false;
        }
        spvc_compiler_set_decoration(c, v.id, SpvDecorationLocation, static_cast<unsigned>(at - varyings.begin()));
    }
    SetMetalCrossOptions(c);
    const char* entry = vertex ? kMetalVertexEntry : kMetalFragmentEntry;
    // The SPIR-V entry is called "main", a name Metal does not allow for a shader function. The
    // new name is also what the program blob records for looking the function up.
    spvc_compiler_rename_entry_point(c, "main", entry, vertex ? SpvExecutionModelVertex : SpvExecutionModelFragment);
    const char* text = nullptr;
    if (spvc_compiler_compile(c, &text) != SPVC_SUCCESS || !text)
    {
        errors.push_back(path + ":" + std::to_string(passLine) + ": Metal: " + cross.Error());
        return false;
    }
    // The returned text belongs to the context, so it is copied before this function ends.
    source = text;
    // Bindings are known once the text is made.
    for (const spvc_reflected_resource& ub : cross.List(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER))
    {
        std::string error;
        // The name is set only when the stage has a globals block; MetalEntry takes an empty name
        // as the sign that there is none.
        reflection.globals.name = blockName;
        if (!BlockMembers(c, ub.id, ub.base_type_id, reflection.globals, error))
        {
            errors.push_back(path + ":" + std::to_string(passLine) + ": " + error);
            return false;
        }
        ShaderEntryResource binding;
        binding.name = blockName;
        binding.kind = kShaderEntryConstantBufferBinding;
        binding.index = spvc_compiler_msl_get_automatic_resource_binding(c, ub.id);
        reflection.textures.push_back(binding);
    }
    for (const spvc_reflected_resource& t : cross.List(SPVC_RESOURCE_TYPE_SAMPLED_IMAGE))
    {
        spvc_type type = spvc_compiler_get_type_handle(c, t.type_id);
        ShaderEntryResource r;
        r.name = t.name ? t.name : "";
        r.kind = kShaderEntryTexture;
        r.index = spvc_compiler_msl_get_automatic_resource_binding(c, t.id);
        // A combined sampler becomes a separate texture and sampler in Metal, so there are two
        // indices: the first is the texture's, the secondary the sampler's.
        r.extra = spvc_compiler_msl_get_automatic_resource_binding_secondary(c, t.id);
        // The dimension sits above bit 0, which marks multisampling: a plain 2D texture gives 2 <<
        // 1 = 4, a multisampled one 5 and a cube 8.
        r.flags = (TextureDimensionOf(type) << 1) | (spvc_type_get_image_multisampled(type) ? 1u : 0u);
        reflection.textures.push_back(r);
    }
    return true;
}

// The layout qualifiers of plain uniforms and samplers (location, binding) go: the back end finds
// them by name after linking and gives samplers their units, as for GLSL ES 3.00 texts.
std::string WithoutPlainUniformLayouts(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
    {
        const size_t uniform = line.find(") uniform ");
        // Only a line that ends in a semicolon is changed. "layout(location = 0) uniform vec4
        // _Color;" becomes "uniform vec4 _Color;", the 2 skipping the bracket and the space. A
        // block's opening line does not end in a semicolon, so its layout and binding stay.
        if (line.rfind("layout(", 0) == 0 && uniform != std::string::npos && !line.empty() && line.back() == ';')
            line = line.substr(uniform + 2);
        out += line + "\n";
    }
    return out;
}

// The GLSL ES text of one stage from its OpenGL-rules SPIR-V: GLSL ES 3.00, or GLSL ES 3.10 for a
// procedural-instancing variant, whose vertex stage reads its instances from a storage buffer.
// Vertex inputs lose their locations: the back end binds them by name (and places uniforms and
// samplers itself, so a 3.10 text keeps layouts on its buffer blocks only).
bool CompileGlesStage(const std::string& path, int passLine, const std::vector<uint32_t>& spirv, bool vertex,
                      bool readsInstanceData, std::string& text, std::vector<std::string>& errors)
{
    CrossCompiler cross;
    if (!cross.Load(spirv, SPVC_BACKEND_GLSL))
    {
        errors.push_back(path + ":" + std::to_string(passLine) + ": GLSL ES: " + cross.Error());
        return false;
    }
    spvc_compiler c = cross.m_Compiler;
    // The locations glslang filled in have to go before the text is made, or they would appear in
    // it as fixed attribute slots.
    if (vertex)
        for (const spvc_reflected_resource& in : cross.List(SPVC_RESOURCE_TYPE_STAGE_INPUT))
            spvc_compiler_unset_decoration(c, in.id, SpvDecorationLocation);
    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(c, &options);
    // Storage buffers exist in GLSL ES from 3.10 on, so the variant that reads one needs 310. Both
    // stages of a variant get the same version, as they are linked into one program.
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, readsInstanceData ? 310 : 300);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_TRUE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES_DEFAULT_FLOAT_PRECISION_HIGHP, SPVC_TRUE);
    if (readsInstanceData)
        spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES_DEFAULT_INT_PRECISION_HIGHP, SPVC_TRUE);
    spvc_compiler_install_compiler_options(c, options);
    const char* out = nullptr;
    if (spvc_compiler_compile(c, &out) != SPVC_SUCCESS || !out)
    {
        errors.push_back(path + ":" + std::to_string(passLine) + ": GLSL ES: " + cross.Error());
        return false;
    }
    text = readsInstanceData ? WithoutPlainUniformLayouts(out) : std::string(out);
    return true;
}

std::vector<uint8_t> ToBytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The GLES entry lists the parameters of both stages outside constant buffers (the back end
// places them itself once the program is linked) and textures at the units it counts out.
ShaderProgramEntry GlesEntry(const Reflection& vs, const Reflection& fs, const ShaderSourceVariant& v,
                             const std::string& text)
{
    ShaderProgramEntry e;
    e.programType = static_cast<uint32_t>(kShaderProgramTypeGLES3);
    e.globalKeywords = v.globalKeywords;
    e.localKeywords = v.localKeywords;
    e.code = ToBytes(text);
    e.sourceMap = vs.sourceMap;
    e.channels = vs.channels;
    ShaderEntryGroup group0;
    for (const Reflection* r : {&vs, &fs})
        for (const ShaderEntryParameter& p : r->globals.params)
        {
            bool seen = false;
            // A uniform both stages use is one uniform in the linked program, so the second
            // sighting is dropped and the vertex stage's description stays.
            for (const ShaderEntryParameter& q : group0.params)
                seen = seen || q.name == p.name;
            if (seen)
                continue;
            ShaderEntryParameter plain = p;
            // The byte offset in the Metal block is replaced by the parameter's position in this
            // list: 0 for the first, 1 for the next.
            plain.index = static_cast<uint32_t>(group0.params.size());
            group0.params.push_back(plain);
        }
    e.groups.push_back(group0);
    for (const Reflection* r : {&vs, &fs})
        for (const ShaderEntryResource& t : r->textures)
        {
            if (t.kind != kShaderEntryTexture)
                continue;
            bool seen = false;
            for (const ShaderEntryResource& q : e.resources)
                seen = seen || q.name == t.name;
            if (seen)
                continue;
            ShaderEntryResource unit = t;
            // Units are counted out in order of first appearance, vertex stage first. A texture
            // that both stages sample keeps one unit; the sampler index from Metal gives way to an
            // all-ones marker.
            unit.index = static_cast<uint32_t>(e.resources.size());
            unit.extra = 0xFFFFFFFFu;
            e.resources.push_back(unit);
        }
    e.stats[0] = static_cast<uint32_t>(group0.params.size());
    e.stats[1] = static_cast<uint32_t>(e.resources.size());
    e.stats[3] = static_cast<uint32_t>(e.channels.size());
    return e;
}

// One Metal stage makes one entry, so the reflection is stored as it is, with byte offsets and
// Metal slots.
ShaderProgramEntry MetalEntry(const Reflection& r, bool vertex, const ShaderSourceVariant& v,
                              const std::vector<uint8_t>& blob)
{
    ShaderProgramEntry e;
    e.programType = static_cast<uint32_t>(vertex ? kShaderProgramTypeMetalVertex : kShaderProgramTypeMetalFragment);
    e.globalKeywords = v.globalKeywords;
    e.localKeywords = v.localKeywords;
    e.code = blob;
    e.sourceMap = r.sourceMap;
    e.channels = r.channels;
    // The first group is for parameters outside constant buffers. Metal has none, yet the empty
    // group must be there so that the globals block comes second.
    e.groups.push_back(ShaderEntryGroup());
    if (!r.globals.name.empty())
        e.groups.push_back(r.globals);
    e.resources = r.textures;
    e.stats[0] = static_cast<uint32_t>(r.globals.params.size());
    // Textures are counted in the second number and constant-buffer bindings in the third, since
    // both kinds share the resource list.
    for (const ShaderEntryResource& t : r.textures)
        e.stats[t.kind == kShaderEntryTexture ? 1 : 2] += 1;
    e.stats[3] = static_cast<uint32_t>(e.channels.size());
    return e;
}

// Makes the parsed form's record of one program. A null reflection, as the fragment records pass,
// leaves the channels empty, since vertex inputs concern the vertex stage alone.
ShaderSourceSubProgram SubProgramRecord(uint32_t platform, uint32_t blobIndex, int8_t type,
                                        const ShaderSourceVariant& v, const Reflection* vertexReflection)
{
    ShaderSourceSubProgram s;
    s.platform = platform;
    s.m_BlobIndex = blobIndex;
    s.m_GpuProgramType = type;
    s.m_GlobalKeywords = v.globalKeywords;
    s.m_LocalKeywords = v.localKeywords;
    if (vertexReflection)
    {
        for (const auto& [source, target] : vertexReflection->channels)
            s.m_Channels.m_Channels.push_back({static_cast<int8_t>(source), static_cast<int8_t>(target)});
        s.m_Channels.m_SourceMap = static_cast<int32_t>(vertexReflection->sourceMap);
    }
    return s;
}

// Packs one platform's entries into a part, compresses it and appends it to the shader's blob. The
// lists of platforms, offsets and lengths grow together and must stay in step, so they are touched
// only after compression has succeeded.
bool AppendBlobPart(uint32_t platform, const std::vector<std::vector<uint8_t>>& entries, ShaderSourceCompiled& shader,
                    std::string& error)
{
    std::vector<uint8_t> part = BuildShaderBlobPart(entries);
    // LZ4 takes its sizes as int and refuses inputs above this limit, so the check must come
    // before the casts and before the bound is asked for.
    if (part.size() > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
    {
        error = "the compiled programs are too large for one blob part";
        return false;
    }
    std::vector<uint8_t> compressed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(part.size()))));
    int n = LZ4_compress_default(reinterpret_cast<const char*>(part.data()), reinterpret_cast<char*>(compressed.data()),
                                 static_cast<int>(part.size()), static_cast<int>(compressed.size()));
    if (n <= 0)
    {
        error = "LZ4 compression of a blob part failed";
        return false;
    }
    shader.platforms.push_back(platform);
    // The offset is the blob's size before this part is added: the first part starts at 0, and if
    // it took 500 bytes the second starts at 500.
    shader.offsets.push_back(static_cast<uint32_t>(shader.compressedBlob.size()));
    shader.compressedLengths.push_back(static_cast<uint32_t>(n));
    shader.decompressedLengths.push_back(static_cast<uint32_t>(part.size()));
    // The buffer was made for the worst case, so only the n bytes LZ4 filled are kept.
    shader.compressedBlob.insert(shader.compressedBlob.end(), compressed.begin(), compressed.begin() + n);
    // The part is moved away here, so its size has to be recorded before this line.
    shader.decompressedParts.push_back(std::move(part));
    return true;
}

// The keyword is looked for among the global ones only; declared as a local keyword it does not
// make a variant procedural.
bool IsProceduralInstancingVariant(const ShaderSourceVariant& v)
{
    return std::find(v.globalKeywords.begin(), v.globalKeywords.end(), kProceduralInstancingKeywordName) !=
           v.globalKeywords.end();
}

bool HasStageBlock(const ShaderSourceFile& file, const ShaderSourceFilePass& pass, const char* stage)
{
    // This is a plain text search for the directive with one space, in the pass's code or the
    // common code. A stage chosen in another way, such as with "#if defined(VERTEX)", does not
    // count as present.
    const std::string marker = std::string("#ifdef ") + stage;
    return pass.code.text.find(marker) != std::string::npos || file.commonCode.text.find(marker) != std::string::npos;
}
} // namespace

// Returns the name's position in the table, or -1 if it is not there. The comparison is exact,
// including case and the trailing digit.
int VertexChannelOfInputName(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(sizeof(kChannelInputNames) / sizeof(kChannelInputNames[0])); ++i)
        if (name == kChannelInputNames[i])
            return i;
    return -1;
}

// Lays out a header of nine 32-bit words, the entry name with its closing zero, padding, and then
// the source up to the end of the blob without a terminator.
std::vector<uint8_t> BuildMetalProgramBlob(const std::string& entryName, const std::string& source)
{
    const uint32_t headerSize = 36;
    // Adds the name and its zero byte to the header and rounds up to a multiple of four.
    // "vertexMain" has 10 letters: 36 + 10 + 1 + 3 = 50, and 50 / 4 * 4 = 48, so the name takes
    // bytes 36 to 45 and the source starts at 48.
    const uint32_t sourceOffset = (headerSize + static_cast<uint32_t>(entryName.size()) + 1 + 3) / 4 * 4;
    const uint32_t header[9] = {0xF00DCAFEu, headerSize, 2u, sourceOffset, 0u, 0u, 0u, 0u, 0u};
    std::vector<uint8_t> blob;
    // The words are written byte by byte, lowest first, so the blob is little-endian whatever
    // machine builds it.
    for (uint32_t word : header)
        for (int i = 0; i < 4; ++i)
            blob.push_back(static_cast<uint8_t>(word >> (8 * i)));
    blob.insert(blob.end(), entryName.begin(), entryName.end());
    // Growing the blob to the source's offset writes zeros, which both close the name and pad it.
    blob.resize(sourceOffset, 0);
    blob.insert(blob.end(), source.begin(), source.end());
    return blob;
}

// Parses the text, then compiles pass by pass and variant by variant. A fault ends its pass but
// not the run, so one call can report faults in several passes. On false the parsed form may be
// partly filled and must not be used; the errors are the result.
bool CompileShaderSource(const std::string& path, const std::string& text, ShaderCompileResult& out)
{
    // A result object may be used again: its old programs and errors are cleared first, and the
    // empty error list is what success is later judged by.
    out = ShaderCompileResult();
    ShaderSourceFile file;
    if (!ParseShaderSource(path, text, file, out.errors))
        return false;
    ShaderSourceParsedForm& form = out.shader.m_ParsedForm;
    form.m_Name = file.name;
    form.m_FallbackName = file.fallback;
    form.m_Props = file.properties;
    std::vector<std::vector<uint8_t>> glesEntries;
    std::vector<std::vector<uint8_t>> metalEntries;
    for (size_t si = 0; si < file.subShaders.size(); ++si)
    {
        const ShaderSourceFileSubShader& sub = file.subShaders[si];
        ShaderSourceSubShader outSub;
        outSub.m_Tags = sub.tags;
        outSub.m_LOD = sub.lod;
        for (size_t pi = 0; pi < sub.passes.size(); ++pi)
        {
            const ShaderSourceFilePass& pass = sub.passes[pi];
            ShaderSourcePass outPass = pass.pass;
            // The state carries the pass's tags too: its build looks for the light mode there.
            outPass.m_State.m_Tags = outPass.m_Tags;
            // A grab pass has no programs: the player builds it from its kind and texture name.
            if (outPass.m_Type == kShaderSourceGrabPass)
            {
                outSub.m_Passes.push_back(std::move(outPass));
                continue;
            }
            if (!HasStageBlock(file, pass, "VERTEX") || !HasStageBlock(file, pass, "FRAGMENT"))
            {
                out.errors.push_back(path + ":" + std::to_string(pass.line) + ": pass '" + pass.pass.m_State.m_Name +
                                     "' needs an `#ifdef VERTEX` and an `#ifdef FRAGMENT` block");
                continue;
            }
            // Bits 1 and 2, the vertex and fragment slots, giving 6. The mask describes the pass
            // as a whole and is set before its variants are compiled.
            outPass.m_ProgramMask = (1u << 1) | (1u << 2);
            for (const ShaderSourceVariant& v : EnumerateShaderSourceVariants(pass.keywordSets))
            {
                std::vector<uint32_t> glVs, glFs, vkVs, vkFs;
                // The first variant that fails ends the pass: its faults are usually every variant's.
                if (!CompileToSpirv(file, pass, v, SpirvRules::OpenGL, glVs, glFs, out.errors) ||
                    !CompileToSpirv(file, pass, v, SpirvRules::VulkanRelaxed, vkVs, vkFs, out.errors))
                    break;
                // A procedural-instancing variant places its instances from a storage buffer: it
                // becomes a GLSL ES 3.10 program and has no Metal programs (no Metal device binds
                // buffers to draws), so Metal draws the pass's other variants.
                const bool procedural = IsProceduralInstancingVariant(v);
                Reflection vsReflection, fsReflection;
                std::string vsMetal, fsMetal, vsGles, fsGles;
                // The names come from the vertex stage and are given to both Metal compilations,
                // so this must happen before either of them.
                const std::vector<std::string> varyings = VaryingNames(vkVs);
                if (!CompileMetalStage(path, pass.line, vkVs, true, procedural, varyings, vsMetal, vsReflection,
                                       out.errors) ||
                    !CompileMetalStage(path, pass.line, vkFs, false, procedural, varyings, fsMetal, fsReflection,
                                       out.errors) ||
                    !CompileGlesStage(path, pass.line, glVs, true, procedural, vsGles, out.errors) ||
                    !CompileGlesStage(path, pass.line, glFs, false, procedural, fsGles, out.errors))
                    break;
                // Both finished texts go into one string, fenced by the stage defines again, so
                // that one entry carries the whole program; each text keeps its own #version line
                // inside its fence.
                const std::string gles = "#ifdef VERTEX\n" + vsGles + "\n#endif\n#ifdef FRAGMENT\n" + fsGles + "\n#endif\n";
                CompiledShaderProgram base;
                base.subShader = static_cast<int>(si);
                base.pass = static_cast<int>(pi);
                base.passName = pass.pass.m_State.m_Name;
                base.globalKeywords = v.globalKeywords;
                base.localKeywords = v.localKeywords;

                CompiledShaderProgram g = base;
                g.platform = kShaderPlatformGLES3;
                // The index is the list's size before the entry is added, so the two steps must
                // stay together. GLES and Metal count apart: for a plain, a procedural and another
                // plain variant the GLES entries are 0, 1 and 2, and the Metal ones 0 and 1, then
                // 2 and 3.
                g.blobIndex = static_cast<uint32_t>(glesEntries.size());
                g.text = gles;
                g.entry = GlesEntry(vsReflection, fsReflection, v, gles);
                glesEntries.emplace_back();
                WriteShaderProgramEntry(g.entry, glesEntries.back());
                if (procedural)
                {
                    // The flag tells that the pass has such a variant. Its two records are for
                    // GLES only, and the loop goes on before the Metal step, so the Metal entry
                    // list does not grow.
                    outPass.m_HasProceduralInstancingVariant = true;
                    outPass.progVertex.m_SubPrograms.push_back(SubProgramRecord(
                        kShaderPlatformGLES3, g.blobIndex, kShaderProgramTypeGLES3, v, &vsReflection));
                    outPass.progFragment.m_SubPrograms.push_back(
                        SubProgramRecord(kShaderPlatformGLES3, kShaderNoBlobEntry, kShaderProgramTypeGLES3, v, nullptr));
                    out.programs.push_back(std::move(g));
                    continue;
                }

                // One Metal program per stage, each with its own entry in the Metal part.
                auto metalStage = [&](int stage, const auto& text, const auto& entryName, const auto& reflection)
                {
                    // Starts from the fields shared with the GLES program and adds the stage's
                    // own. The entry is written to the Metal list at the index just recorded, so
                    // the calls' order, vertex before fragment, fixes the numbering.
                    CompiledShaderProgram m = base;
                    m.stage = stage;
                    m.platform = kShaderPlatformMetal;
                    m.text = text;
                    m.entryName = entryName;
                    m.blobIndex = static_cast<uint32_t>(metalEntries.size());
                    m.entry = MetalEntry(reflection, stage == 1, v, BuildMetalProgramBlob(entryName, text));
                    metalEntries.emplace_back();
                    WriteShaderProgramEntry(m.entry, metalEntries.back());
                    return m;
                };
                CompiledShaderProgram mv = metalStage(1, vsMetal, kMetalVertexEntry, vsReflection);
                CompiledShaderProgram mf = metalStage(2, fsMetal, kMetalFragmentEntry, fsReflection);

                outPass.progVertex.m_SubPrograms.push_back(
                    SubProgramRecord(kShaderPlatformGLES3, g.blobIndex, kShaderProgramTypeGLES3, v, &vsReflection));
                outPass.progVertex.m_SubPrograms.push_back(SubProgramRecord(
                    kShaderPlatformMetal, mv.blobIndex, kShaderProgramTypeMetalVertex, v, &vsReflection));
                // The vertex stage's program links both stages; the fragment record names no entry,
                // so the player builds no second program from the same text.
                outPass.progFragment.m_SubPrograms.push_back(
                    SubProgramRecord(kShaderPlatformGLES3, kShaderNoBlobEntry, kShaderProgramTypeGLES3, v, nullptr));
                outPass.progFragment.m_SubPrograms.push_back(SubProgramRecord(
                    kShaderPlatformMetal, mf.blobIndex, kShaderProgramTypeMetalFragment, v, nullptr));
                out.programs.push_back(std::move(g));
                out.programs.push_back(std::move(mv));
                out.programs.push_back(std::move(mf));
            }
            outSub.m_Passes.push_back(std::move(outPass));
        }
        form.m_SubShaders.push_back(std::move(outSub));
    }
    // No blob part is built if a fault was recorded, so a failed shader never gets the programs of
    // its good variants alone.
    if (!out.errors.empty())
        return false;
    std::string error;
    // The GLES part is always the first and the Metal part the second. A shader with grab passes
    // alone still gets both, built from empty lists.
    if (!AppendBlobPart(kShaderPlatformGLES3, glesEntries, out.shader, error) ||
        !AppendBlobPart(kShaderPlatformMetal, metalEntries, out.shader, error))
    {
        out.errors.push_back(path + ": " + error);
        return false;
    }
    return true;
}

// Reads the file and hands its text to CompileShaderSource. The path serves both to open the file
// and to begin the error lines.
bool CompileShaderFile(const std::string& path, ShaderCompileResult& out)
{
    out = ShaderCompileResult();
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        out.errors.push_back(path + ": cannot read the file");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
    {
        out.errors.push_back(path + ": cannot read the file");
        return false;
    }
    return CompileShaderSource(path, text.str(), out);
}

// ---- compute files -------------------------------------------------------------------------

namespace
{
const char kComputeGlobals[] = "CGlobals";

// The kernels a file declares; their lines become blank so that line numbers stay.
bool ParseComputeKernels(const std::string& path, const std::string& text, std::string& body,
                         std::vector<ComputeKernelSource>& kernels, std::vector<std::string>& errors)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        std::istringstream words(line);
        std::string hash, pragma, kind;
        words >> hash;
        if (hash == "#pragma" && (words >> kind) && kind == "kernel")
        {
            ComputeKernelSource kernel;
            kernel.line = number;
            if (!(words >> kernel.name))
            {
                errors.push_back(path + ":" + std::to_string(number) + ": #pragma kernel without a name");
                return false;
            }
            for (const ComputeKernelSource& other : kernels)
                if (other.name == kernel.name)
                {
                    errors.push_back(path + ":" + std::to_string(number) + ": kernel '" + kernel.name +
                                     "' is declared twice");
                    return false;
                }
            std::string define;
            while (words >> define)
                kernel.defines.push_back(define);
            kernels.push_back(kernel);
            body += "\n";
            continue;
        }
        body += line + "\n";
    }
    if (kernels.empty())
        errors.push_back(path + ": no #pragma kernel");
    return !kernels.empty();
}

// Compiles the shared body for one kernel under one set of rules. The kernel's defines are what
// tell it apart from the file's other kernels, as the entry point is "main" in each.
bool CompileComputeToSpirv(const std::string& path, const std::string& body, const ComputeKernelSource& kernel,
                           SpirvRules rules, std::vector<uint32_t>& spirv, std::vector<std::string>& errors)
{
    InitializeGlslangOnce();
    std::string source = "#version 450\n";
    for (const std::string& define : kernel.defines)
    {
        std::string d = define;
        const size_t equals = d.find('=');
        // Only the first equals sign is replaced: "RADIUS=4" becomes "#define RADIUS 4", and "HDR"
        // becomes "#define HDR" with an empty value.
        if (equals != std::string::npos)
            d[equals] = ' ';
        source += "#define " + d + "\n";
    }
    // The numbering restarts at 1 after the defines. As the kernel lines were kept as blanks, a
    // line number in the log is the line in the file.
    source += "#line 1\n" + body;
    glslang::TShader shader(EShLangCompute);
    const char* strings[] = {source.c_str()};
    const char* names[] = {path.c_str()};
    shader.setStringsWithLengthsAndNames(strings, nullptr, names, 1);
    EShMessages messages = static_cast<EShMessages>(EShMsgSpvRules);
    if (rules == SpirvRules::OpenGL)
    {
        shader.setEnvInput(glslang::EShSourceGlsl, EShLangCompute, glslang::EShClientOpenGL, 450);
        shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    }
    else
    {
        shader.setEnvInput(glslang::EShSourceGlsl, EShLangCompute, glslang::EShClientVulkan, 100);
        shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
        shader.setEnvInputVulkanRulesRelaxed();
        shader.setGlobalUniformBlockName(kComputeGlobals);
        shader.setGlobalUniformSet(0);
        shader.setGlobalUniformBinding(0);
        messages = static_cast<EShMessages>(messages | EShMsgVulkanRules);
    }
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    const std::string what = "kernel " + kernel.name;
    if (!shader.parse(GetDefaultResources(), 450, ECoreProfile, false, false, messages))
    {
        CollectGlslangErrors(path, what, shader.getInfoLog(), errors);
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO())
    {
        CollectGlslangErrors(path, what + " link", program.getInfoLog(), errors);
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = true;
    glslang::GlslangToSpv(*program.getIntermediate(EShLangCompute), spirv, &options);
    return true;
}

// Reads the three sizes of the shader's local_size declaration, x, y and z in this order.
void WorkGroupSize(spvc_compiler c, uint32_t size[3])
{
    for (unsigned i = 0; i < 3; ++i)
        size[i] = spvc_compiler_get_execution_mode_argument_by_index(c, SpvExecutionModeLocalSize, i);
}

// Makes a resource with a name, slot and dimension; callers pass -1 as dimension for buffers,
// which have none. A null name is stored as an empty one.
ComputeShaderResource ComputeResourceNamed(const char* name, int bindPoint, int dimension)
{
    ComputeShaderResource r;
    r.name = FastPropertyName::FromName(name ? name : "");
    r.bindPoint = bindPoint;
    r.texDimension = dimension;
    return r;
}

// Signed and unsigned integers have their own numbers; float, half and bool all come out as 0.
int32_t ComputeParamType(uint32_t dataType)
{
    return dataType == kShaderParamInt ? 1 : dataType == kShaderParamUInt ? 5 : 0;
}

// GLSL ES allows a binding only on blocks and opaque uniforms; the binding the OpenGL rules give
// every plain uniform goes (its location stays).
std::string WithoutPlainUniformBindings(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
    {
        const size_t uniform = line.find(") uniform ");
        // Picks one-line declarations of uniforms that are neither samplers nor images, whose
        // bindings GLSL ES does allow. Block openings end without a semicolon and pass through
        // unchanged.
        if (line.rfind("layout(", 0) == 0 && uniform != std::string::npos && !line.empty() && line.back() == ';' &&
            line.find("sampler") == std::string::npos && line.find("image") == std::string::npos)
        {
            // The 7 is the length of "layout(", so this is the list between the brackets. From
            // "layout(binding = 1, location = 0) uniform float _Scale;" it cuts "binding = 1,
            // location = 0".
            std::string qualifiers = line.substr(7, uniform - 7);
            std::string kept;
            std::istringstream parts(qualifiers);
            std::string part;
            while (std::getline(parts, part, ','))
            {
                const size_t first = part.find_first_not_of(' ');
                part = first == std::string::npos ? "" : part.substr(first);
                // The entries are compared without their leading spaces, so a binding is found
                // wherever it stands in the list. The example above keeps "location = 0".
                if (part.rfind("binding", 0) == 0)
                    continue;
                kept += (kept.empty() ? "" : ", ") + part;
            }
            // If the binding was the sole qualifier, the layout goes altogether, since an empty
            // "layout()" would not be valid.
            line = (kept.empty() ? std::string() : "layout(" + kept + ") ") + line.substr(uniform + 2);
        }
        out += line + "\n";
    }
    return out;
}

// Makes the GLSL ES 3.10 text of a kernel, the first version with compute shaders. No resource
// lists are filled in here: the kernel gets its name, code and group size, and its variant is
// marked as having unresolved resources.
bool CompileGlesKernel(const std::string& path, const ComputeKernelSource& kernel, const std::vector<uint32_t>& spirv,
                       ComputeShaderKernel& out, std::string& text, std::vector<std::string>& errors)
{
    CrossCompiler cross;
    if (!cross.Load(spirv, SPVC_BACKEND_GLSL))
    {
        errors.push_back(path + ":" + std::to_string(kernel.line) + ": GLSL ES: " + cross.Error());
        return false;
    }
    spvc_compiler c = cross.m_Compiler;
    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(c, &options);
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 310);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_TRUE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES_DEFAULT_FLOAT_PRECISION_HIGHP, SPVC_TRUE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES_DEFAULT_INT_PRECISION_HIGHP, SPVC_TRUE);
    spvc_compiler_install_compiler_options(c, options);
    const char* result = nullptr;
    if (spvc_compiler_compile(c, &result) != SPVC_SUCCESS || !result)
    {
        errors.push_back(path + ":" + std::to_string(kernel.line) + ": GLSL ES: " + cross.Error());
        return false;
    }
    text = WithoutPlainUniformBindings(result);
    out.name = FastPropertyName::FromName(kernel.name.c_str());
    // The stored code is the text's bytes without a closing zero, and is taken after the bindings
    // were removed, so it equals the text handed back.
    out.code.assign(reinterpret_cast<const uint8_t*>(text.data()),
                    reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    WorkGroupSize(c, out.threadGroupSize);
    return true;
}

// Makes the Metal text of a kernel and fills its resource lists from the bindings SPIRV-Cross
// chose. Those bindings can be asked for only after the text is made, so the loops stand below the
// compile call.
bool CompileMetalKernel(const std::string& path, const ComputeKernelSource& kernel, const std::vector<uint32_t>& spirv,
                        ComputeShaderVariant& variant, ComputeShaderKernel& out, std::string& text,
                        std::vector<std::string>& errors)
{
    const std::string where = path + ":" + std::to_string(kernel.line) + ": Metal: ";
    CrossCompiler cross;
    if (!cross.Load(spirv, SPVC_BACKEND_MSL))
    {
        errors.push_back(where + cross.Error());
        return false;
    }
    spvc_compiler c = cross.m_Compiler;
    SetMetalCrossOptions(c);
    spvc_compiler_rename_entry_point(c, "main", kMetalComputeEntry, SpvExecutionModelGLCompute);
    const char* result = nullptr;
    if (spvc_compiler_compile(c, &result) != SPVC_SUCCESS || !result)
    {
        errors.push_back(where + cross.Error());
        return false;
    }
    out.name = FastPropertyName::FromName(kernel.name.c_str());
    WorkGroupSize(c, out.threadGroupSize);
    text = result;
    out.code.assign(reinterpret_cast<const uint8_t*>(text.data()),
                    reinterpret_cast<const uint8_t*>(text.data()) + text.size());
    // The thread group size is appended to the code as three little-endian words, 12 bytes after
    // the last character; a size of 8 ends with the bytes 8, 0, 0, 0. The text handed back stays
    // free of them.
    for (uint32_t value : out.threadGroupSize)
        for (int b = 0; b < 4; ++b)
            out.code.push_back(static_cast<uint8_t>(value >> (8 * b)));

    for (const spvc_reflected_resource& ub : cross.List(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER))
    {
        const char* typeName = spvc_compiler_get_name(c, ub.base_type_id);
        ShaderEntryGroup group;
        std::string error;
        if (!BlockMembers(c, ub.id, ub.base_type_id, group, error))
        {
            errors.push_back(where + error);
            return false;
        }
        const int binding = static_cast<int>(spvc_compiler_msl_get_automatic_resource_binding(c, ub.id));
        out.cbs.push_back(ComputeResourceNamed(typeName, binding, -1));
        const FastPropertyName name = FastPropertyName::FromName(typeName ? typeName : "");
        bool known = false;
        for (const ComputeShaderCB& cb : variant.constantBuffers)
            known = known || cb.name == name;
        if (known)
            continue;
        ComputeShaderCB cb;
        cb.name = name;
        cb.byteSize = static_cast<int32_t>(group.size);
        for (const ShaderEntryParameter& p : group.params)
        {
            ComputeShaderParam param;
            param.name = FastPropertyName::FromName(p.name.c_str());
            param.type = ComputeParamType(p.dataType);
            // The parameter's index from BlockMembers is its byte offset in the block, which is
            // what a compute parameter stores.
            param.offset = static_cast<int32_t>(p.index);
            param.arraySize = static_cast<int32_t>(p.arraySize);
            param.rowCount = static_cast<int32_t>(p.rowCount);
            param.colCount = static_cast<int32_t>(p.columnCount);
            cb.params.push_back(param);
        }
        variant.constantBuffers.push_back(cb);
    }
    for (const spvc_reflected_resource& sb : cross.List(SPVC_RESOURCE_TYPE_STORAGE_BUFFER))
    {
        const char* typeName = spvc_compiler_get_name(c, sb.base_type_id);
        const int binding = static_cast<int>(spvc_compiler_msl_get_automatic_resource_binding(c, sb.id));
        const SpvDecoration* decorations = nullptr;
        size_t count = 0;
        bool readOnly = false;
        // A block counts as read-only if it carries the NonWritable decoration, as one declared
        // readonly does. Read-only buffers go to the inputs and the others to the outputs. If the
        // query fails, the buffer is treated as writable.
        if (spvc_compiler_get_buffer_block_decorations(c, sb.id, &decorations, &count) == SPVC_SUCCESS)
            for (size_t i = 0; i < count; ++i)
                readOnly = readOnly || decorations[i] == SpvDecorationNonWritable;
        (readOnly ? out.inBuffers : out.outBuffers).push_back(ComputeResourceNamed(typeName, binding, -1));
    }
    for (const spvc_reflected_resource& image : cross.List(SPVC_RESOURCE_TYPE_STORAGE_IMAGE))
    {
        const int binding = static_cast<int>(spvc_compiler_msl_get_automatic_resource_binding(c, image.id));
        const int dimension = static_cast<int>(TextureDimensionOf(spvc_compiler_get_type_handle(c, image.type_id)));
        // Storage images are listed with the outputs whether or not they are written; their
        // dimension, 2 or more, tells them from the buffers' -1.
        out.outBuffers.push_back(ComputeResourceNamed(image.name, binding, dimension));
    }
    for (const spvc_reflected_resource& texture : cross.List(SPVC_RESOURCE_TYPE_SAMPLED_IMAGE))
    {
        const int binding = static_cast<int>(spvc_compiler_msl_get_automatic_resource_binding(c, texture.id));
        const int sampler =
            static_cast<int>(spvc_compiler_msl_get_automatic_resource_binding_secondary(c, texture.id));
        ComputeShaderResource r = ComputeResourceNamed(
            texture.name, binding,
            static_cast<int>(TextureDimensionOf(spvc_compiler_get_type_handle(c, texture.type_id))));
        // Metal binds the texture and its sampler apart, so the sampler's slot is kept next to the
        // texture's.
        r.samplerBindPoint = sampler;
        out.textures.push_back(r);
    }
    return true;
}
} // namespace

// Compiles the file's kernels for both platforms. A kernel that fails is skipped and the next one
// is tried, so one call reports the faults of several kernels.
bool CompileComputeShaderSource(const std::string& path, const std::string& text, ComputeCompileResult& out)
{
    out = ComputeCompileResult();
    std::string body;
    if (!ParseComputeKernels(path, text, body, out.kernels, out.errors))
        return false;
    out.gles.targetRenderer = 11;
    out.gles.targetLevel = kComputeGlesLevel;
    // The GLES kernels carry no slots, so the flag is false there; the Metal variant below says
    // true because CompileMetalKernel has filled them in.
    out.gles.resourcesResolved = false;
    out.metal.targetRenderer = 16;
    out.metal.targetLevel = 0;
    out.metal.resourcesResolved = true;
    for (const ComputeKernelSource& kernel : out.kernels)
    {
        std::vector<uint32_t> gl, vulkan;
        if (!CompileComputeToSpirv(path, body, kernel, SpirvRules::OpenGL, gl, out.errors) ||
            !CompileComputeToSpirv(path, body, kernel, SpirvRules::VulkanRelaxed, vulkan, out.errors))
            continue;
        ComputeShaderKernel glesKernel, metalKernel;
        std::string glesText, metalText;
        if (!CompileGlesKernel(path, kernel, gl, glesKernel, glesText, out.errors) ||
            !CompileMetalKernel(path, kernel, vulkan, out.metal, metalKernel, metalText, out.errors))
            continue;
        // The four lists grow together and only when both platforms succeeded, so an index means
        // the same kernel in each. They match out.kernels only if no kernel failed.
        out.gles.kernels.push_back(glesKernel);
        out.metal.kernels.push_back(metalKernel);
        out.glesTexts.push_back(glesText);
        out.metalTexts.push_back(metalText);
    }
    return out.errors.empty();
}

// Compiles a file with one vertex and one fragment stage straight to a single Metal text, without
// keywords, reflection or blobs. It stops at the first fault. The errors are appended to the
// caller's list, and the text may hold the vertex stage alone if the fragment stage fails.
bool CompileMetalDeviceShader(const std::string& path, const std::string& text, const std::string& vertexEntry,
                              const std::string& fragmentEntry, std::string& metal, std::vector<std::string>& errors)
{
    InitializeGlslangOnce();
    metal.clear();
    // The numbering restarts after the two added lines, so faults are reported at the file's own
    // lines.
    const std::string vsText = "#version 450\n#define VERTEX 1\n#line 1\n" + text;
    const std::string fsText = "#version 450\n#define FRAGMENT 1\n#line 1\n" + text;
    glslang::TShader vs(EShLangVertex);
    glslang::TShader fs(EShLangFragment);
    const char* vsStrings[] = {vsText.c_str()};
    const char* fsStrings[] = {fsText.c_str()};
    const char* names[] = {path.c_str()};
    vs.setStringsWithLengthsAndNames(vsStrings, nullptr, names, 1);
    fs.setStringsWithLengthsAndNames(fsStrings, nullptr, names, 1);
    const EShMessages messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules);
    for (glslang::TShader* shader : {&vs, &fs})
    {
        const EShLanguage stage = shader == &vs ? EShLangVertex : EShLangFragment;
        shader->setEnvInput(glslang::EShSourceGlsl, stage, glslang::EShClientVulkan, 100);
        shader->setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
        shader->setEnvInputVulkanRulesRelaxed();
        shader->setGlobalUniformBlockName(kVertexGlobals);
        shader->setGlobalUniformSet(0);
        shader->setGlobalUniformBinding(0);
        shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
        shader->setAutoMapLocations(true);
        shader->setAutoMapBindings(true);
        if (!shader->parse(GetDefaultResources(), 450, ECoreProfile, false, false, messages))
        {
            CollectGlslangErrors(path, shader == &vs ? "vertex" : "fragment", shader->getInfoLog(), errors);
            return false;
        }
    }
    glslang::TProgram program;
    program.addShader(&vs);
    program.addShader(&fs);
    if (!program.link(messages) || !program.mapIO())
    {
        CollectGlslangErrors(path, "link", program.getInfoLog(), errors);
        return false;
    }
    glslang::SpvOptions spvOptions;
    spvOptions.disableOptimizer = true;
    // The vertex stage comes first, and its order here is the order in the finished text. Each
    // stage gets its own cross compiler, since one of them holds one program.
    for (const bool vertex : {true, false})
    {
        std::vector<uint32_t> spirv;
        glslang::GlslangToSpv(*program.getIntermediate(vertex ? EShLangVertex : EShLangFragment), spirv, &spvOptions);
        CrossCompiler cross;
        if (!cross.Load(spirv, SPVC_BACKEND_MSL))
        {
            errors.push_back(path + ": Metal: " + cross.Error());
            return false;
        }
        spvc_compiler c = cross.m_Compiler;
        SetMetalCrossOptions(c);
        for (const spvc_reflected_resource& t : cross.List(SPVC_RESOURCE_TYPE_SAMPLED_IMAGE))
        {
            // The sampler is written into the Metal text as a constant, clamped at the edges and
            // filtered linearly, so the code that draws with this shader has no sampler to bind.
            spvc_msl_constexpr_sampler sampler;
            spvc_msl_constexpr_sampler_init(&sampler);
            sampler.s_address = sampler.t_address = sampler.r_address = SPVC_MSL_SAMPLER_ADDRESS_CLAMP_TO_EDGE;
            sampler.min_filter = sampler.mag_filter = SPVC_MSL_SAMPLER_FILTER_LINEAR;
            spvc_compiler_msl_remap_constexpr_sampler(c, t.id, &sampler);
        }
        const std::string& entry = vertex ? vertexEntry : fragmentEntry;
        // Both functions stand in one text and in one library, so the caller must give two
        // different names.
        spvc_compiler_rename_entry_point(c, "main", entry.c_str(),
                                         vertex ? SpvExecutionModelVertex : SpvExecutionModelFragment);
        const char* result = nullptr;
        if (spvc_compiler_compile(c, &result) != SPVC_SUCCESS || !result)
        {
            errors.push_back(path + ": Metal: " + cross.Error());
            return false;
        }
        // The second stage's text follows the first; its header lines repeat harmlessly.
        metal += result;
    }
    return true;
}

// Opens the file in binary mode, so line endings reach the parser as stored, and leaves the rest
// to CompileComputeShaderSource, which clears the result once more.
bool CompileComputeShaderFile(const std::string& path, ComputeCompileResult& out)
{
    out = ComputeCompileResult();
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        out.errors.push_back(path + ": cannot read the file");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return CompileComputeShaderSource(path, text.str(), out);
}
