/*
 * Writes the vertices of one mesh particle into a packed output stream and returns the advanced
 * write pointer. The two public functions differ only in whether texture-sheet remapping is
 * compiled in; both go through DispatchMeshWriter, which turns the present normal, tangent and
 * colour streams into template flags so the vertex loop need not test for them. WriteMeshVertices
 * prepares what is constant for the particle, then loops over the mesh. With custom streams the
 * particle's block serves as scratch: per-vertex values are put into it, and the block is then
 * copied behind each vertex.
 */
#include "Modules/ParticleSystem/ParticleMeshVertexWriter.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleFrameParams.h"
#include "Modules/ParticleSystem/ParticleMeshInfo.h"
#include "Modules/ParticleSystem/ParticleMeshTransform.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix3x3.h"

namespace
{
// One mesh channel as a pointer and stride; an absent channel reads its default with stride 0.
struct MeshChannelReader
{
    const uint8_t* at;
    uint32_t stride;
};

MeshChannelReader ReadMeshChannel(const VertexData& data, int channel, const void* fallback)
{
    const ChannelInfo& info = data.GetChannel(channel);
    // The fallback must outlive the reader and be as large as one read of the channel, since
    // stride 0 makes every vertex read the same bytes.
    if (!info.IsValid() || data.GetDataPtr() == nullptr)
        return MeshChannelReader{static_cast<const uint8_t*>(fallback), 0};
    const StreamInfo& stream = data.GetStream(info.stream);
    return MeshChannelReader{data.GetDataPtr() + stream.offset + info.offset, stream.stride};
}

Vector3f ReadMeshVector3(const uint8_t* at)
{
    Vector3f v;
    std::memcpy(&v, at, 12);
    return v;
}

uint8_t* PutMeshFloats(uint8_t* out, const float* values, int count)
{
    std::memcpy(out, values, size_t(count) * 4);
    return out + count * 4;
}

// The inverse transpose of L's direction part (scale taken out), so that normals of mirrored and
// unevenly scaled meshes still point out of the surface; only directions matter.
void MeshNormalMatrix(const ParticleMeshTransform& t, Vector3f out[3])
{
    const float q = (SqrMagnitude(t.L[0]) + SqrMagnitude(t.L[1]) + SqrMagnitude(t.L[2])) * 0.333333f;
    // A collapsed particle has a zero L; the zero matrix returned here makes TurnMeshDirection
    // give zero vectors instead of NaN.
    if (q < 1e-30f)
    {
        out[0] = out[1] = out[2] = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    // Dividing by the root mean square column length makes the determinant test independent of
    // size: a uniform scale of 0.001 gives L a determinant near 1e-9, but A's is about 1.
    const float k = 1.0f / std::sqrt(q);
    const Vector3f A[3] = {t.L[0] * k, t.L[1] * k, t.L[2] * k};
    const float det = Dot(A[0], Cross(A[1], A[2]));
    if (std::fabs(det) > 1e-6f)
    {
        // The determinant's sign has to stay in: for a mirrored mesh the cross products alone
        // would turn the normals inwards.
        const float s = k / det;
        out[0] = Cross(A[1], A[2]) * s;
        out[1] = Cross(A[2], A[0]) * s;
        out[2] = Cross(A[0], A[1]) * s;
        return;
    }
    // When the mesh is flattened, for example by one size of 0, the columns are coplanar and have
    // no inverse, so the pseudo-inverse stands in.
    Vector3f P[3];
    PseudoInverse3x3(A, P);
    // Transposed: the columns are P's rows.
    for (int c = 0; c < 3; ++c)
        out[c] = Vector3f(P[0][c], P[1][c], P[2][c]) * k;
}

Vector3f TurnMeshDirection(const Vector3f Nm[3], const Vector3f& v)
{
    const Vector3f r = Nm[0] * v.x + Nm[1] * v.y + Nm[2] * v.z;
    const float l = SqrMagnitude(r);
    return l > 1e-30f ? r / std::sqrt(l) : Vector3f(0.0f, 0.0f, 0.0f);
}

uint32_t TintMeshColor(uint32_t mesh, uint32_t particle)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t m = (mesh >> shift) & 0xFFu, p = (particle >> shift) & 0xFFu;
        // Adding 1 makes 255 neutral: 256 * p >> 8 is p, while m 127 with p 200 gives 128 * 200 >>
        // 8 = 100. The largest result is 255, so no channel spills into the next.
        out |= (((m + 1u) * p) >> 8) << shift;
    }
    return out;
}

