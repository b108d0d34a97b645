// PVRTC keeps two low-resolution colour images (A and B, one texel per block) and a
// full-resolution modulation image. Each block's colours sit at pixel (W / 2, H / 2) of the
// block (W x H = 8 x 4 or 4 x 4) and are upscaled bilinearly from the four nearest blocks,
// wrapping around the grid; a pixel is A + (B - A) x w / 8 with its modulation weight w.
// Blocks are 8 bytes (a 32-bit little-endian modulation word, then a 32-bit colour word) in
// the twiddled order of the block grid.
#include "Runtime/Graphics/TextureDecompression/PVRTCDecompression.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Logging/LogAssert.h"

namespace
{
// A block unpacked: colours A and B with 5-bit red, green, blue and 4-bit alpha, and the
// modulation weight (0..8) of each of its pixels; punch-through pixels are marked.
struct UnpackedBlock
{
    int colorA[4];
    int colorB[4];
    uint8_t weight[4][8];
    bool punchThrough[4][8];
};

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void UnpackColorA(uint32_t c, int out[4])
{
    if (c & 0x8000)
    {
        out[0] = (c >> 10) & 0x1f;
        out[1] = (c >> 5) & 0x1f;
        out[2] = (c & 0x1e) | ((c & 0x1e) >> 4);
        out[3] = 0xf;
    }
    else
    {
        out[0] = ((c >> 7) & 0x1e) | ((c >> 11) & 1);
        out[1] = ((c >> 3) & 0x1e) | ((c >> 7) & 1);
        out[2] = ((c << 1) & 0x1c) | ((c >> 2) & 3);
        out[3] = (c >> 11) & 0xe;
    }
}

void UnpackColorB(uint32_t c, int out[4])
{
    if (c & 0x80000000u)
    {
        out[0] = (c >> 26) & 0x1f;
        out[1] = (c >> 21) & 0x1f;
        out[2] = (c >> 16) & 0x1f;
        out[3] = 0xf;
    }
    else
    {
        out[0] = ((c >> 23) & 0x1e) | ((c >> 27) & 1);
        out[1] = ((c >> 19) & 0x1e) | ((c >> 23) & 1);
        out[2] = ((c >> 15) & 0x1e) | ((c >> 19) & 1);
        out[3] = (c >> 27) & 0xe;
    }
}

// The index of block (x, y) in twiddled order: the bits of y and x interleaved (y lowest) up
// to the smaller side, then the remaining bits of the larger side.
uint32_t TwiddledIndex(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    const uint32_t smaller = std::min(blocksX, blocksY);
    uint32_t index = 0;
    uint32_t shift = 0;
    for (uint32_t bit = 1; bit < smaller; bit <<= 1, ++shift)
    {
        if (y & bit)
            index |= 1u << (2 * shift);
        if (x & bit)
            index |= 1u << (2 * shift + 1);
    }
    const uint32_t rest = (blocksX > blocksY ? x : y) >> shift;
    return index | rest << (2 * shift);
}

const uint8_t kStandardWeights[4] = {0, 3, 5, 8};

// The stored modulation values of a block (0..3 per pixel; 2 bpp interpolated blocks store
// them only on the pixels where x + y is even) and its mode: 0 direct or standard, 1
// punch-through (4 bpp) or interpolated from all four neighbours (2 bpp), 2 horizontal only,
// 3 vertical only.
struct BlockModulation
{
    uint8_t value[4][8];
    int mode;
};

BlockModulation UnpackModulation(uint32_t bits, uint32_t color, bool twoBitsPerPixel)
{
    BlockModulation m = {};
    const bool modeFlag = color & 1;
    if (!twoBitsPerPixel)
    {
        m.mode = modeFlag ? 1 : 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                m.value[y][x] = static_cast<uint8_t>((bits >> (2 * (y * 4 + x))) & 3);
        return m;
    }
    if (!modeFlag)
    {
        m.mode = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                m.value[y][x] = ((bits >> (y * 8 + x)) & 1) ? 3 : 0;
        return m;
    }
    m.mode = 1;
    if (bits & 1)
    {
        // The first value's low bit picks a one-direction mode; the centre value's low bit
        // (x 4, y 2) then picks which, and both values keep their high bit only.
        m.mode = (bits & (1u << 20)) ? 3 : 2;
        if (bits & (1u << 21))
            bits |= 1u << 20;
        else
            bits &= ~(1u << 20);
    }
    if (bits & 2)
        bits |= 1;
    else
        bits &= ~1u;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            if (((x ^ y) & 1) == 0)
            {
                m.value[y][x] = static_cast<uint8_t>(bits & 3);
                bits >>= 2;
            }
    return m;
}

class PVRTCDecoder
{
public:
    PVRTCDecoder(bool twoBitsPerPixel, const uint8_t* source, uint32_t blocksX, uint32_t blocksY)
        : m_TwoBpp(twoBitsPerPixel), m_Source(source), m_BlocksX(blocksX), m_BlocksY(blocksY),
          m_BlockWidth(twoBitsPerPixel ? 8 : 4)
    {
    }

