// The stored form of a cube array texture from arbitrary bytes (Fuzz/ElementTextureFuzz.h gives the modes);
// what was accepted uploads, rebuilds its mips, uploads again and writes back. With
// TEVRA_FUZZ_SEED_DIR set, start-up writes two seeds there: RGBA8 with mips and a second format
// without.
#include "Fuzz/ElementTextureFuzz.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return element_texture_fuzz::Initialize<CubemapArray>([](const char* folder) {
        element_texture_fuzz::WriteSeed<CubemapArray>(folder, "cubes-rgba8-mips", [](CubemapArray& texture) {
            return texture.InitTexture(8, 8, 2, kFormatRGBA8_UNorm, 1, -1);
        });
        element_texture_fuzz::WriteSeed<CubemapArray>(folder, "cubes-second-format", [](CubemapArray& texture) {
            return texture.InitTexture(6, 6, 1, kFormatR8_UNorm, 0, 1);
        });
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return element_texture_fuzz::TestOneInput<CubemapArray>(
        data, size, [](CubemapArray& texture) { texture.SetIsReadable(false); },
        [](CubemapArray& texture) { texture.UpdateImageData(true); });
}
