// The mesh shapes: each new particle starts at a vertex, on an edge or on a triangle of the
// prepared mesh data, leaves along the surface normal there, and is tinted by the vertex colour
// (or its sub-mesh's material colour) and the shape texture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeEmitters.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

namespace
{
// Set as agePercent on a particle whose final alpha byte is 0, at the end of EmitOnMesh. The
// particle is marked, not removed, so the indices used for the rest of the batch stay valid.
constexpr float kMeshShapeExpiredAge = 100.00001f;

// One vertex attribute: an address and a stride into the vertex data; stride 0 reads the
// constant.
struct MeshEmitAttributeSource
{
    // Borrowed from the mesh's vertex data, not owned. Null means the channel can't be used;
    // MeshEmitFetch then supplies a constant for normal, uv and colour, while EmitOnMesh gives up
    // when the position source is null.
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint8_t format = kVertexFormatFloat;
};

// The channel as a source when it is present in the wanted format and every vertex's value lies
// inside the vertex data; otherwise the constant.
MeshEmitAttributeSource MeshEmitChannelSource(const VertexData& vertices, int channel, int components, bool bytesAllowed)
{
    // Each refusal below returns this default source, whose data is still null.
    MeshEmitAttributeSource source;
    if (!vertices.HasChannel(channel) || vertices.GetDataPtr() == nullptr || vertices.GetVertexCount() == 0)
        return source;
    const ChannelInfo& info = vertices.GetChannel(channel);
    const StreamInfo& stream = vertices.GetStream(info.stream);
    const bool isFloat = info.format == kVertexFormatFloat;
    const bool isBytes = bytesAllowed && info.format == kVertexFormatUNorm8;
    if ((!isFloat && !isBytes) || info.GetDimension() < components)
        return source;
    // A UNorm8 source is read as four packed bytes; a float source takes four bytes per component.
    const uint64_t size = isFloat ? uint64_t(components) * 4 : 4;
    // Start of the last vertex's value, in 64 bits so that a large count times stride can't wrap.
    // The zero count was refused above, so the subtraction is sound. With 100 vertices, stride 32
    // and no offsets, last is 3168 and a three-float channel needs 3180 bytes of data, not a full
    // 3200.
    const uint64_t last = uint64_t(stream.offset) + info.offset + uint64_t(vertices.GetVertexCount() - 1) * stream.stride;
    if (last + size > vertices.GetDataSize())
        return source;
    source.data = vertices.GetDataPtr() + stream.offset + info.offset;
    source.stride = stream.stride;
    source.format = info.format;
    return source;
}

// One vertex decoded by MeshEmitFetch. The colour holds the bytes of a ColorRGBA32 in memory
// order, so float and byte sources end up in the same form.
struct MeshEmitMeshVertex
{
    Vector3f position;
    Vector3f normal;
    float uv[2];
    uint32_t color;
};

// Built once per EmitOnMesh call and read by each fetch. vertexCount bounds the index, and wantUV
// is set only when a texture will be sampled, which spares the uv read otherwise.
struct MeshEmitMeshSources
{
    MeshEmitAttributeSource position, normal, uv, color;
    uint32_t vertexCount = 0;
    bool wantUV = false;
};

// Copies the bytes as they lie in memory, matching the raw copy MeshEmitFetch makes of a byte
// colour.
uint32_t MeshEmitPackColor(const ColorRGBA32& c)
{
    uint32_t packed = 0;
    std::memcpy(&packed, &c, sizeof(packed));
    return packed;
}

// Clamps to 0..1 and rounds to nearest, so 0.5 becomes 128. A value that is not a number fails the
// comparison and gives 0, which keeps the cast defined.
uint8_t MeshEmitFloatToByte(float v)
{
    return static_cast<uint8_t>((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f);
}

// Needs a non-null position source and at least one vertex; EmitOnMesh checks both before the
// first fetch. The reads go through memcpy because a stride or offset need not be aligned for
// floats.
MeshEmitMeshVertex MeshEmitFetch(const MeshEmitMeshSources& s, uint32_t vertex)
{
    MeshEmitMeshVertex out;
    // Records are checked against the mesh they were built from; a mesh edited since then may
    // hold fewer vertices.
    if (vertex >= s.vertexCount)
        vertex = 0;
    std::memcpy(&out.position, s.position.data + size_t(vertex) * s.position.stride, sizeof(Vector3f));
    if (s.normal.data != nullptr)
        std::memcpy(&out.normal, s.normal.data + size_t(vertex) * s.normal.stride, sizeof(Vector3f));
    else
        out.normal = Vector3f(0.0f, 0.0f, 1.0f);
    out.uv[0] = out.uv[1] = 0.0f;
    if (s.wantUV && s.uv.data != nullptr)
        std::memcpy(out.uv, s.uv.data + size_t(vertex) * s.uv.stride, sizeof(out.uv));
    // White is neutral in MultiplyColors, so a mesh without usable colours leaves the particle's
    // own colour unchanged.
    out.color = 0xFFFFFFFFu;
    if (s.color.data != nullptr)
    {
        const uint8_t* at = s.color.data + size_t(vertex) * s.color.stride;
        if (s.color.format == kVertexFormatFloat)
        {
            float c[4];
            std::memcpy(c, at, sizeof(c));
            out.color = MeshEmitPackColor(ColorRGBA32(MeshEmitFloatToByte(c[0]), MeshEmitFloatToByte(c[1]), MeshEmitFloatToByte(c[2]), MeshEmitFloatToByte(c[3])));
        }
        else
            std::memcpy(&out.color, at, 4);
    }
    return out;
}

// Saturating sum of the corners' colours, each scaled by its weight as a byte.
uint32_t MeshEmitBlendColors(const uint32_t colors[3], const float weights[3])
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        uint32_t sum = 0;
        for (int c = 0; c < 3; ++c)
        {
            // The weight is limited to 0..1 and then truncated to a byte, so 0.5 becomes 127. Two
            // white corners at 0.5 each therefore blend to 254, not 255.
            const float weight = weights[c] > 0.0f ? std::min(weights[c], 1.0f) : 0.0f;
            const uint32_t w = static_cast<uint32_t>(weight * 255.0f);
            const uint32_t x = (colors[c] >> shift) & 0xFF;
            // Divides x * w by 255 with rounding and without a division: 200 and 128 give 25728,
            // then (25728 + 100) >> 8 = 100.
            const uint32_t t = x * w + 128;
            sum += (t + (t >> 8)) >> 8;
        }
        // The cap keeps a sum above 255 from spilling into the next channel's bits.
        result |= std::min<uint32_t>(sum, 255) << shift;
    }
    return result;
}

