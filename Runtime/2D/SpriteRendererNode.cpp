#include "Runtime/2D/SpriteRendererNode.h"
#include <cstring>
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const DeviceStencilState* s_SpriteMaskStencilStates[kSpriteMaskInteractionCount] = {};

// Channels 3 to 11 (colour and the texture coordinates) travel unchanged after position, normal
// and tangent.
constexpr int kFirstExtraChannel = kShaderChannelColor;
constexpr int kLastExtraChannel = kShaderChannelTexCoord0 + 7;

uint8_t ToByte(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// The tint as the colour word of the vertex copy: converted to linear first when the project
// renders in linear space.
uint32_t SpriteTintWord(const ColorRGBAf& color)
{
    ColorRGBAf tint = color;
    if (GetActiveColorSpace() == 1)
    {
        tint.r = GammaToLinearSpace(tint.r);
        tint.g = GammaToLinearSpace(tint.g);
        tint.b = GammaToLinearSpace(tint.b);
    }
    const ColorRGBA32 bytes(ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a));
    uint32_t word = 0;
    std::memcpy(&word, &bytes, sizeof(word));
    return word;
}

uint32_t SpriteTransformFlags(const SpriteDrawData& record, ShaderChannelMask available, ShaderChannelMask missing)
{
    uint32_t flags = kTransformVerticesFlip;
    if ((available & ChannelBit(kShaderChannelNormal)) != 0)
        flags |= kTransformVerticesNormal;
    if ((available & ChannelBit(kShaderChannelTangent)) != 0)
        flags |= kTransformVerticesTangent;
    if ((missing & ChannelBit(kShaderChannelNormal)) != 0)
        flags |= kTransformVerticesConstantNormal;
    if ((missing & ChannelBit(kShaderChannelColor)) != 0)
        flags |= kTransformVerticesColor;
    if ((missing & ChannelBit(kShaderChannelTexCoord0)) != 0)
        flags |= kTransformVerticesZeroPadding;
    if ((missing & ChannelBit(kShaderChannelTangent)) != 0)
        flags |= kTransformVerticesConstantTangent;
    if (record.flipX)
        flags |= kTransformVerticesMirrorX;
    if (record.flipY)
        flags |= kTransformVerticesMirrorY;
    return flags;
}

// Where the unchanged attributes start, their stride and their bytes per vertex (none: null).
struct SpriteExtraAttributes
{
    const uint8_t* source = nullptr;
    uint32_t stride = 0;
    uint32_t bytes = 0;
};

SpriteExtraAttributes FindExtraAttributes(const VertexData& vertices, ShaderChannelMask available)
{
    SpriteExtraAttributes extra;
    for (int channel = kFirstExtraChannel; channel <= kLastExtraChannel; ++channel)
    {
        if ((available & ChannelBit(channel)) == 0)
            continue;
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (extra.source == nullptr)
        {
            const StreamInfo& stream = vertices.GetStream(info.stream);
            extra.source = vertices.GetDataPtr() + stream.offset + info.offset;
            extra.stride = stream.stride;
        }
        extra.bytes += GetVertexFormatSize(info.format) * static_cast<uint32_t>(info.GetDimension());
    }
    return extra;
}
} // namespace

void SetSpriteMaskInteractionStencilState(int interaction, const DeviceStencilState* state)
{
    if (interaction > 0 && interaction < kSpriteMaskInteractionCount)
        s_SpriteMaskStencilStates[interaction] = state;
}

void DrawSpriteRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int materialIndex)
{
    if (nodeIndex >= queue.GetNodeCount() || !IsGfxDevice())
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const SpriteDrawData* record = static_cast<const SpriteDrawData*>(node.customData);
    if (record == nullptr || record->mesh == nullptr)
        return;
    const SharedMeshData& mesh = *record->mesh;
    const VertexData& vertices = mesh.m_VertexData;
    // The chunk takes 16-bit indices; sprite geometry never has other ones.
    if (mesh.m_IndexFormat != kIndexFormatUInt16 || vertices.GetDataPtr() == nullptr ||
        !vertices.HasChannel(kShaderChannelVertex))
        return;
    const uint32_t vertexCount = vertices.GetVertexCount();
    const uint32_t indexCount = static_cast<uint32_t>(mesh.m_IndexBuffer.size() / 2);
    if (vertexCount == 0 || indexCount == 0)
        return;
    const ShaderChannelMask available =
        vertices.GetChannelMask() & ~(ChannelBit(kShaderChannelBlendWeights) | ChannelBit(kShaderChannelBlendIndices));
    const ShaderChannelMask missing = GetMissingDefaultChannels(channelMask, available);

    ChannelFormat formats[kShaderChannelCount];
    vertices.GetChannelFormats(formats);
    VertexChannelsInfo layout;
    const uint32_t stride = BuildInterleavedChannelsWithDefaults(layout, formats, available, missing, channelMask);
    const SpriteExtraAttributes extra = FindExtraAttributes(vertices, available);
    const uint32_t flags = SpriteTransformFlags(*record, available, missing);
    // A layout the dense copy does not produce (attributes in an order it cannot write) would be
    // drawn from misplaced bytes: such a sprite is not drawn.
    if (stride == 0 || TransformVerticesOutputStride(flags, extra.bytes, extra.source != nullptr) != stride)
        return;

    GfxDevice& device = GetGfxDevice();
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (!vbo.GetChunk16(stride, vertexCount, indexCount, kPrimitiveTriangles, chunk) || chunk.vertices == nullptr ||
        chunk.indices == nullptr)
        return;

    std::memcpy(chunk.indices, mesh.m_IndexBuffer.data(), size_t(indexCount) * 2);
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    const StreamInfo& positionStream = vertices.GetStream(0);
    const void* positions = record->positions != nullptr
                                ? record->positions
                                : vertices.GetDataPtr() + vertices.GetStream(position.stream).offset + position.offset;
    const uint64_t word = uint64_t(flags) | (uint64_t(SpriteTintWord(record->color)) << 32);
    TransformVertices(chunk.vertices, Matrix4x4f::identity, vertexCount, positions, positionStream.stride, extra.source,
                      extra.stride, extra.bytes, word);
    vbo.ReleaseChunk(vertexCount, indexCount);

    if (record->properties != nullptr)
        device.SetShaderPropertiesShared(*record->properties);
    Renderer::ApplyCustomProperties(device, node, materialIndex);
    if (record->maskInteraction > 0 && record->maskInteraction < kSpriteMaskInteractionCount &&
        s_SpriteMaskStencilStates[record->maskInteraction] != nullptr)
        device.SetStencilState(s_SpriteMaskStencilStates[record->maskInteraction], 1);

    // The flips and the tint are already in the vertices: the shader's own are neutral.
    static const int32_t s_RendererColor = FastPropertyName::FromName("_RendererColor").index;
    static const int32_t s_Flip = FastPropertyName::FromName("_Flip").index;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float noFlip[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    ShaderPropertySheet perDraw(kMemTempAlloc);
    perDraw.ReserveProperties(2);
    perDraw.SetVector(s_RendererColor, white, 0);
    perDraw.SetVector(s_Flip, noFlip, 0);
    device.SetShaderPropertiesCopied(perDraw);
    vbo.DrawChunk(declaration);
}