// Where a UV set's tile lies on the sheet: u' = offset.u + u * scale.u (the same for v).
struct MeshTileMap
{
    float offsetU = 0.0f, offsetV = 0.0f, scaleU = 1.0f, scaleV = 1.0f;
    bool remapped = false;
};

MeshTileMap MeshSheetTile(const ParticleMeshVertexContext& c, uint32_t index, int set, float& outFrame, float& outBlend)
{
    MeshTileMap map;
    const ParticleFrameParams& frame = *c.frame;
    // This return leaves outFrame and outBlend as the caller set them and hands back the identity
    // map.
    if (c.frames == nullptr || ((frame.UVMask() >> set) & 1u) == 0)
        return map;
    const float f = frame.frameCount * c.frames[index];
    // Negative and NaN frames count as 0. With frameCount 16 and a stored 0.35, f is 5.6: set 0
    // shows tile 5, the other sets show tile 6, and the blend is 0.6.
    const int32_t n = int32_t(f > 0.0f ? f : 0.0f);
    // A frame value that rounds to the whole sheet shows the last frame; the next frame of the
    // last one is the last one too, never one past the sheet.
    const int32_t tile = ClampSheetFrame(set == 0 ? float(n) : float(n + 1), frame.frameCount);
    outFrame = f;
    outBlend = f - float(n);
    map.remapped = true;
    if (c.sheet != nullptr && c.sheet->mode == 1)
    {
        // Sprite mode: the tile is the sprite's rectangle (the table is rebuilt before the jobs run).
        const dynamic_array<UVModule::SpriteEntry>& sprites = c.sheet->spriteEntries;
        // remapped is already true here, so an empty sprite list leaves the UVs unchanged but
        // still passes on the frame and blend values.
        if (sprites.empty())
            return map;
        // last is -1 when frameCount is 0; the max with 0 below keeps the clamp's bounds in order.
        const int32_t last = std::min(int32_t(sprites.size()), int32_t(frame.frameCount)) - 1;
        const Vector4f& r = sprites[size_t(std::clamp(tile, 0, std::max(last, 0)))].uvRect;
        map.offsetU = r.x;
        map.offsetV = r.y;
        map.scaleU = r.z - r.x;
        map.scaleV = r.w - r.y;
        return map;
    }
    const uint32_t across = frame.TilesX() > 0 ? frame.TilesX() : 1u;
    const uint32_t down = frame.TilesY() > 0 ? frame.TilesY() : 1u;
    // On a sheet 4 across and 2 down, tile 5 is column 1, row 1: offsetU is 0.25 and offsetV is 1
    // - 0.5 - 0.5 = 0, the lower row.
    const uint32_t col = uint32_t(tile) % across, row = uint32_t(tile) / across;
    map.scaleU = 1.0f / float(across);
    map.scaleV = 1.0f / float(down);
    map.offsetU = float(col) / float(across);
    // Row 0 is the top row of the texture.
    map.offsetV = 1.0f - map.scaleV - float(row) / float(down);
    return map;
}