    // Decodes the W x H area whose top-left pixel carries block (bx, by)'s colours exactly,
    // reading that block and its right, lower and lower-right neighbours.
    void DecodeArea(uint32_t bx, uint32_t by, uint8_t out[4][8][4])
    {
        const uint32_t x1 = (bx + 1) & (m_BlocksX - 1);
        const uint32_t y1 = (by + 1) & (m_BlocksY - 1);
        // P, Q above; R, S below.
        const uint32_t xs[4] = {bx, x1, bx, x1};
        const uint32_t ys[4] = {by, by, y1, y1};
        for (int k = 0; k < 4; ++k)
            Fetch(k, xs[k], ys[k]);
        const int W = m_BlockWidth;
        const int H = 4;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                // Bilinear weights of P, Q, R, S at (x, y); they sum to W x H.
                const int wp = (W - x) * (H - y), wq = x * (H - y), wr = (W - x) * y, ws = x * y;
                int a[4];
                int b[4];
                for (int c = 0; c < 4; ++c)
                {
                    a[c] = Widen(c, wp * m_Colors[0].a[c] + wq * m_Colors[1].a[c] + wr * m_Colors[2].a[c] +
                                        ws * m_Colors[3].a[c]);
                    b[c] = Widen(c, wp * m_Colors[0].b[c] + wq * m_Colors[1].b[c] + wr * m_Colors[2].b[c] +
                                        ws * m_Colors[3].b[c]);
                }
                bool punchThrough = false;
                const int w = Weight(x + W / 2, y + H / 2, punchThrough);
                uint8_t* pixel = out[y][x];
                for (int c = 0; c < 3; ++c)
                    pixel[c] = static_cast<uint8_t>((a[c] * (8 - w) + b[c] * w) / 8);
                pixel[3] = punchThrough ? 0 : static_cast<uint8_t>((a[3] * (8 - w) + b[3] * w) / 8);
            }
    }

private:
    struct Colors
    {
        int a[4];
        int b[4];
    };

    // Keeps the last four blocks: a neighbourhood shares two of them with the one to its left.
    void Fetch(int slot, uint32_t x, uint32_t y)
    {
        const uint32_t index = TwiddledIndex(m_BlocksX, m_BlocksY, x, y);
        for (int k = 0; k < 4; ++k)
            if (m_CachedIndex[k] == index)
            {
                if (k != slot)
                {
                    m_Colors[slot] = m_Colors[k];
                    m_Modulation[slot] = m_Modulation[k];
                    m_CachedIndex[slot] = index;
                }
                return;
            }
        const uint8_t* block = m_Source + static_cast<size_t>(index) * 8;
        const uint32_t modulation = ReadLittleEndian32(block);
        const uint32_t color = ReadLittleEndian32(block + 4);
        UnpackColorA(color, m_Colors[slot].a);
        UnpackColorB(color, m_Colors[slot].b);
        m_Modulation[slot] = UnpackModulation(modulation, color, m_TwoBpp);
        m_CachedIndex[slot] = index;
    }

