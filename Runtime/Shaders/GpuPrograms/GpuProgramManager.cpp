/*
 * Walks a variant collection and draws the same small triangle with each pass that matches a
 * variant. WarmUpCollectionOnMainDevice fills the device's dynamic vertex buffer through
 * CreateWarmupGeometry, swaps in its own matrices and hands WarmUpPass as a callback to
 * WarmUpShaderVariants, which picks the passes and calls it. Passes are listed and applied by the
 * object in s_Source, which has to be installed beforehand or nothing is drawn. The geometry must
 * be written before the first draw, because the draws name no chunk and take what the buffer
 * holds.
 */
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderLOD.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

namespace
{
// Not owned: nothing here deletes it, so whoever installs a source must set null again before
// destroying it.
ShaderWarmupSource* s_Source = nullptr;

// The instancing keyword's fixed index among the built-in keywords.
constexpr int kInstancingKeywordIndex = 25;
// Instances per warm-up draw step.
constexpr uint32_t kInstanceStep = 32;
constexpr uint32_t kWarmupVertexCount = 3;
// The predefined mesh format for channel mask 63: position, normal (3 floats each), tangent (4
// floats), colour (4 bytes), two texture coordinates (2 floats each).
constexpr uint32_t kWarmupChannelMask = 63;
// 12 + 12 + 16 + 4 + 8 + 8 bytes. It has to agree with the offsets in WarmupVertexFormat, whose
// last channel starts at 52 and takes 8.
constexpr uint32_t kWarmupVertexStride = 60;
constexpr uint8_t kFormatFloat = 0;
constexpr uint8_t kFormatUNorm8 = 2;

const VertexChannelsInfo& WarmupVertexFormat()
{
    static const VertexChannelsInfo s_Format = []
    {
        VertexChannelsInfo format{};
        const struct
        {
            int channel;
            uint8_t offset, componentFormat, dimension;
        } layout[] = {
            {kShaderChannelVertex, 0, kFormatFloat, 3},     {kShaderChannelNormal, 12, kFormatFloat, 3},
            {kShaderChannelTangent, 24, kFormatFloat, 4},   {kShaderChannelColor, 40, kFormatUNorm8, 4},
            {kShaderChannelTexCoord0, 44, kFormatFloat, 2}, {kShaderChannelTexCoord0 + 1, 52, kFormatFloat, 2},
        };
        for (const auto& entry : layout)
        {
            ChannelInfo& info = format.channels[entry.channel];
            info.stream = 0;
            info.offset = entry.offset;
            info.format = entry.componentFormat;
            info.dimension = entry.dimension;
        }
        return format;
    }();
    return s_Format;
}

// The predefined format's declaration for the channels a pass reads.
VertexDeclaration* WarmupDeclaration(GfxDevice& device, uint32_t channels)
{
    VertexChannelsInfo format = WarmupVertexFormat();
    // Works on a copy, so the shared format keeps its six channels. Clearing a channel leaves the
    // other offsets alone, and the declaration still fits the 60-byte vertices. With channels = 1
    // just the first channel survives; bits above 63 are dropped, as the vertices hold no data for
    // them.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if ((channels & kWarmupChannelMask & (1u << channel)) == 0)
            format.channels[channel] = ChannelInfo();
    return device.GetVertexDeclaration(format);
}
} // namespace

void SetShaderWarmupSource(ShaderWarmupSource* source)
{
    s_Source = source;
}

ShaderWarmupSource* GetShaderWarmupSource()
{
    return s_Source;
}

DynamicVBO* CreateWarmupGeometry()
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() == kGfxRendererNull)
        return nullptr;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (!vbo.GetChunk(kWarmupVertexStride, kWarmupVertexCount, 0, 0, kPrimitiveTriangles, chunk) ||
        chunk.vertices == nullptr)
        return nullptr;
    // 180 bytes of zeros make the three vertices identical, so a shader that reads nothing but
    // vertex attributes yields a triangle without area.
    std::memset(chunk.vertices, 0, kWarmupVertexStride * kWarmupVertexCount);
    vbo.ReleaseChunk(kWarmupVertexCount, 0);
    return &vbo;
}