template <bool HasNormal, bool HasTangent, bool HasColor, bool Sheet>
uint8_t* WriteMeshVertices(uint8_t* out, const ParticleMeshVertexContext& c, const ParticleMeshEntry& mesh, uint32_t index,
                       uint32_t color, const ParticleMeshTransform& t)
{
    const ParticleRendererSettings& s = *c.settings;
    const VertexData& data = *mesh.vertexData;
    // Four floats, because a tangent read takes 16 bytes; static, so the readers' pointers stay
    // valid.
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static const uint32_t kWhite = 0xFFFFFFFFu;
    const MeshChannelReader position = ReadMeshChannel(data, kShaderChannelVertex, kZero);
    const MeshChannelReader normal = ReadMeshChannel(data, kShaderChannelNormal, kZero);
    const MeshChannelReader tangent = ReadMeshChannel(data, kShaderChannelTangent, kZero);
    const MeshChannelReader colors = ReadMeshChannel(data, kShaderChannelColor, &kWhite);
    const int uvCount = std::min<int>(s.uvChannelCount, 4);
    MeshChannelReader uv[4];
    for (int j = 0; j < uvCount; ++j)
    {
        // An absent UV set repeats the set before it, and an absent set 0 reads zeros.
        const ChannelInfo& info = data.GetChannel(kShaderChannelTexCoord0 + j);
        uv[j] = info.IsValid() ? ReadMeshChannel(data, kShaderChannelTexCoord0 + j, kZero)
                               : (j == 0 ? MeshChannelReader{reinterpret_cast<const uint8_t*>(kZero), 0} : uv[j - 1]);
    }
    Vector3f Nm[3];
    if constexpr (HasNormal || HasTangent)
        MeshNormalMatrix(t, Nm);

    const bool custom = s.useCustomVertexStreams;
    uint8_t* block = custom && c.blocks != nullptr ? c.blocks + size_t(index) * c.blockBytes : nullptr;
    auto slot = [&](int stream) -> uint8_t* {
        // The slots point into particle 0's block, so their offset from blocks is carried over:
        // with 32-byte blocks, a slot 12 bytes in lies at blocks + 96 + 12 for index 3.
        return block != nullptr && c.slots[stream] != nullptr ? block + (c.slots[stream] - c.blocks) : nullptr;
    };
    if (block != nullptr)
    {
        // Done once, as these values are the same for all vertices; the loop below overwrites only
        // the UV and corner slots.
        PutMeshParticleMotionStreams(slot(kParticleStreamVelocity), slot(kParticleStreamSpeed), slot(kParticleStreamCenter),
                                     *c.particles, index, t);
    }

    // The sheet's tile of each UV set, once per particle.
    MeshTileMap maps[4];
    float frameValue[4] = {}, blend[4] = {};
    if constexpr (Sheet)
        for (int j = 0; j < uvCount; ++j)
            maps[j] = MeshSheetTile(c, index, j, frameValue[j], blend[j]);

    // The block is copied in whole 4-byte words, so blockBytes has to be a multiple of 4 to arrive
    // complete.
    const uint32_t words = block != nullptr ? c.blockBytes / 4u : 0u;
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
    {
        const Vector3f v = ReadMeshVector3(position.at + size_t(i) * position.stride);
        const Vector3f world = t.L[0] * v.x + t.L[1] * v.y + t.L[2] * v.z + t.T;
        out = PutMeshFloats(out, &world.x, 3);
        if constexpr (HasNormal)
        {
            const Vector3f n = TurnMeshDirection(Nm, ReadMeshVector3(normal.at + size_t(i) * normal.stride));
            out = PutMeshFloats(out, &n.x, 3);
        }
        if constexpr (HasTangent)
        {
            float tw[4];
            std::memcpy(tw, tangent.at + size_t(i) * tangent.stride, 16);
            const Vector3f d = TurnMeshDirection(Nm, Vector3f(tw[0], tw[1], tw[2]));
            const float written[4] = {d.x, d.y, d.z, tw[3]};
            out = PutMeshFloats(out, written, 4);
        }
        if constexpr (HasColor)
        {
            uint32_t meshColor;
            std::memcpy(&meshColor, colors.at + size_t(i) * colors.stride, 4);
            const uint32_t tinted = TintMeshColor(meshColor, color);
            std::memcpy(out, &tinted, 4);
            out += 4;
        }
        for (int j = 0; j < uvCount; ++j)
        {
            float coords[2];
            std::memcpy(coords, uv[j].at + size_t(i) * uv[j].stride, 8);
            if constexpr (Sheet)
            {
                coords[0] = maps[j].offsetU + coords[0] * maps[j].scaleU;
                coords[1] = maps[j].offsetV + coords[1] * maps[j].scaleV;
            }
            if (custom)
            {
                // With custom streams the UVs travel inside the block, and a set without a slot is
                // dropped.
                if (uint8_t* at = slot(kParticleStreamUV0 + j))
                    PutMeshFloats(at, coords, 2);
                continue;
            }
            out = PutMeshFloats(out, coords, 2);
            if (j == 1)
            {
                // Two more floats follow the second UV set, so the layout without custom streams
                // grows by 8 bytes per vertex once it has two sets. Both are 0 when set 1 is not
                // remapped.
                const float extra[2] = {maps[1].remapped ? blend[1] : 0.0f, maps[1].remapped ? frameValue[1] : 0.0f};
                out = PutMeshFloats(out, extra, 2);
            }
        }
        if (block != nullptr)
        {
            if (uint8_t* at = slot(kParticleStreamCornerIndex))
            {
                const float corner = float(i);
                PutMeshFloats(at, &corner, 1);
            }
            // Must follow the UV and corner writes above, or the copy would carry the previous
            // vertex's values.
            std::memcpy(out, block, size_t(words) * 4);
            out += size_t(words) * 4;
        }
    }
    return out;
}

