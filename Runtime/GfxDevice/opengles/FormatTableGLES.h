#pragma once
// The translation of the engine's enumerations to GL ones. The format, vertex-format, label and
// framebuffer tables depend on the context level and the driver's extensions and are built once
// per device (BuildFormatTableGLES); the others are constant.
//
//   const FormatDescGLES& desc = table.GetFormatDesc(kFormatRGBA8_SRGB);
//   api.gl.glTexImage2D(target, 0, desc.internalFormat, w, h, 0, desc.externalFormat, desc.type, data);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Textures/TextureDimension.h"

struct GraphicsCaps;

struct FormatDescGLES
{
    enum
    {
        // The format may be allocated with immutable storage (glTexStorage*).
        kFlagTextureStorage = 1u << 0,
    };
    uint32_t internalFormat = 0;
    uint32_t externalFormat = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
};
static_assert(sizeof(FormatDescGLES) == 16, "a format row is 16 bytes");

struct VertexFormatGLES
{
    enum
    {
        kFlagInteger = 1u << 0,
        kFlagNormalized = 1u << 1,
    };
    uint32_t type = 0;
    uint32_t flags = 0;
};

constexpr int kVertexFormatCountGLES = 12;
constexpr int kLabelObjectKindCountGLES = 10;

class FormatTableGLES
{
public:
    FormatTableGLES();

    // Builds every per-device table from the probed capabilities for the final context level.
    void Build(const GraphicsCaps& caps, int level);

    // A format out of range gives the empty row.
    const FormatDescGLES& GetFormatDesc(int format) const;
    VertexFormatGLES GetVertexFormat(int index) const;
    // Texture dimension of a GL target or sampler type; -1 when unknown.
    int GetTextureDimension(uint32_t targetOrSamplerType) const;
    // Candidates for a dimension: the default target first, then any extra ones. 0 out of range.
    int GetTextureTargetCount(int dimension) const;
    uint32_t GetTextureTarget(int dimension, int index = 0) const;
    void AddTextureTargetCandidate(int dimension, uint32_t target);
    // Slot 0 draw, 1 read.
    uint32_t GetFramebufferTarget(int slot) const { return slot == 1 ? m_FramebufferTargets[1] : m_FramebufferTargets[0]; }
    uint32_t GetLabelIdentifier(int kind) const;

private:
    void BuildFormats(const GraphicsCaps& caps, int level);

    uint32_t m_FramebufferTargets[2];
    dynamic_array<uint32_t> m_ExtraTargets[6];
    FormatDescGLES m_Formats[kGraphicsFormatCount];
    VertexFormatGLES m_VertexFormats[kVertexFormatCountGLES];
    uint32_t m_LabelIdentifiers[kLabelObjectKindCountGLES];
};

// The constant tables (an index out of range gives 0).
uint32_t GetTopologyModeGLES(int topology);
uint32_t GetShaderTypeGLES(int stage);
uint32_t GetBlitMaskGLES(int kind);
uint32_t GetReadBufferGLES(int index);
uint32_t GetWrapModeGLES(int mode);
uint32_t GetMagFilterGLES(int filter);
uint32_t GetMinFilterGLES(int filter, bool withMips);
uint32_t GetBufferTargetGLES(int kind);
uint32_t GetCapabilityGLES(int index);
uint32_t GetStencilOperationGLES(int op);
uint32_t GetSwizzleGLES(int channel);
uint32_t GetSRGBDecodeGLES(int decode);
uint32_t GetCompareFunctionGLES(int function);
uint32_t GetBlendFactorGLES(int factor);
uint32_t GetBlendEquationGLES(int op);