void WarmUpShaderVariants(const ShaderVariantCollection& collection, WarmUpPassFunction* perPass, DynamicVBO& geometry)
{
    if (perPass == nullptr)
        return;
    // The variants' keywords must not leak into the global context.
    ShaderPassContext context;
    if (const ShaderPassContext* global = GetGlobalShaderPassContextPtr())
    {
        context.keywords = global->keywords;
        context.properties.CopyFrom(global->properties);
    }
    const int maximumLOD = GetGlobalMaximumShaderLOD();
    dynamic_array<WarmupPassEntry> passes(kMemShader);
    for (const auto& [reference, variants] : collection.GetVariants())
    {
        Shader* shader = reference;
        if (shader == nullptr || s_Source == nullptr)
            continue;
        // The array is reused from shader to shader and a source may append to it, so leftover
        // entries would be drawn with the wrong shader.
        passes.clear();
        if (!s_Source->GetPasses(*shader, passes))
            continue;
        for (const ShaderVariantCollection::ShaderVariant& variant : variants)
        {
            if (variant.passType < 0 || variant.passType > ShaderVariantCollection::kLastPassType)
                continue;
            ShaderKeywordSet keywords;
            for (int index = 0; index < ShaderKeywordSet::kBitCount; ++index)
                if (variant.keywords.test(static_cast<size_t>(index)))
                    keywords.Enable(index);
            for (const WarmupPassEntry& entry : passes)
            {
                // The LOD limit is inclusive: with a maximum of 300 a sub-shader of LOD 300 passes
                // and one of 600 does not.
                if (entry.subShaderLOD > maximumLOD || entry.passType != variant.passType || entry.isGrabPass ||
                    entry.pass == nullptr)
                    continue;
                // Set again before each call, because the callback gets the context as non-const
                // and could change it.
                context.keywords = keywords;
                perPass(*shader, entry.subShaderIndex, *entry.pass, keywords, geometry, context);
            }
        }
    }
}

bool WarmUpPass(Shader& shader, int, ShaderPass& pass, const ShaderKeywordSet& keywords, DynamicVBO& geometry,
                ShaderPassContext& context)
{
    if (s_Source == nullptr)
        return false;
    const int32_t channels = s_Source->ApplyPass(shader, pass, context);
    // Compared while still signed: the cast below would turn -1 into a mask with all bits set.
    if (channels == -1)
        return false;
    GfxDevice& device = geometry.GetDevice();
    VertexDeclaration* declaration = WarmupDeclaration(device, static_cast<uint32_t>(channels));
    if (keywords.IsEnabled(kInstancingKeywordIndex) && s_Source->HasInstancingVariant(pass) && IsInstancingSupported())
    {
        const GpuProgramParameters* stages[ShaderWarmupSource::kStageCount] = {};
        s_Source->GetStageParameters(pass, stages);
        InstancingBatcher batcher;
        batcher.Init(stages, nullptr);
        const uint32_t limit = batcher.GetMaxInstances();
        if (limit != InstancingBatcher::kNoInstancing)
        {
            // With limit 70 the tests 0, 32 and 64 < 70 give the counts 32, 64 and min(70, 96) =
            // 70, then 96 ends the loop. With limit 32 it draws once, since 32 < 32 fails.
            for (uint32_t k = 1; kInstanceStep * (k - 1) < limit; ++k)
            {
                device.SetConstantBuffers(nullptr, nullptr, 0, static_cast<int>(std::min(limit, kInstanceStep * k)));
                geometry.DrawChunk(declaration);
            }
            // Puts the instance count back to 0, so that the plain draws of later passes do not
            // follow the last count set here.
            device.SetConstantBuffers(nullptr, nullptr, 0, 0);
            return true;
        }
    }
    geometry.DrawChunk(declaration);
    return true;
}

void WarmUpCollectionOnMainDevice(const ShaderVariantCollection& collection)
{
    // Each variant draws a triangle from the dynamic vertex buffer; the null device gives none.
    DynamicVBO* geometry = CreateWarmupGeometry();
    if (geometry == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Held by value, since the Set calls below replace the device's matrices and the old ones are
    // needed at the end.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    WarmUpShaderVariants(collection, &WarmUpPass, *geometry);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}