// The record holding the fraction f of the total weight, and the fraction within it.
void MeshEmitPickWeighted(const ShapeModule& shape, float f, uint32_t& record, float& within)
{
    const dynamic_array<ShapePrimitive>& records = shape.primitives;
    const dynamic_array<ShapeBucket>& buckets = shape.buckets;
    record = 0;
    within = 0.0f;
    // Without records, buckets or a positive total weight, record 0 with fraction 0 stands. The
    // negated test also catches a total that is not a number.
    if (records.empty() || buckets.empty() || !(shape.totalWeight > 0.0f))
        return;
    const float target = f * shape.totalWeight;
    // The buckets give a starting point near the target, so the search need not walk from record
    // 0. With 8 buckets, f = 0.7 rounds 5.6 to bucket 6; f = 1 would give 8 and is held to 7.
    size_t bucket = static_cast<size_t>(std::max(0.0f, std::nearbyint(f * static_cast<float>(buckets.size()))));
    bucket = std::min(bucket, buckets.size() - 1);
    size_t j = buckets[bucket].record;
    float start = buckets[bucket].cumulative;
    // The guess can lie on either side of the target. A start at or below it searches forwards, a
    // start beyond it backwards.
    if (!(start > target))
    {
        while (j < records.size())
        {
            const float end = start + records[j].weight;
            if (target <= end)
            {
                record = static_cast<uint32_t>(j);
                // For weights 1, 2, 1 and f = 0.5 the target is 2. From record 0 the first end is
                // 1, the next is 3, so record 1 is taken with (2 - 1) / 2 = 0.5. The weight test
                // avoids dividing by zero on an empty record.
                within = records[j].weight > 0.0f ? (target - start) / records[j].weight : 0.0f;
                return;
            }
            start = end;
            ++j;
        }
        return;
    }
    // Takes weights off again until the record's start falls below the target. With the same
    // weights, starting at record 2 with cumulative 3, one step back gives start 1 and again
    // record 1 at 0.5. A target of 0 runs down to the defaults set at the top.
    while (j > 0)
    {
        --j;
        start -= records[j].weight;
        if (start < target)
        {
            record = static_cast<uint32_t>(j);
            within = records[j].weight > 0.0f ? (target - start) / records[j].weight : 0.0f;
            return;
        }
    }
}

