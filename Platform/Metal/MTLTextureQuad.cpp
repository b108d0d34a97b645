/*
 * Fills indexed triangles on the CPU, copying a source texture into one level and slice of a
 * destination. MTLRunTextureQuad checks the formats, finds both images' memory and byte order,
 * then walks each triangle's bounding box and tests pixel centres with edge functions. For a
 * covered pixel it interpolates u and v and lets TextureQuadSampler blend four source texels.
 * Colours travel between the two in red, green, blue, alpha order, so RGBA and BGRA textures can
 * be mixed.
 */
#include "Platform/Metal/MTLTextureQuad.h"
#include <algorithm>
#include <cmath>
#include "Platform/Metal/MTLTexture.h"

namespace
{
// Byte offsets of red, green, blue and alpha in a texel; false for a format the fill does not run.
bool TextureQuadChannels(MTLPixelFormat format, int channels[4])
{
    switch (format)
    {
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
        channels[0] = 0, channels[1] = 1, channels[2] = 2, channels[3] = 3;
        return true;
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
        channels[0] = 2, channels[1] = 1, channels[2] = 0, channels[3] = 3;
        return true;
    default: return false;
    }
}

// Reads level 0, slice 0 of the source through a borrowed pointer, so the source texture must
// outlive it.
struct TextureQuadSampler
{
    const uint8_t* image;
    uint64_t pitch;
    int width, height;
    int channels[4];

