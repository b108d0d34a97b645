#pragma once
// The one object through which the OpenGL ES device talks to GL. It owns the entry points and the
// translation tables, and keeps a shadow of the GL bindings and switches so that a call that
// would change nothing is not issued (while caching is on, that is after ResetState).
// Framebuffer and vertex-array names belong to the context that made them and travel with it;
// binding one while another context is current binds the name -1, which the driver refuses.
//
//   ApiGLES api;
//   int level = kGLES32;
//   if (!api.Init(level)) ...        // a context must be current on this thread
//   ContextRecordGLES record;
//   api.ResetState(record);
//   api.BindTexture(0, name, GL_TEXTURE_2D);   // issues glActiveTexture + glBindTexture once
//
// Single-threaded: everything runs on the thread that owns the context. In debug (test) builds
// each operation checks that the context it was set up with is current on the calling thread.
#include <cstdint>
#include "Runtime/GfxDevice/opengles/FormatTableGLES.h"
#include "Runtime/GfxDevice/opengles/GLEntryPointsGLES.h"

struct GraphicsCaps;
struct GfxStencilState;
struct GfxTextureSamplerSettings;

// A GL object name with the context that created it.
struct ContextObjectGLES
{
    GLuint name = 0;
    void* context = nullptr;
    bool operator==(const ContextObjectGLES& other) const { return name == other.name && context == other.context; }
    bool operator!=(const ContextObjectGLES& other) const { return !(*this == other); }
};

// What a context brings of its own: the framebuffer it renders to by default and its default
// vertex array (used where vertex array objects are).
struct ContextRecordGLES
{
    ContextObjectGLES defaultFramebuffer;
    ContextObjectGLES defaultVertexArray;
};

// Buffer target kinds.
enum BufferKindGLES
{
    kBufferElementArray = 0,
    kBufferArray = 1,
    kBufferCopyWrite = 2,
    kBufferCopyRead = 3,
    kBufferDispatchIndirect = 4,
    kBufferDrawIndirect = 5,
    kBufferUniform = 6,
    kBufferTransformFeedback = 7,
    kBufferShaderStorage = 8,
    kBufferAtomicCounter = 9,
    kBufferKindCount = 10
};

// Enabled capabilities, by index (GetCapabilityGLES gives the GL enum).
enum CapabilityGLES
{
    kCapBlend = 0,
    kCapCullFace = 1,
    kCapDebugOutput = 2,
    kCapDebugOutputSynchronous = 3,
    kCapDepthTest = 4,
    kCapDither = 5,
    kCapFramebufferSRGB = 6,
    kCapLineSmooth = 7,
    kCapMultisample = 8,
    kCapPolygonOffsetFill = 9,
    kCapPolygonOffsetLine = 10,
    kCapRasterizerDiscard = 11,
    kCapSampleAlphaToCoverage = 12,
    kCapScissorTest = 13,
    kCapStencilTest = 14,
    kCapTextureCubeMapSeamless = 15,
    kCapProgramPointSize = 16,
    kCapDepthClamp = 17,
    kCapabilityCount = 18
};

// Index formats of draws.
enum IndexFormatGLES
{
    kIndexFormat16 = 0,
    kIndexFormat32 = 4,
};

constexpr int kMaxVertexAttributesGLES = 15;
constexpr int kTextureUnitCountApiGLES = 32;
constexpr int kUniformBufferSlotsGLES = 64;
constexpr int kTransformFeedbackSlotsGLES = 4;
constexpr int kShaderStorageSlotsGLES = 24;
constexpr int kAtomicCounterSlotsGLES = 8;

class ApiGLES
{
public:
    ApiGLES();
    ~ApiGLES();
    ApiGLES(const ApiGLES&) = delete;
    ApiGLES& operator=(const ApiGLES&) = delete;

    // Loads the entry points, probes the driver into the capability record (GetGraphicsCaps, or
    // caps when given) and builds the translation tables. level: the requested ContextLevelGLES
    // in, the level the driver gives out. False (logged) when the driver cannot be probed (no
    // current context).
    bool Init(int& level, GraphicsCaps* caps = nullptr);
    // Brings the newly current context to the layer's defaults, every call issued; caching is on
    // afterwards.
    void ResetState(ContextRecordGLES& record);
    bool SetContext(void* context);
    void* GetContext() const { return m_Context; }
    // Whether the live driver names the extension (false under "-no-extensions").
    bool QueryExtension(const char* name) const;
    GLint GetInteger(GLenum name) const;
    // 0 flush, 1 finish.
    void Submit(int mode);
    bool IsCaching() const { return m_Caching; }
    // Turns the shadow off until the next ResetState (GL state was changed behind the layer).
    void InvalidateCache()
    {
        m_Caching = false;
        ++m_AttributeChanges;
    }
    // Moves on whenever the vertex attribute bindings may have changed (an attribute set or
    // disabled, another vertex array, the shadow reset or turned off): a caller that bound them
    // can tell that they are still as it left them.
    uint64_t GetAttributeChangeCount() const { return m_AttributeChanges; }

