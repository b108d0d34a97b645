// A picture of the game's content decoded by the engine, uploaded as a texture, attached to a
// framebuffer as a render target and read back: the bytes are the picture's.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/ImageCodecs/ImageDecoding.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A file that cannot be opened gives an empty vector rather than an error, so the caller has to
// check for emptiness.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(TextureReadbackGLES, AnUploadedPictureReadsBackEqualToItsPng)
{
    LogCapture capture;
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES32);
    ASSERT_TRUE(gles.ok) << capture.Text();
    DeviceStateGLES state(gles.api);
    state.Invalidate();
    for (const char* name : {"rank0.png", "arena.png"})
    {
        const std::vector<uint8_t> file = ReadFile(std::string(TEVRA_TEXTURES_FOLDER) + "/" + name);
        ASSERT_FALSE(file.empty()) << name;
        DecodedImage picture;
        ASSERT_EQ(kImageDecoded, DecodeImage(file.data(), file.size(), picture)) << name;
        const int width = int(picture.width), height = int(picture.height);
        // The decoder's ARGB rows as the RGBA bytes the texture takes.
        ImageReference decoded(width, height, width * 4, picture.format, picture.pixels.data());
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        // The temporary reference describes the memory of rgba, so the blit writes its converted
        // pixels straight into the vector. Both sides use width * 4 bytes per row: four bytes per
        // pixel and no padding.
        ImageReference(width, height, width * 4, kTexFormatRGBA32, rgba.data()).BlitImage(0, 0, decoded);
        // Both pictures use the same id, which works because the texture is deleted at the end of
        // each round.
        const TextureID id = 500;
        UploadTexture2DGLES(gles.api, state, id, 2, rgba.data(), rgba.size(), width, height, kFormatRGBA8_UNorm, 1);

        // Declared inside the loop, so the second picture does not meet framebuffer state kept for
        // the first, whose texture id is the same.
        FrameBufferGLES framebuffers(gles.api, state);
        // Starts zeroed, so that the fields not set below have a defined value. The surface gets
        // no storage of its own: textureID points it at the texture just uploaded, and that
        // texture becomes the render target.
        RenderSurfaceGLES surface = {};
        surface.textureID = id;
        // The sizes are narrowed to 16 bits, so a picture may be at most 65535 pixels on a side.
        surface.width = surface.scaledWidth = uint16_t(width);
        surface.height = surface.scaledHeight = uint16_t(height);
        surface.samples = surface.mipCount = 1;
        surface.depth = 1;
        surface.dimension = 2;
        surface.colorSurface = 1;
        surface.format = kFormatRGBA8_UNorm;
        GfxRenderTargetSetup setup;
        FrameBufferGLES::InitSetup(setup, &surface, nullptr);
        framebuffers.SetRenderTargets(setup);

        // Read back in the decoder's own format: equal byte for byte.
        std::vector<uint8_t> back(picture.pixels.size(), 0);
        // The target describes the memory of back, with the row size and format of the decoder.
        // The readback therefore has to undo the channel order change made before the upload, and
        // the two vectors can be compared directly.
        ImageReference target(width, height, width * 4, picture.format, back.data());
        ASSERT_TRUE(framebuffers.ReadbackImage(0, 0, width, height, target)) << capture.Text();
        EXPECT_EQ(picture.pixels, back) << name;
        // Must run while the context and state are alive, and before the next round uploads under
        // the same id.
        DeleteTextureGLES(gles.api, state, id);
    }
}
} // namespace