    const uint8_t* Texel(int x, int y) const
    {
        // Coordinates are clamped while still signed: -1 widened to uint64_t first would become a
        // huge offset. Both sizes must be at least 1, which the caller checks.
        return image + uint64_t(std::clamp(y, 0, height - 1)) * pitch + uint64_t(std::clamp(x, 0, width - 1)) * 4;
    }
    // Linear filtering between the four nearest texel centres, clamped to the edge.
    void Sample(float u, float v, float rgba[4]) const
    {
        // Texel centres lie at half positions: with width 2, u = 0.375 gives x = 0.25, a quarter
        // of the way from texel 0 to texel 1.
        const float x = u * float(width) - 0.5f, y = v * float(height) - 0.5f;
        // Floor, not a cast, which would round -0.25 to 0 and leave a negative weight. Here it
        // gives -1 with fx = 0.75, and both columns clamp to texel 0.
        const float x0 = std::floor(x), y0 = std::floor(y);
        const float fx = x - x0, fy = y - y0;
        const int ix = int(x0), iy = int(y0);
        const uint8_t* t00 = Texel(ix, iy);
        const uint8_t* t10 = Texel(ix + 1, iy);
        const uint8_t* t01 = Texel(ix, iy + 1);
        const uint8_t* t11 = Texel(ix + 1, iy + 1);
        for (int c = 0; c < 4; ++c)
        {
            const int b = channels[c];
            const float top = float(t00[b]) + (float(t10[b]) - float(t00[b])) * fx;
            const float bottom = float(t01[b]) + (float(t11[b]) - float(t01[b])) * fx;
            rgba[c] = top + (bottom - top) * fy;
        }
    }
};

float TextureQuadEdge(float ax, float ay, float bx, float by, float px, float py)
{
    // Twice the signed area of the triangle a, b, p: (0,0), (4,0), (0,4) gives 16, and the reverse
    // winding gives -16.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}
} // namespace

bool MTLTextureQuadFormatsRun(const MTLTexture* source, const MTLTexture* destination)
{
    int channels[4];
    return source != nullptr && destination != nullptr && source->sampleCount() <= 1 && destination->sampleCount() <= 1 &&
           TextureQuadChannels(source->pixelFormat(), channels) && TextureQuadChannels(destination->pixelFormat(), channels);
}

void MTLRunTextureQuad(const MTLTextureQuadDraw& draw)
{
    if (!MTLTextureQuadFormatsRun(draw.source, draw.destination))
        return;
    TextureQuadSampler sampler{};
    sampler.image = draw.source->imageMemory(0, 0);
    sampler.pitch = draw.source->rowPitch(0);
    sampler.width = int(draw.source->width());
    sampler.height = int(draw.source->height());
    int target[4] = {};
    TextureQuadChannels(draw.source->pixelFormat(), sampler.channels);
    TextureQuadChannels(draw.destination->pixelFormat(), target);
    uint8_t* image = draw.destination->imageMemory(draw.level, draw.slice);
    // Tested before any arithmetic on the pointers or the sampler's clamps.
    if (sampler.image == nullptr || image == nullptr || sampler.width <= 0 || sampler.height <= 0)
        return; // memoryless: nothing to read or to keep
    const uint64_t pitch = draw.destination->rowPitch(draw.level);
    const int width = int(draw.destination->levelWidth(draw.level));
    const int height = int(draw.destination->levelHeight(draw.level));
    const MTLViewport& view = draw.viewport;
    // The viewport is rounded outward and cut to the level, which keeps every write inside the
    // image.
    const int left = std::max(0, int(std::floor(view.originX)));
    const int top = std::max(0, int(std::floor(view.originY)));
    const int right = std::min(width, int(std::ceil(view.originX + view.width)));
    const int bottom = std::min(height, int(std::ceil(view.originY + view.height)));
    const size_t vertexCount = draw.vertices.size() / 4;
    // One or two indices left over at the end are ignored.
    for (size_t t = 0; t + 2 < draw.indices.size(); t += 3)
    {
        float px[3], py[3], u[3], v[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t index = draw.indices[t + size_t(k)];
            if (index >= vertexCount)
            {
                valid = false;
                break;
            }
            const float* vertex = &draw.vertices[size_t(index) * 4];
            // Clip space has y up, the attachment's rows go down.
            px[k] = float(view.originX + (vertex[0] + 1.0) * 0.5 * view.width);
            py[k] = float(view.originY + (1.0 - vertex[1]) * 0.5 * view.height);
            u[k] = vertex[2];
            v[k] = vertex[3];
        }
        // Also zero for an index out of range, so one test skips both cases before the divisions
        // by area.
        const float area = valid ? TextureQuadEdge(px[0], py[0], px[1], py[1], px[2], py[2]) : 0.0f;
        if (area == 0.0f)
            continue;
        // A triangle wholly outside these bounds gives an empty range and the loops do not run.
        const int x0 = std::max(left, int(std::floor(std::min({px[0], px[1], px[2]}))));
        const int x1 = std::min(right, int(std::ceil(std::max({px[0], px[1], px[2]}))));
        const int y0 = std::max(top, int(std::floor(std::min({py[0], py[1], py[2]}))));
        const int y1 = std::min(bottom, int(std::ceil(std::max({py[0], py[1], py[2]}))));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                // Dividing by the signed area makes inside weights positive for either winding, so
                // no triangle is culled by its facing.
                const float w0 = TextureQuadEdge(px[1], py[1], px[2], py[2], cx, cy) / area;
                const float w1 = TextureQuadEdge(px[2], py[2], px[0], py[0], cx, cy) / area;
                const float w2 = 1.0f - w0 - w1;
                // Centres on the shared edge of two triangles are filled by both (the same value).
                const float kEdge = -1e-5f;
                // The small allowance keeps a centre on an edge when rounding takes its weight
                // just below zero.
                if (w0 < kEdge || w1 < kEdge || w2 < kEdge)
                    continue;
                float rgba[4];
                sampler.Sample(w0 * u[0] + w1 * u[1] + w2 * u[2], w0 * v[0] + w1 * v[1] + w2 * v[2], rgba);
                uint8_t* texel = image + uint64_t(y) * pitch + uint64_t(x) * 4;
                // Rounded and clamped before narrowing to a byte: 191.25 is stored as 191.
                for (int c = 0; c < 4; ++c)
                    texel[target[c]] = uint8_t(std::clamp(std::lround(rgba[c]), 0l, 255l));
            }
    }
}