    // Draws (topology: 0 triangles, 1 strip, 2 and 5 points, 3 lines, 4 line strip).
    void DrawArrays(int topology, GLint first, GLsizei count, GLsizei instances);
    void DrawElements(int topology, uintptr_t indexOffset, GLsizei count, GLint baseVertex, GLsizei instances,
                      int indexFormat);
    void DrawArraysIndirect(int topology, GLuint buffer, uintptr_t offset);
    void DrawElementsIndirect(int topology, GLuint buffer, uintptr_t offset, int indexFormat);
    void DispatchCompute(GLuint x, GLuint y, GLuint z);
    void DispatchComputeIndirect(GLuint buffer, intptr_t offset);
    // flags: GL clear bits; nothing for 0. The clear colour, depth and stencil values are set
    // only when they differ from the last ones set (compared bit for bit).
    void Clear(GLbitfield flags, const float color[4], bool alphaOnly, float depth, GLint stencil);

    // Shaders and programs (stage: 0 vertex, 1 tessellation control, 2 evaluation, 3 geometry,
    // 4 fragment, 5 compute).
    GLuint CreateShader(int stage, const char* source);
    bool CheckShader(GLuint& shader);
    GLuint CreateProgram(GLuint vertex, GLuint control, GLuint evaluation, GLuint geometry, GLuint fragment);
    GLuint CreateComputeProgram(GLuint shader);
    void LinkProgram(GLuint program);
    void DetachShaders(GLuint program, GLuint vertex, GLuint control, GLuint evaluation, GLuint geometry, GLuint fragment);
    bool CheckProgram(GLuint& program);
    void BindProgram(GLuint program, bool hasTessellation);
    void DeleteProgram(GLuint& program);
    void DeleteShader(GLuint& shader);
    GLuint GetCurrentProgram() const { return m_Program; }

    // Framebuffers (slot 0 draw, 1 read) and renderbuffers.
    ContextObjectGLES CreateFramebuffer();
    void BindFramebuffer(int slot, ContextObjectGLES framebuffer);
    ContextObjectGLES GetFramebufferBinding(int slot) const;
    void DeleteFramebuffer(ContextObjectGLES& framebuffer, ContextObjectGLES fallback);
    void DrawBuffers(GLsizei count, const GLenum* attachments);
    // Tells the driver the contents of these attachments of the bound framebuffer are not needed
    // (glInvalidateFramebuffer, or glDiscardFramebufferEXT on ES 2.0, which takes the same
    // arguments). Answers false when the driver has neither.
    bool InvalidateFramebuffer(GLsizei count, const GLenum* attachments);
    // Attaches level `level` of a 2D texture that the driver renders into with `samples` samples
    // and resolves implicitly. Answers false when the driver cannot render to texture that way.
    bool FramebufferTexture2DMultisample(GLenum target, GLenum attachment, GLuint texture, GLint level, GLsizei samples);
    // Copies between framebuffers (readBuffer: 0 none, 1 keep, 2 back, 3 to 10 colour 0 to 7;
    // mask kind: 0 colour, 1 depth, 2 stencil, 3 colour and depth). A multisampled source of
    // another size goes through intermediate where the device cannot resolve and scale at once.
    void BlitFramebuffer(ContextObjectGLES source, int readBuffer, ContextObjectGLES destination,
                         ContextObjectGLES intermediate, const GLint sourceRect[4], const GLint destinationRect[4],
                         int maskKind);
    void BlitFramebufferSimple(ContextObjectGLES source, int readBuffer, ContextObjectGLES destination, GLint width,
                               GLint height, int maskKind);
    struct FramebufferBits
    {
        GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
        GLint samples = 0, sampleBuffers = 0, coverageSamples = 0, coverageBuffers = 0;
    };
    // Bits of the bound framebuffer.
    FramebufferBits GetFramebufferBits();
    GLuint CreateRenderbuffer(int samples, int format, GLsizei width, GLsizei height);
    void DeleteRenderbuffer(GLuint& renderbuffer);

