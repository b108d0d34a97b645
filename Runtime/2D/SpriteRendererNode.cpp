/*
 * Draws one sprite node by copying its mesh into a chunk of the device's dynamic vertex buffer,
 * with flips and tint passed to the copy. The draw function works out which channels the mesh
 * supplies and which the pass needs filled in, then builds an interleaved layout from both. Helper
 * checks compare the mesh with what the dense copy can produce, and a mismatch is reported once
 * and not drawn. Only then is the chunk taken, filled, released and drawn, after the material and
 * stencil state is set. The stencil states for mask interactions are shared by all draws and must
 * be set beforehand.
 */
#include "Runtime/2D/SpriteRendererNode.h"
#include <atomic>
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
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Indexed by mask interaction. Slot 0 is never filled, and a null slot means that the draw sets no
// stencil state of its own.
const DeviceStencilState* s_SpriteMaskStencilStates[kSpriteMaskInteractionCount] = {};

// Channels 3 to 11 (colour and the texture coordinates) travel unchanged after position, normal
// and tangent.
constexpr int kFirstExtraChannel = kShaderChannelColor;
constexpr int kLastExtraChannel = kShaderChannelTexCoord0 + 7;

uint8_t ToByte(float value)
{
    // Clamping keeps the cast in range, and adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 =
    // 128, while 1.7 clamps to 1 and gives 255.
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
        // Alpha is left as it is, since only the colour channels are gamma encoded.
        tint.r = GammaToLinearSpace(tint.r);
        tint.g = GammaToLinearSpace(tint.g);
        tint.b = GammaToLinearSpace(tint.b);
    }
    const ColorRGBA32 bytes(ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a));
    // Copying the bytes keeps their memory order and avoids the aliasing trouble of a pointer
    // cast. Opaque white gives 0xFFFFFFFF on any byte order.
    uint32_t word = 0;
    std::memcpy(&word, &bytes, sizeof(word));
    return word;
}

// Available channels ask for a copy and missing ones for a constant. With only position in the
// mesh and a pass that lacks normal and colour, the result is the flip, constant-normal and colour
// flags, plus any mirror flags. A colour that the mesh does have sets no flag here: it travels
// with the unchanged attributes.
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
    // A null source is also the caller's sign that there is nothing to copy, so the defaults must
    // stay in place when no channel is found.
    const uint8_t* source = nullptr;
    uint32_t stride = 0;
    uint32_t bytes = 0;
};

// The attributes are copied as one run of bytes: false when they are not one run in one stream.
bool FindExtraAttributes(const VertexData& vertices, ShaderChannelMask available, SpriteExtraAttributes& extra)
{
    // -1 marks that no channel has been met yet.
    int firstStream = -1;
    uint32_t nextOffset = 0;
    for (int channel = kFirstExtraChannel; channel <= kLastExtraChannel; ++channel)
    {
        if ((available & ChannelBit(channel)) == 0)
            continue;
        const ChannelInfo& info = vertices.GetChannel(channel);
        // The first channel present fixes the stream, the start and the expected offset, so it
        // passes the check below by itself; later channels have to continue from it.
        if (firstStream < 0)
        {
            const StreamInfo& stream = vertices.GetStream(info.stream);
            firstStream = info.stream;
            extra.source = vertices.GetDataPtr() + stream.offset + info.offset;
            extra.stride = stream.stride;
            nextOffset = info.offset;
        }
        // Any gap, reordering or change of stream ends the run. What was gathered in extra is then
        // incomplete and must not be used.
        if (info.stream != firstStream || info.offset != nextOffset)
            return false;
        // With a four-byte colour at offset 12 and a two-float coordinate at 16, the run grows to
        // 4 and then 12 bytes, and the next expected offset goes from 16 to 24.
        const uint32_t size = GetVertexFormatSize(info.format) * static_cast<uint32_t>(info.GetDimension());
        extra.bytes += size;
        nextOffset += size;
    }
    // A mesh with none of these channels also succeeds, with a null source and zero bytes.
    return true;
}

// The copy reads three floats of position, then three of normal and four of tangent right after
// them when present.
bool NormalAndTangentFollowPosition(const VertexData& vertices, ShaderChannelMask available)
{
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    if (position.format != kVertexFormatFloat || position.GetDimension() != 3)
        return false;
    // Three floats take 12 bytes. With position at 0, a normal must be at 12 and a tangent at 24;
    // without a normal, the tangent must be at 12.
    uint32_t next = position.offset + 12u;
    const int dimensions[2] = {3, 4};
    for (int i = 0; i < 2; ++i)
    {
        const int channel = kShaderChannelNormal + i;
        // An absent channel takes no room, so the expected offset stays where it is.
        if ((available & ChannelBit(channel)) == 0)
            continue;
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (info.stream != position.stream || info.offset != next || info.format != kVertexFormatFloat ||
            info.GetDimension() != dimensions[i])
            return false;
        next += 12u;
    }
    return true;
}

// The dense copy writes the zero bytes of a missing first texture coordinate after every copied
// attribute: right only when no later coordinate is copied.
bool ZeroCoordinatesLandInPlace(ShaderChannelMask available, ShaderChannelMask missing)
{
    if ((missing & ChannelBit(kShaderChannelTexCoord0)) == 0)
        return true;
    // For example, a mesh with only the second coordinate, in a pass that needs the first, is
    // refused: the zeros would land after the second, where the layout expects them before it.
    for (int channel = kShaderChannelTexCoord0 + 1; channel <= kLastExtraChannel; ++channel)
        if ((available & ChannelBit(channel)) != 0)
            return false;
    return true;
}