    // An interpolated channel sum (weights totalling W x H) widened to 8 bits: 5-bit colour
    // channels and the 4-bit alpha repeat their top bits.
    int Widen(int channel, int sum) const
    {
        if (m_TwoBpp)
            return channel == 3 ? (sum >> 5) + (sum >> 1) : (sum >> 7) + (sum >> 2);
        return channel == 3 ? (sum >> 4) + sum : (sum >> 6) + (sum >> 1);
    }

    // The stored value at (x, y) of the 2W x 2H neighbourhood, and the block that holds it.
    int StoredValue(int x, int y, const BlockModulation** block) const
    {
        const int W = m_BlockWidth;
        const int slot = (x >= W ? 1 : 0) + (y >= 4 ? 2 : 0);
        *block = &m_Modulation[slot];
        return m_Modulation[slot].value[y % 4][x % W];
    }

    int Weight(int x, int y, bool& punchThrough) const
    {
        const BlockModulation* block = nullptr;
        const int value = StoredValue(x, y, &block);
        if (!m_TwoBpp)
        {
            if (block->mode == 0)
                return kStandardWeights[value];
            punchThrough = value == 2;
            return value == 0 ? 0 : (value == 3 ? 8 : 4);
        }
        if (block->mode == 0 || ((x ^ y) & 1) == 0)
            return kStandardWeights[value];
        const BlockModulation* unused = nullptr;
        const int up = kStandardWeights[StoredValue(x, y - 1, &unused)];
        const int down = kStandardWeights[StoredValue(x, y + 1, &unused)];
        const int left = kStandardWeights[StoredValue(x - 1, y, &unused)];
        const int right = kStandardWeights[StoredValue(x + 1, y, &unused)];
        if (block->mode == 1)
            return (up + down + left + right + 2) / 4;
        if (block->mode == 2)
            return (left + right + 1) / 2;
        return (up + down + 1) / 2;
    }

    bool m_TwoBpp;
    const uint8_t* m_Source;
    uint32_t m_BlocksX;
    uint32_t m_BlocksY;
    int m_BlockWidth;
    Colors m_Colors[4] = {};
    BlockModulation m_Modulation[4] = {};
    uint32_t m_CachedIndex[4] = {~0u, ~0u, ~0u, ~0u};
};

bool IsPowerOfTwo(uint32_t v)
{
    return v != 0 && (v & (v - 1)) == 0;
}
} // namespace

bool DecompressPVRTC(bool twoBitsPerPixel, int width, int height, const uint8_t* source, int destinationWidth,
                     int destinationHeight, uint8_t* destination)
{
    const int blockWidth = twoBitsPerPixel ? 8 : 4;
    const uint32_t blocksX = static_cast<uint32_t>(std::max(2, width / blockWidth));
    const uint32_t blocksY = static_cast<uint32_t>(std::max(2, height / 4));
    FAIL_IF_V(!IsPowerOfTwo(blocksX) || !IsPowerOfTwo(blocksY), false,
              "PVRTC data of %d x %d pixels has a block grid of %u x %u, not powers of two.", width, height, blocksX,
              blocksY);
    const int writeWidth = std::min(width, destinationWidth);
    const int writeHeight = std::min(height, destinationHeight);
    const size_t rowPitch = static_cast<size_t>(destinationWidth) * 4;
    PVRTCDecoder decoder(twoBitsPerPixel, source, blocksX, blocksY);
    uint8_t area[4][8][4];
    const uint32_t gridWidth = blocksX * blockWidth;
    const uint32_t gridHeight = blocksY * 4;
    for (uint32_t by = 0; by < blocksY; ++by)
        for (uint32_t bx = 0; bx < blocksX; ++bx)
        {
            decoder.DecodeArea(bx, by, area);
            // The area starts half a block right of and below the block's corner, wrapping.
            for (int y = 0; y < 4; ++y)
            {
                const uint32_t py = (by * 4 + 2 + y) % gridHeight;
                if (static_cast<int>(py) >= writeHeight)
                    continue;
                for (int x = 0; x < blockWidth; ++x)
                {
                    const uint32_t px = (bx * blockWidth + blockWidth / 2 + x) % gridWidth;
                    if (static_cast<int>(px) < writeWidth)
                        std::memcpy(destination + py * rowPitch + static_cast<size_t>(px) * 4, area[y][x], 4);
                }
            }
        }
    return true;
}
