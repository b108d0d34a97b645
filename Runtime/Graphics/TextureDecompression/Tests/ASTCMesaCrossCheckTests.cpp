// ASTC error blocks against Mesa's decoder: blocks that decode to the error colour (reserved block
// modes, random bytes) are uploaded as a compressed texture to an OpenGL ES context on llvmpipe,
// fetched into a byte framebuffer and read back; the software decode into bytes gives the same
// opaque magenta wherever Mesa does.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Graphics/TextureDecompression/Tests/GLESTextureReadback.h"
#include "Runtime/Graphics/TextureDecompression/Tests/SurfacelessGLESContext.h"

namespace
{
const unsigned kGLCompressedRGBAASTC4x4 = 0x93B0;

TEST(ASTCMesaCrossCheck, ErrorBlocksDecodeToMesasErrorColour)
{
    SurfacelessGLESContext context;
    if (!context.IsCurrent())
        GTEST_SKIP() << "no OpenGL ES context to cross-check with: " << context.Failure();
    // A row of sixteen blocks: all zero (a reserved block mode), all ones, and random bytes.
    const int blocksPerRow = 16;
    std::vector<uint8_t> blocks(blocksPerRow * 16, 0);
    uint32_t state = 0x5EEDu;
    for (int block = 1; block < blocksPerRow; ++block)
        for (int i = 0; i < 16; ++i)
        {
            state = state * 1664525u + 1013904223u;
            blocks[block * 16 + i] = block == 1 ? 0xFF : static_cast<uint8_t>(state >> 24);
        }
    const int width = blocksPerRow * 4, height = 4;
    std::vector<uint8_t> mesa;
    std::string failure;
    ASSERT_TRUE(ReadBackCompressedTexture(kGLCompressedRGBAASTC4x4, width, height, blocks, mesa, failure)) << failure;
    std::vector<uint8_t> decoded(static_cast<size_t>(width) * height * 4, 0xCD);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC_4x4, kTexFormatRGBA32, width, height, blocks.data(), width,
                                              height, decoded.data()));
    const uint8_t magenta[4] = {255, 0, 255, 255};
    int errorTexels = 0;
    for (int texel = 0; texel < width * height; ++texel)
    {
        const uint8_t* m = &mesa[static_cast<size_t>(texel) * 4];
        if (!std::equal(m, m + 4, magenta))
            continue;
        ++errorTexels;
        const uint8_t* d = &decoded[static_cast<size_t>(texel) * 4];
        EXPECT_TRUE(std::equal(d, d + 4, magenta))
            << "texel (" << texel % width << ", " << texel / width << "): decoded " << int(d[0]) << " " << int(d[1])
            << " " << int(d[2]) << " " << int(d[3]);
    }
    // The zero block at least is an error block for Mesa too.
    EXPECT_GE(errorTexels, 16);
}
} // namespace