    // Textures and samplers.
    void ActiveTexture(int unit);
    void BindTexture(int unit, GLuint texture, GLenum target);
    void BindTextureOnActiveUnit(GLuint texture, GLenum target);
    GLuint GenTexture();
    void DeleteTexture(GLuint& texture);
    void UnbindTextureEverywhere(GLuint texture);
    // Allocates storage for levels; returns the usable level count.
    int CreateTexture(GLuint texture, GLenum target, int format, int mipCount, int samples, int width, int height,
                      int depth);
    void UploadTexture(GLuint texture, GLenum target, int face, int format, int level, int width, int height, int depth,
                       GLsizei imageSize, const void* data);
    void UploadTextureRegion(GLuint texture, GLenum target, int face, int format, int level, int x, int y, int z,
                             int width, int height, int depth, GLsizei imageSize, const void* data);
    void GenerateMipmap(GLuint texture, GLenum target);
    // Filtering and wrapping of the texture bound at target, for a texture of format.
    void SetTextureSampling(GLenum target, const GfxTextureSamplerSettings& settings, int format);
    // Sparse textures: allocates with immutable storage and commits the mip tail. False (logged)
    // for a size that is not a multiple of the format's tile.
    bool CreateSparseTexture(GLenum target, int levels, int format, int width, int height, int& tileWidth,
                             int& tileHeight, int& mipTailStart);
    void TexPageCommitment(GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width, GLsizei height,
                           GLsizei depth, GLboolean commit);
    void CreateTextureBuffer(GLuint texture, int format, GLuint buffer);
    // One image copy per layer and level, sizes halving per level (at least 1); only where the
    // device copies images.
    void CopyTextureImage(GLuint source, GLenum sourceTarget, int sourceLevel, int sourceLayer, GLuint destination,
                          GLenum destinationTarget, int destinationLevel, int destinationLayer, int levels, int layers,
                          int width, int height);
    // The GL target of a bare texture name of a dimension (2 to 7); 0 when none fits. With one
    // candidate target it is the dimension's default, without a GL call; with more, the first
    // request picks the probe that tells them apart.
    GLenum GetTextureTarget(int dimension, GLuint texture);
    // A further target textures of a dimension may have (before the dimension's first request).
    void AddTextureTargetCandidate(int dimension, GLenum target) { m_Formats->AddTextureTargetCandidate(dimension, target); }
    void SetTextureSwizzle(GLenum target, int r, int g, int b, int a);
    // filter 0 point, 1 bilinear, 2 trilinear; wraps 0 repeat, 1 clamp, 2 mirror, 3 mirror once.
    GLuint CreateSampler(GLenum target, int filter, int wrapU, int wrapV, int wrapW, int anisotropy, bool srgbDecode);
    void DeleteSampler(GLuint& sampler);
    void BindSampler(int unit, GLuint sampler);
    int GetActiveTextureUnit() const { return m_ActiveUnit; }
    GLuint GetBoundTexture(int unit) const;

    // Buffers (kind: BufferKindGLES).
    GLenum BindBuffer(GLuint buffer, int kind);
    void BindElementArrayBuffer(GLuint buffer);
    void BindUniformBuffer(int index, GLuint buffer);
    void BindUniformBufferRange(int index, GLuint buffer, GLintptr offset, GLsizeiptr size);
    void BindShaderStorageBuffer(int index, GLuint buffer);
    void BindAtomicCounterBuffer(int index, GLuint buffer);
    GLuint CreateBuffer(int kind, GLsizeiptr size, const void* data, GLenum usage);
    void DeleteBuffer(GLuint& buffer);
    void BufferData(GLuint buffer, int kind, GLsizeiptr size, const void* data, GLenum usage);
    void BufferSubData(GLuint buffer, int kind, GLintptr offset, GLsizeiptr size, const void* data);
    void* MapBufferRange(GLuint buffer, int kind, GLintptr offset, GLsizeiptr size, GLbitfield access);
    void UnmapBuffer(GLuint buffer, int kind);
    void FlushMappedBufferRange(GLuint buffer, int kind, GLintptr offset, GLsizeiptr size);
    void CopyBufferSubData(GLuint source, GLuint destination, GLintptr sourceOffset, GLintptr destinationOffset,
                           GLsizeiptr size);
    void ClearBuffer(GLuint buffer, int kind, GLintptr offset, GLsizeiptr size);
    GLuint GetBoundBuffer(int kind) const;
    GLuint GetUniformBufferBinding(int index) const;