// Reverses MeshEmitPackColor, so alpha can be read by name instead of by an assumed bit position.
ColorRGBA32 MeshEmitUnpack(uint32_t packed)
{
    ColorRGBA32 c;
    std::memcpy(&c, &packed, sizeof(packed));
    return c;
}
} // namespace

// Works in groups of four: choose a point per lane, gather position, normal, uv and colour, tint
// by the texture, push out along the normal, then hand the batch to PlaceParticles. Needs
// sharedMeshData and at least one record, which ShapeModule::Emit checks; both are used here
// without a test, and recordCount is a divisor.
void shape_emitters::EmitOnMesh(ShapeEmitContext& context)
{
    ShapeModule& shape = *context.shape;
    const SharedMeshData& data = *shape.sharedMeshData;
    const VertexData& vertices = data.m_VertexData;
    MeshEmitMeshSources sources;
    sources.vertexCount = vertices.GetVertexCount();
    sources.position = MeshEmitChannelSource(vertices, kShaderChannelVertex, 3, false);
    // Without readable positions no particle is touched, although Emit still advances
    // meshSpawnCounter after this returns.
    if (sources.position.data == nullptr || sources.vertexCount == 0)
        return;
    sources.normal = MeshEmitChannelSource(vertices, kShaderChannelNormal, 3, false);
    sources.uv = MeshEmitChannelSource(vertices, kShaderChannelTexCoord0 + shape.m_TextureUVChannel, 2, false);
    // With mesh colours off this source stays null, which is also what selects the material colour
    // further down.
    if (shape.m_UseMeshColors)
        sources.color = MeshEmitChannelSource(vertices, kShaderChannelColor, 4, true);
    ShapeTextureSampler sampler;
    ShapeTextureSampler::Init(sampler, shape);
    sources.wantUV = sampler.HasPixels();
    ParticleBuffer& particles = *context.particles;
    const dynamic_array<ShapePrimitive>& records = shape.primitives;
    const uint32_t recordCount = static_cast<uint32_t>(records.size());
    // Number of corners in a record: two for a line, where p.c carries no weight, otherwise three.
    const uint32_t kind = shape.primitiveKind == 2 ? 2u : 3u;
    const size_t end = particles.GetParticleCount();
    const float spread = shape.m_MeshSpawn.spread;
    const uint32_t vertexCount = sources.vertexCount;
    // An ordinal that is negative or beyond the material list gives white, so the tint leaves the
    // colour alone.
    auto materialColor = [&](uint32_t record) {
        const int32_t ordinal = records[record].subMeshOrdinal;
        return ordinal >= 0 && static_cast<size_t>(ordinal) < shape.materialColors.size()
                   ? MeshEmitPackColor(shape.materialColors[static_cast<size_t>(ordinal)])
                   : 0xFFFFFFFFu;
    };
    size_t group = 0;
    // The last group may be partial, but its four lanes are still computed and drawn for. For 6
    // particles from start 0 the groups begin at 0 and 4, and the write loops stop after particle
    // 5.
    for (size_t first = context.start; first < end; first += 4, ++group)
    {
        ShapeBatch batch;
        uint32_t colors[4];
        if (shape.placementMode == 0)
        {
            uint32_t chosen[4];
            bool fromRecord = shape.m_MeshSpawn.mode == kShapeModeRandom;
            uint32_t picked[4] = {};
            if (fromRecord)
            {
                uint32_t w1[4], w2[4];
                // The first draw selects the record and the second its corner. Going through
                // records means a vertex shared by several of them is chosen more often.
                shape_random::Words(shape.random, w1);
                shape_random::Words(shape.random, w2);
                for (int k = 0; k < 4; ++k)
                {
                    picked[k] = w1[k] % recordCount;
                    const uint32_t corner = w2[k] % kind;
                    const ShapePrimitive& p = records[picked[k]];
                    chosen[k] = corner == 0 ? p.a : (corner == 1 ? p.b : p.c);
                }
            }
            else
            {
                for (int k = 0; k < 4; ++k)
                {
                    // Running index of the particle across calls: Emit adds its count to
                    // meshSpawnCounter afterwards, so the next call goes on with the vertex that
                    // follows.
                    const uint64_t n = uint64_t(shape.meshSpawnCounter) + group * 4 + static_cast<uint64_t>(k);
                    if (shape.m_MeshSpawn.mode == kShapeModeLoop)
                        chosen[k] = static_cast<uint32_t>(n % vertexCount);
                    else
                    {
                        // Runs up and back over a period of twice the vertex count, visiting both
                        // ends twice: 4 vertices give 0 1 2 3 3 2 1 0.
                        const uint64_t u = n % (2 * uint64_t(vertexCount));
                        chosen[k] = static_cast<uint32_t>(u < vertexCount ? u : 2 * uint64_t(vertexCount) - 1 - u);
                    }
                }
            }
            for (int k = 0; k < 4; ++k)
            {
                const MeshEmitMeshVertex v = MeshEmitFetch(sources, chosen[k]);
                batch.position[k] = v.position;
                batch.direction[k] = v.normal;
                batch.u[k] = v.uv[0];
                batch.v[k] = v.uv[1];
                // Only the random choice knows which record a vertex came from, so only it can
                // fall back to a material colour; the other modes use the white from
                // MeshEmitFetch.
                colors[k] = fromRecord && sources.color.data == nullptr ? materialColor(picked[k]) : v.color;
            }
        }
        else
        {
            float f[4];
            if (shape.placementMode == 1 && shape.m_MeshSpawn.mode != kShapeModeRandom)
            {
                for (int k = 0; k < 4; ++k)
                {
                    // The fraction depends on the place within this call, not on the index in the
                    // buffer.
                    const float t = EmissionFraction(context.timing, first + static_cast<size_t>(k) - context.start);
                    // Fraction 0 gives the position at the end of the step and 1 the position at
                    // its start, so particles emitted within one step spread over the distance
                    // moved.
                    float r = shape.meshSpawnPositionEnd + t * (shape.meshSpawnPositionStart - shape.meshSpawnPositionEnd);
                    // Snaps down to a multiple of spread: 0.6 with spread 0.25 becomes 0.5.
                    if (spread > 0.0f)
                        r = spread * std::floor(r / spread);
                    if (shape.m_MeshSpawn.mode == kShapeModeLoop)
                    {
                        // Truncation keeps the sign, so a negative position needs the extra turn:
                        // -0.3 becomes 0.7.
                        f[k] = r - std::trunc(r);
                        if (f[k] < 0.0f)
                            f[k] += 1.0f;
                    }
                    else
                    {
                        // Folds the position into a period of 2, then mirrors the second half:
                        // 1.25 becomes 0.749999. The small subtraction keeps the turning point 1
                        // just below 1; otherwise the floor on the next line would throw it back
                        // to 0.
                        const float s = std::fabs(r - 2.0f * std::trunc(r / 2.0f));
                        f[k] = s < 1.0f ? s : 2.0f - s - 0.000001f;
                        f[k] -= std::floor(f[k]);
                    }
                }
            }
            else
            {
                // Triangle placement always comes here, whatever the spawn mode; the snapping by
                // spread applies to edges only.
                shape_random::Floats(shape.random, f);
                if (shape.placementMode == 1 && spread > 0.0f)
                    for (int k = 0; k < 4; ++k)
                        f[k] = spread * std::floor(f[k] / spread);
            }
            float tu[4] = {}, tv[4] = {};
            if (shape.placementMode == 2)
            {
                // Two more draws per lane give the point inside the triangle; f has already been
                // used up on choosing the record.
                shape_random::Floats(shape.random, tu);
                shape_random::Floats(shape.random, tv);
            }
            for (int k = 0; k < 4; ++k)
            {
                uint32_t record = 0;
                float within = 0.0f;
                MeshEmitPickWeighted(shape, f[k], record, within);
                const ShapePrimitive& p = records[record];
                const MeshEmitMeshVertex a = MeshEmitFetch(sources, p.a), b = MeshEmitFetch(sources, p.b), c = MeshEmitFetch(sources, p.c);
                float w[3];
                if (shape.placementMode == 1)
                {
                    // Walks the outline a, b, c and back to a, each edge taking a third of the
                    // record's range whatever its length. For q = 1.25 the weights are 0, 0.75,
                    // 0.25, a quarter of the way from b to c; q = 0 and q = 3 both give a. For a
                    // line q stays within 0..1 and the third weight is 0.
                    const float q = kind == 3 ? within * 3.0f : within;
                    auto sat = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
                    w[0] = sat(q - 2.0f) + sat(1.0f - q);
                    w[1] = sat(q) - sat(q - 1.0f);
                    w[2] = sat(q - 1.0f) - sat(q - 2.0f);
                }
                else
                {
                    float u = tu[k], v = tv[k];
                    // Folds the far half of the unit square back onto the triangle, which keeps
                    // the spread even and the third weight from going negative: 0.8 and 0.6 become
                    // 0.2 and 0.4, leaving 0.4.
                    if (u + v > 1.0f)
                    {
                        u = 1.0f - u;
                        v = 1.0f - v;
                    }
                    w[0] = u;
                    w[1] = v;
                    w[2] = 1.0f - u - v;
                }
                auto mix = [&](const Vector3f& x, const Vector3f& y, const Vector3f& z) {
                    return Vector3f(x.x * w[0] + y.x * w[1] + z.x * w[2], x.y * w[0] + y.y * w[1] + z.y * w[2],
                                    x.z * w[0] + y.z * w[1] + z.z * w[2]);
                };
                batch.position[k] = mix(a.position, b.position, c.position);
                batch.direction[k] = mix(a.normal, b.normal, c.normal);
                batch.u[k] = a.uv[0] * w[0] + b.uv[0] * w[1] + c.uv[0] * w[2];
                batch.v[k] = a.uv[1] * w[0] + b.uv[1] * w[1] + c.uv[1] * w[2];
                const uint32_t corners[3] = {a.color, b.color, c.color};
                colors[k] = sources.color.data != nullptr ? MeshEmitBlendColors(corners, w) : materialColor(record);
            }
        }
        if (sampler.HasPixels())
        {
            for (int k = 0; k < 4; ++k)
            {
                // The scaling keeps a coordinate of exactly 1 at 0.9999 instead of wrapping it to
                // 0. Other values repeat: 1.25 becomes about 0.25 and -0.25 about 0.75.
                const float u = batch.u[k] * 0.9999f, v = batch.v[k] * 0.9999f;
                batch.u[k] = u - std::floor(u);
                batch.v[k] = v - std::floor(v);
            }
            ColorRGBA32 texels[4];
            ShapeTextureSampler::Sample(sampler, batch.u, batch.v, texels);
            // A texel clipped by Sample arrives with alpha 0, so the product has alpha 0 too and
            // the particle is expired below.
            for (int k = 0; k < 4; ++k)
                colors[k] = MultiplyColors(colors[k], MeshEmitPackColor(texels[k]));
        }
        for (int k = 0; k < 4; ++k)
        {
            // Uses the normal as read or mixed, because PlaceParticles normalises it only
            // afterwards. A mixed normal of length 0.9 moves the point by 0.9 times the offset.
            const Vector3f& n = batch.direction[k];
            const float offset = shape.m_MeshNormalOffset;
            batch.position[k] = Vector3f(batch.position[k].x + n.x * offset, batch.position[k].y + n.y * offset,
                                         batch.position[k].z + n.z * offset);
        }
        PlaceParticles(context, first, batch);
        for (size_t k = 0; k < 4 && first + k < end; ++k)
        {
            const size_t i = first + k;
            particles.color[i] = MultiplyColors(particles.color[i], colors[k]);
            // Tests the final product, so a zero alpha from the particle's own colour, the mesh,
            // the material or the texture expires it alike.
            if (MeshEmitUnpack(particles.color[i]).a == 0)
                particles.agePercent[i] = kMeshShapeExpiredAge;
        }
    }
}
