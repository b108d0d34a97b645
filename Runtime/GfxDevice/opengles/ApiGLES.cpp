/*
 * Issues GL calls for the device while keeping shadow copies of bindings, switches and clear
 * values, so that redundant calls can be dropped. Init loads the entry points and fills the
 * capability record, ResetState then forces context and shadow into one known state, and only
 * after that do the bind, draw and clear methods trust the shadow. Shaders and programs go through
 * separate create, link and check steps, and a failed check deletes the object. BindProgram also
 * records whether the program tessellates, which decides the primitive mode of later draws.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESContextCheck.h"
#include <algorithm>
#include <cstring>
#include "Platform/EGL/EAGLContext.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/GLExtensionsGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"

ApiGLES* gCurrentApiGLES = nullptr;

// Only the format table object exists after construction. Its contents, the entry points and the
// capability pointer come from Init.
ApiGLES::ApiGLES() : m_Formats(TEVRA_NEW(FormatTableGLES, kMemGfxDevice)()), m_OwnerThread(GetCurrentGfxThreadID())
{
    for (GLenum& target : m_TextureTargets)
        target = GL_TEXTURE_2D;
}

ApiGLES::~ApiGLES()
{
    TEVRA_DELETE(m_Formats, kMemGfxDevice);
    // Another instance may have run Init since, so the global is cleared only while it still
    // points here.
    if (gCurrentApiGLES == this)
        gCurrentApiGLES = nullptr;
}

// Both the context and the thread must match what Init or ResetState recorded. A mismatch is
// logged, and the answer is false.
bool ApiGLES::CheckContextCurrent(const char* operation) const
{
    // Before the first reset there is nothing to compare with.
    if (m_Context == nullptr)
        return true;
    if (EAGLContext::GetCurrentContext() == m_Context && GetCurrentGfxThreadID() == m_OwnerThread)
        return true;
    TEVRA_LOG_ERROR("OpenGL ES: %s called on a thread where the device's context is not current", operation);
    return false;
}

bool ApiGLES::Init(int& level, GraphicsCaps* caps)
{
    // The pointer is kept for the life of this object, so a record passed in by the caller must
    // outlive it.
    m_Caps = caps != nullptr ? caps : &GetGraphicsCaps();
    m_Context = EAGLContext::GetCurrentContext();
    m_OwnerThread = GetCurrentGfxThreadID();
    gCurrentApiGLES = this;
    m_Caps->glesCaps.contextLevel = level;

    // The order matters: the query entry points are needed to read the extension names, and the
    // capability probe needs both the names and the full set of entry points. The format table
    // comes last because it is built from the finished capabilities.
    gl = GLEntryPointsGLES();
    LoadGLQueryEntryPoints(gl);
    dynamic_array<core::string> names(kMemTempAlloc);
    QueryExtensionNamesGLES(gl, level, names);
    ParseExtensionsGLES(names);
    LoadGLEntryPoints(gl, level);
    if (!InitGraphicsCapsGLES(gl, *m_Caps, level, names))
        return false;
    m_Formats->Build(*m_Caps, level);

    // Sample counts of the renderable formats.
    const GraphicsCapsGLES& g = m_Caps->glesCaps;
    // Adds sample-count bits to the formats already marked renderable. With a device limit of 1 no
    // format gets any.
    for (int format = 0; format < static_cast<int>(kGraphicsFormatCount); ++format)
    {
        uint32_t& usage = m_Caps->formatUsage[format];
        if (!(usage & (1u << kUsageRender)) || g.maxSamples == 1)
            continue;
        int samples = g.maxSamples;
        // ES 2.0 has no per-format query, so there, or when the entry point is missing, the
        // device-wide maximum stands for each renderable format.
        if (level != kGLES20 && gl.glGetInternalformativ != nullptr)
        {
            // GL lists sample counts in descending order, so asking for one value yields the
            // largest. Starting from 0 means a format for which nothing is written gets no sample
            // bits.
            GLint supported = 0;
            gl.glGetInternalformativ(GL_RENDERBUFFER, m_Formats->GetFormatDesc(format).internalFormat, GL_SAMPLES, 1,
                                     &supported);
            // A driver that refuses the format as a renderbuffer (an error) renders it unsampled:
            // the error is taken here rather than left for whatever checks next.
            if (gl.glGetError != nullptr && gl.glGetError() != GL_NO_ERROR)
                supported = 0;
            samples = std::min(static_cast<int>(supported), g.maxSamples);
        }
        // Each step includes the bits of the smaller counts: 0x800 for 2 samples, then 0x1000,
        // 0x2000 and 0x4000 for 4, 8 and 16. A format that supports 8 on a device limited to 4 is
        // clamped to 4 and gets 0x1800.
        if (samples >= 16)
            usage |= 0x7800;
        else if (samples >= 8)
            usage |= 0x3800;
        else if (samples >= 4)
            usage |= 0x1800;
        else if (samples >= 2)
            usage |= 0x800;
    }
    for (GLenum& target : m_TextureTargets)
        target = GL_TEXTURE_2D;
    return true;
}

// Needs a successful Init, since the capability record is read throughout. The record belongs to
// the context now current, and its default vertex array may be replaced here, so the caller must
// keep the record with that context.
void ApiGLES::ResetState(ContextRecordGLES& record)
{
    m_Context = EAGLContext::GetCurrentContext();
    m_OwnerThread = GetCurrentGfxThreadID();
    // With caching off the shadow cannot suppress any of the calls below, whatever the context was
    // left in.
    m_Caching = false;
    m_Enabled = 0;
    m_KnownClearValues = 0;
    const GraphicsCaps& caps = *m_Caps;
    const GraphicsCapsGLES& g = caps.glesCaps;
    const int level = g.contextLevel;

    Disable(kCapDepthTest);
    Disable(kCapBlend);
    Disable(kCapSampleAlphaToCoverage);
    Disable(kCapStencilTest);
    Disable(kCapPolygonOffsetFill);
    Disable(kCapScissorTest);
    Enable(kCapDither);
    // Multisampling and seamless cube maps are switches of desktop GL that core ES does not have,
    // hence the checks before enabling them.
    if (IsDesktopLevelGLES(level) && caps.hasMultiSample)
        Enable(kCapMultisample);
    if (g.isDesktopContext)
        Enable(kCapTextureCubeMapSeamless);
    if (g.hasProgramPointSize)
        Enable(kCapProgramPointSize);

    // Depth testing ends up on, despite the Disable above. With GL_ALWAYS and writes masked, every
    // fragment passes the test and the depth buffer stays untouched.
    gl.glDepthMask(GL_FALSE);
    Enable(kCapDepthTest);
    gl.glDepthFunc(GL_ALWAYS);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        gl.glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        gl.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    gl.glStencilMask(255);
    // The value -1 matches no real mode, so the old shadow cannot pass for the wanted state. The
    // polygon mode and the clip-distance mask below are primed the same way.
    m_CullMode = -1;
    SetCullMode(2);
    gl.glFrontFace(GL_CW);
    m_PolygonMode = -1;
    SetPolygonMode(false);
    m_ClipDistances = ~0u;
    SetClipDistances(0);

    m_StencilState = nullptr;
    m_StencilReference = -1;
    if (g.hasSamplerObjects)
    {
        // The driver may have more units than the shadow array has slots, so the smaller count
        // bounds the loop.
        for (int unit = 0; unit < std::min(TextureUnitCount(), kTextureUnitCountApiGLES); ++unit)
            BindSampler(unit, 0);
    }

    // m_Buffers has slots for kinds 0 to 5 only. Uniform, transform feedback, storage and atomic
    // counter buffers are bound by index and have arrays of their own.
    for (int kind : {kBufferArray, kBufferElementArray})
        gl.glBindBuffer(GetBufferTargetGLES(kind), 0);
    m_Buffers[kBufferArray] = m_Buffers[kBufferElementArray] = 0;
    if (g.hasIndirectDraw)
    {
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
        m_Buffers[kBufferDrawIndirect] = 0;
    }
    if (g.hasCopyBuffer)
    {
        gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        m_Buffers[kBufferCopyRead] = m_Buffers[kBufferCopyWrite] = 0;
    }
    if (g.hasUniformBuffers)
    {
        // A driver with 72 binding points has only 0 to 63 reset here, because the shadow holds
        // 64.
        for (int i = 0; i < std::min(g.maxUniformBufferBindings, kUniformBufferSlotsGLES); ++i)
        {
            gl.glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(i), 0);
            m_UniformBuffers[i] = RangeBinding();
        }
    }
    if (g.maxTransformFeedbackBuffers > 0)
    {
        for (int i = 0; i < std::min(g.maxTransformFeedbackBuffers, kTransformFeedbackSlotsGLES); ++i)
        {
            gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLuint>(i), 0);
            m_TransformFeedbackBuffers[i] = 0;
        }
    }
    // One capability bit covers storage buffers, atomic counters and the indirect dispatch
    // binding, so the three are reset together or not at all.
    if (caps.shaderCapsFlags & 0x4000)
    {
        for (int i = 0; i < std::min(g.maxShaderStorageBindings, kShaderStorageSlotsGLES); ++i)
        {
            gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(i), 0);
            m_ShaderStorageBuffers[i] = 0;
        }
        for (int i = 0; i < std::min(g.maxAtomicCounterBindings, kAtomicCounterSlotsGLES); ++i)
        {
            gl.glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), 0);
            m_AtomicCounterBuffers[i] = 0;
        }
        gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
        m_Buffers[kBufferDispatchIndirect] = 0;
    }

    gl.glUseProgram(0);
    m_Program = 0;
    m_ProgramHasTessellation = false;
    m_ActiveUnit = -1;
    // Runs downwards so that unit 0 is the last one bound.
    for (int unit = std::min(TextureUnitCount(), kTextureUnitCountApiGLES) - 1; unit >= 0; --unit)
        BindTexture(unit, 0, GL_TEXTURE_2D);

    if (level >= kGLES30)
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // GL's default alignment of 4 pads rows. A row of three RGB pixels with 8-bit channels is 9
    // bytes, but would be read as 12, so tightly packed data needs 1.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // Neither slot may be skipped: mark both unknown first.
    m_Framebuffers[0] = m_Framebuffers[1] = ContextObjectGLES{static_cast<GLuint>(-1), nullptr};
    // Drawing goes to the context's own default framebuffer, which need not be name 0, while the
    // read slot gets name 0.
    BindFramebuffer(0, record.defaultFramebuffer);
    BindFramebuffer(1, ContextObjectGLES{0, m_Context});
    if (g.useVertexArrayObjects)
    {
        // Vertex arrays are not shared between contexts, so one recorded for another context, or
        // unknown to the driver, is replaced and written back to the record.
        if (record.defaultVertexArray.context != m_Context || !IsVertexArray(record.defaultVertexArray))
            record.defaultVertexArray = CreateVertexArray();
        m_DefaultVertexArray = record.defaultVertexArray;
        m_VertexArray = ContextObjectGLES{static_cast<GLuint>(-1), nullptr};
        BindVertexArray(record.defaultVertexArray);
    }
    for (VertexAttribute& attribute : m_Attributes)
        attribute = VertexAttribute();
    // All attributes are marked enabled, so none of the disables below can look redundant. This
    // must follow the vertex array binding, because the enables are stored in the bound vertex
    // array.
    m_EnabledAttributes = ~0u;
    for (int attribute = 0; attribute < std::min(g.maxVertexAttributes, kMaxVertexAttributesGLES); ++attribute)
        DisableVertexAttrib(attribute);
    // Tells callers that compare the change count that their attribute bindings are gone.
    ++m_AttributeChanges;
    // Must stay last: from here on the shadow is believed, so every part of it has to match GL by
    // now.
    m_Caching = true;
}

// Only records the pointer. It does not make the context current, and leaves the shadow and the
// owner thread as they were; ResetState brings those into line.
bool ApiGLES::SetContext(void* context)
{
    if (context == nullptr)
        return false;
    m_Context = context;
    return true;
}

bool ApiGLES::QueryExtension(const char* name) const
{
    if (name == nullptr || HasARGV("no-extensions"))
        return false;
    // ES 2.0 reports its extensions as one space-separated string. Later levels are read name by
    // name through glGetStringi.
    if (m_Caps != nullptr && m_Caps->glesCaps.contextLevel == kGLES20)
    {
        const char* all = gl.glGetString != nullptr ? reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS)) : nullptr;
        if (all == nullptr)
            return false;
        const size_t length = strlen(name);
        // Only whole words count: a search for GL_EXT_texture must not stop at
        // GL_EXT_texture_storage, where the next character is an underscore. The search then
        // resumes one character further on.
        for (const char* found = strstr(all, name); found != nullptr; found = strstr(found + 1, name))
        {
            const bool startsWord = found == all || found[-1] == ' ';
            if (startsWord && (found[length] == ' ' || found[length] == '\0'))
                return true;
        }
        return false;
    }
    if (gl.glGetStringi == nullptr)
        return false;
    const GLint count = GetInteger(GL_NUM_EXTENSIONS);
    for (GLint i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr && strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// The name must be a query with a single value, since there is room for one GLint; GL_VIEWPORT,
// for example, writes four. The result is 0 when the entry point is missing or the driver rejects
// the name.
GLint ApiGLES::GetInteger(GLenum name) const
{
    GLint value = 0;
    if (gl.glGetIntegerv != nullptr)
        gl.glGetIntegerv(name, &value);
    return value;
}

// A flush returns without waiting, while a finish blocks until the GPU has completed all earlier
// commands. Other modes do nothing.
void ApiGLES::Submit(int mode)
{
    GLES_CHECK_CONTEXT("Submit");
    if (mode == 0)
        gl.glFlush();
    else if (mode == 1)
        gl.glFinish();
}

// Can exceed the 32 slots of the shadow arrays, so loops over those clamp it.
int ApiGLES::TextureUnitCount() const
{
    return m_Caps != nullptr ? m_Caps->maxTextureUnits : kTextureUnitCountApiGLES;
}

// GL accepts only GL_PATCHES while a tessellating program is in use, so the requested topology is
// then ignored. The flag comes from BindProgram, which must therefore run before the draw.
GLenum ApiGLES::TopologyMode(int topology) const
{
    return m_ProgramHasTessellation ? GL_PATCHES : GetTopologyModeGLES(topology);
}

void ApiGLES::DrawArrays(int topology, GLint first, GLsizei count, GLsizei instances)
{
    GLES_CHECK_CONTEXT("DrawArrays");
    if (instances > 1 && m_Caps->hasInstancing && gl.glDrawArraysInstanced != nullptr)
        gl.glDrawArraysInstanced(TopologyMode(topology), first, count, instances);
    else
        gl.glDrawArrays(TopologyMode(topology), first, count);
}

void ApiGLES::DrawElements(int topology, uintptr_t indexOffset, GLsizei count, GLint baseVertex, GLsizei instances,
                           int indexFormat)
{
    GLES_CHECK_CONTEXT("DrawElements");
    if (indexFormat == kIndexFormat32 && !m_Caps->has32BitIndexBuffer)
    {
        TEVRA_LOG_WARNING("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
        return;
    }
    const GLenum type = indexFormat == kIndexFormat32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // GL takes the byte offset into the bound element buffer as a pointer. With 16-bit indices,
    // starting at index 6 means an offset of 12.
    const void* indices = reinterpret_cast<const void*>(indexOffset);
    const GLenum mode = TopologyMode(topology);
    const bool instanced = instances > 1 && m_Caps->hasInstancing && gl.glDrawElementsInstanced != nullptr;
    // A base vertex of 0 takes the plain draws below, which need no extra support. An instanced
    // draw also needs the instanced form of the base-vertex entry point.
    if (baseVertex != 0 && m_Caps->glesCaps.hasBaseVertexDraw && gl.glDrawElementsBaseVertex != nullptr &&
        (!instanced || gl.glDrawElementsInstancedBaseVertex != nullptr))
    {
        if (instanced)
            gl.glDrawElementsInstancedBaseVertex(mode, count, type, indices, instances, baseVertex);
        else
            gl.glDrawElementsBaseVertex(mode, count, type, indices, baseVertex);
        return;
    }
    if (instanced)
        gl.glDrawElementsInstanced(mode, count, type, indices, instances);
    else
        gl.glDrawElements(mode, count, type, indices);
}

// The draw arguments are read from the buffer at the byte offset. The binding is shared with
// DrawElementsIndirect, so alternating between them with one buffer binds it once while caching is
// on. Support is not checked here.
void ApiGLES::DrawArraysIndirect(int topology, GLuint buffer, uintptr_t offset)
{
    GLES_CHECK_CONTEXT("DrawArraysIndirect");
    if (!UseCache() || m_Buffers[kBufferDrawIndirect] != buffer)
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
    m_Buffers[kBufferDrawIndirect] = buffer;
    gl.glDrawArraysIndirect(TopologyMode(topology), reinterpret_cast<const void*>(offset));
}

void ApiGLES::DrawElementsIndirect(int topology, GLuint buffer, uintptr_t offset, int indexFormat)
{
    GLES_CHECK_CONTEXT("DrawElementsIndirect");
    if (!UseCache() || m_Buffers[kBufferDrawIndirect] != buffer)
        gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
    m_Buffers[kBufferDrawIndirect] = buffer;
    gl.glDrawElementsIndirect(TopologyMode(topology), indexFormat == kIndexFormat32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(offset));
}

void ApiGLES::DispatchCompute(GLuint x, GLuint y, GLuint z)
{
    GLES_CHECK_CONTEXT("DispatchCompute");
    gl.glDispatchCompute(x, y, z);
}

void ApiGLES::DispatchComputeIndirect(GLuint buffer, intptr_t offset)
{
    GLES_CHECK_CONTEXT("DispatchComputeIndirect");
    if (!UseCache() || m_Buffers[kBufferDispatchIndirect] != buffer)
        gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, buffer);
    m_Buffers[kBufferDispatchIndirect] = buffer;
    gl.glDispatchComputeIndirect(offset);
}

// A null colour leaves the last clear colour in force. Values are compared as bytes, so 0.0 and
// -0.0 count as different, while a repeated NaN with the same bits counts as equal.
void ApiGLES::Clear(GLbitfield flags, const float color[4], bool alphaOnly, float depth, GLint stencil)
{
    GLES_CHECK_CONTEXT("Clear");
    if (flags == 0)
        return;
    if (alphaOnly)
        gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    // Bits of m_KnownClearValues: colour, depth, stencil.
    if ((flags & GL_COLOR_BUFFER_BIT) && color != nullptr &&
        (!UseCache() || (m_KnownClearValues & 1u) == 0 || std::memcmp(m_ClearColor, color, sizeof(m_ClearColor)) != 0))
    {
        gl.glClearColor(color[0], color[1], color[2], color[3]);
        std::memcpy(m_ClearColor, color, sizeof(m_ClearColor));
        m_KnownClearValues |= 1u;
    }
    if ((flags & GL_DEPTH_BUFFER_BIT) &&
        (!UseCache() || (m_KnownClearValues & 2u) == 0 || std::memcmp(&m_ClearDepth, &depth, sizeof(depth)) != 0))
    {
        // Core ES has only the float form. The double form is used where the float one is not
        // reported and the driver offers it.
        if (m_Caps->glesCaps.hasClearDepthf || gl.glClearDepth == nullptr)
            gl.glClearDepthf(depth);
        else
            gl.glClearDepth(depth);
        m_ClearDepth = depth;
        m_KnownClearValues |= 2u;
    }
    if ((flags & GL_STENCIL_BUFFER_BIT) && (!UseCache() || (m_KnownClearValues & 4u) == 0 || m_ClearStencil != stencil))
    {
        gl.glClearStencil(stencil);
        m_ClearStencil = stencil;
        m_KnownClearValues |= 4u;
    }
    // glClear obeys the write masks. ResetState leaves depth writes off, so a depth clear has no
    // effect until the caller has turned them on.
    gl.glClear(flags);
    // Restores all four channels, not the mask that was set before the call.
    if (alphaOnly)
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Starts the compile without asking for its result; CheckShader does that. Returns 0 for a null
// source or an unknown stage.
GLuint ApiGLES::CreateShader(int stage, const char* source)
{
    GLES_CHECK_CONTEXT("CreateShader");
    FAIL_IF_V(source == nullptr, 0, "OpenGL ES: a shader of stage %d without source", stage);
    const GLenum type = GetShaderTypeGLES(stage);
    FAIL_IF_V(type == 0, 0, "OpenGL ES: unknown shader stage %d", stage);
    const GLuint shader = gl.glCreateShader(type);
    // Null lengths mean the source must end in a zero byte. GL copies the text, so the caller may
    // release it afterwards.
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

// On failure the shader is deleted and the caller's variable becomes -1, so the name cannot be
// used again.
bool ApiGLES::CheckShader(GLuint& shader)
{
    GLES_CHECK_CONTEXT("CheckShader");
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;
    GLint length = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminator, so 1 means an empty log.
    if (length > 1)
    {
        // A reported length of 120 allocates 121 characters and writes a zero at index 120, so the
        // text is terminated even if the driver writes nothing.
        dynamic_array<char> log(static_cast<size_t>(length) + 1, kMemTempAlloc);
        gl.glGetShaderInfoLog(shader, length, nullptr, log.data());
        log[static_cast<size_t>(length)] = '\0';
        ConsolePrintf("%s\n", log.data());
    }
    else
    {
        TEVRA_LOG_ERROR("GLSL compilation failed, no infolog provided");
    }
    DeleteShader(shader);
    return false;
}

// A shader name of 0 means the stage is absent. Nothing is linked yet, so settings that take
// effect at link time can still be made before LinkProgram.
GLuint ApiGLES::CreateProgram(GLuint vertex, GLuint control, GLuint evaluation, GLuint geometry, GLuint fragment)
{
    GLES_CHECK_CONTEXT("CreateProgram");
    const GLuint program = gl.glCreateProgram();
    for (GLuint shader : {vertex, control, evaluation, geometry, fragment})
    {
        if (shader != 0)
            gl.glAttachShader(program, shader);
    }
    return program;
}

// Links at once, as there is a single stage, but the result still has to be read with
// CheckProgram.
GLuint ApiGLES::CreateComputeProgram(GLuint shader)
{
    GLES_CHECK_CONTEXT("CreateComputeProgram");
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, shader);
    gl.glLinkProgram(program);
    return program;
}

void ApiGLES::LinkProgram(GLuint program)
{
    GLES_CHECK_CONTEXT("LinkProgram");
    gl.glLinkProgram(program);
}

// Belongs after linking, since the linked program keeps its executable. Detach before calling
// DeleteShader, which sets the variable to -1, a value not skipped here.
void ApiGLES::DetachShaders(GLuint program, GLuint vertex, GLuint control, GLuint evaluation, GLuint geometry,
                            GLuint fragment)
{
    GLES_CHECK_CONTEXT("DetachShaders");
    for (GLuint shader : {vertex, control, evaluation, geometry, fragment})
    {
        if (shader != 0)
            gl.glDetachShader(program, shader);
    }
}

bool ApiGLES::CheckProgram(GLuint& program)
{
    GLES_CHECK_CONTEXT("CheckProgram");
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;
    GLint length = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 1)
    {
        dynamic_array<char> log(static_cast<size_t>(length) + 1, kMemTempAlloc);
        gl.glGetProgramInfoLog(program, length, nullptr, log.data());
        log[static_cast<size_t>(length)] = '\0';
        TEVRA_LOG_ERROR("-------- GLSL link error: %s\n\n", log.data());
    }
    else
    {
        TEVRA_LOG_ERROR("-------- GLSL link failed, no info log provided.");
    }
    DeleteProgram(program);
    return false;
}

void ApiGLES::BindProgram(GLuint program, bool hasTessellation)
{
    GLES_CHECK_CONTEXT("BindProgram");
    if (!UseCache() || m_Program != program)
        gl.glUseProgram(program);
    m_Program = program;
    // Updated even when the program is already bound, because TopologyMode reads it for each draw.
    m_ProgramHasTessellation = hasTessellation;
}

void ApiGLES::DeleteProgram(GLuint& program)
{
    GLES_CHECK_CONTEXT("DeleteProgram");
    if (program == 0 || program == static_cast<GLuint>(-1))
        return;
    // GL may hand a deleted name out again. If program 7 stayed in the shadow, binding a new
    // program 7 would be taken as redundant and glUseProgram skipped. Unbinding also lets the
    // driver free the program at once.
    if (m_Program == program)
    {
        m_Program = 0;
        m_ProgramHasTessellation = false;
        gl.glUseProgram(0);
    }
    gl.glDeleteProgram(program);
    program = static_cast<GLuint>(-1);
}

// A shader still attached to a program is only marked for deletion, and GL frees it once it is
// detached. Names 0 and -1 are ignored, so repeating the call on the same variable does nothing.
void ApiGLES::DeleteShader(GLuint& shader)
{
    GLES_CHECK_CONTEXT("DeleteShader");
    if (shader == 0 || shader == static_cast<GLuint>(-1))
        return;
    gl.glDeleteShader(shader);
    shader = static_cast<GLuint>(-1);
}