    // Vertex input.
    ContextObjectGLES CreateVertexArray();
    void BindVertexArray(ContextObjectGLES vertexArray);
    bool IsVertexArray(ContextObjectGLES vertexArray);
    void SetVertexAttrib(int attribute, GLuint buffer, int formatIndex, int components, GLsizei stride, uintptr_t offset);
    void DisableVertexAttrib(int attribute);
    void SetPatchVertices(int count);
    // The vertex-array binding may have changed behind the shadow (element buffers are part of it).
    void MarkVertexArrayChanged() { m_VertexArrayChanged = true; }
    bool TakeVertexArrayChanged();

    // Fixed-function state.
    void Enable(int capability);
    void Disable(int capability);
    bool IsEnabled(int capability) const { return (m_Enabled >> capability) & 1u; }
    // 0 off, 1 front, 2 back.
    void SetCullMode(int mode);
    void SetStencilState(const GfxStencilState* state, int reference);
    void SetPolygonMode(bool wireframe);
    void SetClipDistances(uint32_t mask);
    // kind: 0 buffer, 1 shader, 2 program, 3 vertex array, 4 query, 5 transform feedback,
    // 6 sampler, 7 texture, 8 renderbuffer, 9 framebuffer.
    void SetObjectLabel(int kind, GLuint name, const char* text);
    // The label into text (size bytes); false where labels do not exist.
    bool GetObjectLabel(int kind, GLuint name, GLsizei size, GLsizei* length, char* text);

    GLEntryPointsGLES gl;
    const FormatTableGLES& GetFormatTable() const { return *m_Formats; }
    const GraphicsCaps& GetCaps() const { return *m_Caps; }

private:
    bool CheckContextCurrent(const char* operation) const;
    // The texture-target resolvers (0 when a resolver cannot tell).
    enum TargetResolver
    {
        kResolverUnchosen = 0,
        kResolverFixed,
        kResolverDirectState,
        kResolverBind,
        kResolverFramebuffer,
    };
    GLenum ResolveTextureTarget(int resolver, int dimension, GLuint texture);
    void ChooseTargetResolver(int dimension);
    bool UseCache() const { return m_Caching; }
    GLenum TopologyMode(int topology) const;
    int TextureUnitCount() const;

    FormatTableGLES* m_Formats;
    GraphicsCaps* m_Caps = nullptr;

    GLuint m_Program = 0;
    bool m_ProgramHasTessellation = false;
    ContextObjectGLES m_Framebuffers[2];
    ContextObjectGLES m_ScratchFramebuffer;
    GLuint m_Buffers[6] = {};
    struct RangeBinding
    {
        GLuint name = 0;
        GLintptr offset = 0;
        GLsizeiptr size = 0;
    };
    RangeBinding m_UniformBuffers[kUniformBufferSlotsGLES];
    GLuint m_TransformFeedbackBuffers[kTransformFeedbackSlotsGLES] = {};
    GLuint m_ShaderStorageBuffers[kShaderStorageSlotsGLES] = {};
    GLuint m_AtomicCounterBuffers[kAtomicCounterSlotsGLES] = {};
    ContextObjectGLES m_VertexArray;
    ContextObjectGLES m_DefaultVertexArray;
    bool m_VertexArrayChanged = false;
    struct VertexAttribute
    {
        GLuint buffer = 0;
        int16_t format = -1;
        int16_t components = 0;
        GLsizei stride = 0;
        uintptr_t offset = 0;
    };
    VertexAttribute m_Attributes[kMaxVertexAttributesGLES];
    uint32_t m_EnabledAttributes = 0;
    uint64_t m_AttributeChanges = 0;
    int m_CullMode = -1;
    int m_PatchVertices = -1;
    const GfxStencilState* m_StencilState = nullptr;
    int m_StencilReference = -1;
    int m_PolygonMode = -1;
    uint32_t m_ClipDistances = 0;
    uint32_t m_Enabled = 0;
    int m_ActiveUnit = -1;
    GLuint m_Textures[kTextureUnitCountApiGLES] = {};
    GLenum m_TextureTargets[kTextureUnitCountApiGLES] = {};
    GLuint m_Samplers[kTextureUnitCountApiGLES] = {};
    int m_TargetResolvers[6] = {};
    // The clear values last set; unknown (never matched) after ResetState.
    float m_ClearColor[4] = {};
    float m_ClearDepth = 0.0f;
    GLint m_ClearStencil = 0;
    uint8_t m_KnownClearValues = 0;

    void* m_Context = nullptr;
    uint64_t m_OwnerThread = 0;
    bool m_Caching = false;
};

// The call layer in use (set by Init); code without a device reference calls through it.
extern ApiGLES* gCurrentApiGLES;