void ReportUndrawableSpriteLayout(int32_t instanceID)
{
    // exchange returns the old value, so exactly one caller logs even if several threads get here
    // together. The message carries the ID of that first sprite; later ones are skipped silently.
    static std::atomic<bool> s_Reported{false};
    if (s_Reported.exchange(true))
        return;
    DebugStringToFile("Sprite geometry whose vertex layout cannot be copied for drawing is not drawn (its colour "
                      "and texture coordinates must follow one another in one stream, and a pass that needs the "
                      "first texture coordinate needs it present when later ones are)",
                      __FILE__, __LINE__, kLogModeError, instanceID);
}
} // namespace

void SetSpriteMaskInteractionStencilState(int interaction, const DeviceStencilState* state)
{
    // Interaction 0 and values past the table are ignored. The pointer is stored as given, so the
    // state has to outlive its use by draws; passing null clears the slot.
    if (interaction > 0 && interaction < kSpriteMaskInteractionCount)
        s_SpriteMaskStencilStates[interaction] = state;
}

void DrawSpriteRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int materialIndex)
{
    // Bad input at this and the following checks simply draws nothing, without a message.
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
    // The index buffer is counted in bytes and each index takes two: 12 bytes are 6 indices, the
    // two triangles of a quad.
    const uint32_t indexCount = static_cast<uint32_t>(mesh.m_IndexBuffer.size() / 2);
    if (vertexCount == 0 || indexCount == 0)
        return;
    // Blend weights and indices are masked out here so that neither the layout nor the copy makes
    // room for them.
    const ShaderChannelMask available =
        vertices.GetChannelMask() & ~(ChannelBit(kShaderChannelBlendWeights) | ChannelBit(kShaderChannelBlendIndices));
    const ShaderChannelMask missing = GetMissingDefaultChannels(channelMask, available);

    ChannelFormat formats[kShaderChannelCount];
    vertices.GetChannelFormats(formats);
    VertexChannelsInfo layout;
    // This is the stride the shader will read with. It is compared below with the stride the copy
    // writes, and any difference would shift every vertex after the first.
    const uint32_t stride = BuildInterleavedChannelsWithDefaults(layout, formats, available, missing, channelMask);
    SpriteExtraAttributes extra;
    const uint32_t flags = SpriteTransformFlags(*record, available, missing);
    // A layout the dense copy does not produce would be drawn from misplaced bytes: such a sprite
    // is not drawn.
    if (!FindExtraAttributes(vertices, available, extra) || !ZeroCoordinatesLandInPlace(available, missing) ||
        !NormalAndTangentFollowPosition(vertices, available) || stride == 0 ||
        TransformVerticesOutputStride(flags, extra.bytes, extra.source != nullptr) != stride)
    {
        // Refused before a chunk is requested, so there is nothing to give back.
        ReportUndrawableSpriteLayout(node.rendererInstanceID);
        return;
    }

    GfxDevice& device = GetGfxDevice();
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (!vbo.GetChunk16(stride, vertexCount, indexCount, kPrimitiveTriangles, chunk) || chunk.vertices == nullptr ||
        chunk.indices == nullptr)
        return;

    // The indices are copied unchanged, which works because the vertices are written in their mesh
    // order. The count is widened before doubling so that the byte size cannot wrap in 32 bits.
    std::memcpy(chunk.indices, mesh.m_IndexBuffer.data(), size_t(indexCount) * 2);
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    const StreamInfo& positionStream = vertices.GetStream(position.stream);
    // Replacement positions stand in for the mesh's own but are still stepped with the mesh
    // stream's stride, so they must be laid out like that stream, with any normal and tangent
    // right after each position.
    const void* positions = record->positions != nullptr
                                ? record->positions
                                : vertices.GetDataPtr() + vertices.GetStream(position.stream).offset + position.offset;
    // One word carries both settings: flags in the low 32 bits, tint in the high 32. The tint is
    // widened before the shift, as shifting a 32-bit value by 32 is undefined.
    const uint64_t word = uint64_t(flags) | (uint64_t(SpriteTintWord(record->color)) << 32);
    // The identity matrix means that no object transform is baked into the copied vertices.
    TransformVertices(chunk.vertices, Matrix4x4f::identity, vertexCount, positions, positionStream.stride, extra.source,
                      extra.stride, extra.bytes, word);
    // The chunk is released once it is fully written and before DrawChunk; its pointers must not
    // be written through after this.
    vbo.ReleaseChunk(vertexCount, indexCount);

    if (record->properties != nullptr)
        device.SetShaderPropertiesShared(*record->properties);
    Renderer::ApplyCustomProperties(device, node, materialIndex);
    // The range is checked again because the value comes from the node's record and indexes the
    // table directly.
    if (record->maskInteraction > 0 && record->maskInteraction < kSpriteMaskInteractionCount &&
        s_SpriteMaskStencilStates[record->maskInteraction] != nullptr)
        device.SetStencilState(s_SpriteMaskStencilStates[record->maskInteraction], 1);

    // The flips and the tint are already in the vertices: the shader's own are neutral.
    static const int32_t s_RendererColor = FastPropertyName::FromName("_RendererColor").index;
    static const int32_t s_Flip = FastPropertyName::FromName("_Flip").index;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float noFlip[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    ShaderPropertySheet perDraw(kMemTempAlloc);
    // Room for exactly the two vectors set below.
    perDraw.ReserveProperties(2);
    perDraw.SetVector(s_RendererColor, white, 0);
    perDraw.SetVector(s_Flip, noFlip, 0);
    // This sheet is a local that dies on return, hence the copying call, while the record's own
    // sheet above is passed by the sharing one.
    device.SetShaderPropertiesCopied(perDraw);
    vbo.DrawChunk(declaration);
}
