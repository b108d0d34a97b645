// The stored form of a cubemap from arbitrary bytes (Fuzz/ElementTextureFuzz.h gives the modes):
// a 2D texture's fields with six faces and the source textures; what was accepted uploads as a
// cube, rebuilds its mips, uploads again and writes back. With TEVRA_FUZZ_SEED_DIR set, start-up
// writes two seeds there: RGBA8 with mips and ETC2 without.
#include "Fuzz/ElementTextureFuzz.h"
#include "Runtime/Graphics/Textures/Cubemap.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return element_texture_fuzz::Initialize<Cubemap>([](const char* folder) {
        element_texture_fuzz::WriteSeed<Cubemap>(folder, "cube-rgba8-mips", [](Cubemap& cube) {
            return cube.InitTexture(8, 8, kFormatRGBA8_UNorm, kTextureCreateMipChain, -1);
        });
        element_texture_fuzz::WriteSeed<Cubemap>(
            folder, "cube-etc2", [](Cubemap& cube) { return cube.InitTexture(8, 8, kFormatRGBA_ETC2_UNorm, 0, 1); });
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return element_texture_fuzz::TestOneInput<Cubemap>(
        data, size, [](Cubemap& cube) { cube.SetIsReadable(false); },
        [](Cubemap& cube) {
            cube.RebuildMipMap();
            cube.UpdateImageData();
        });
}