template <bool Sheet>
uint8_t* DispatchMeshWriter(uint8_t* out, const ParticleMeshVertexContext& c, const ParticleMeshEntry& mesh, uint32_t index,
                  uint32_t color, const ParticleMeshTransform& t)
{
    if (mesh.vertexData == nullptr || mesh.vertexCount == 0)
        return out;
    // slots itself is read even without custom streams, so it must point to an array; only its
    // entries may be null. Normal and colour without tangent give 4 | 1 = 5.
    const int key = (c.slots[kParticleStreamNormal] != nullptr ? 4 : 0) |
                    (c.slots[kParticleStreamTangent] != nullptr ? 2 : 0) |
                    (c.slots[kParticleStreamColor] != nullptr ? 1 : 0);
    switch (key)
    {
        case 0: return WriteMeshVertices<false, false, false, Sheet>(out, c, mesh, index, color, t);
        case 1: return WriteMeshVertices<false, false, true, Sheet>(out, c, mesh, index, color, t);
        case 2: return WriteMeshVertices<false, true, false, Sheet>(out, c, mesh, index, color, t);
        case 3: return WriteMeshVertices<false, true, true, Sheet>(out, c, mesh, index, color, t);
        case 4: return WriteMeshVertices<true, false, false, Sheet>(out, c, mesh, index, color, t);
        case 5: return WriteMeshVertices<true, false, true, Sheet>(out, c, mesh, index, color, t);
        case 6: return WriteMeshVertices<true, true, false, Sheet>(out, c, mesh, index, color, t);
        default: return WriteMeshVertices<true, true, true, Sheet>(out, c, mesh, index, color, t);
    }
}
} // namespace

uint8_t* WriteMeshParticleVertices(uint8_t* out, const ParticleMeshVertexContext& context, const ParticleMeshEntry& mesh,
                                   uint32_t index, uint32_t color, const ParticleMeshTransform& transform)
{
    return DispatchMeshWriter<false>(out, context, mesh, index, color, transform);
}

uint8_t* WriteMeshParticleVerticesTextureSheet(uint8_t* out, const ParticleMeshVertexContext& context,
                                               const ParticleMeshEntry& mesh, uint32_t index, uint32_t color,
                                               const ParticleMeshTransform& transform)
{
    // This form reads context.frame, which must be set as soon as there is a UV set; the plain
    // form does not touch it.
    return DispatchMeshWriter<true>(out, context, mesh, index, color, transform);
}
