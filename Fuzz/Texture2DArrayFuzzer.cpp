// The stored form of a 2D array texture from arbitrary bytes (Fuzz/ElementTextureFuzz.h gives the modes);
// what was accepted uploads, rebuilds its mips, uploads again and writes back. With
// TEVRA_FUZZ_SEED_DIR set, start-up writes two seeds there: RGBA8 with mips and a second format
// without.
#include "Fuzz/ElementTextureFuzz.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return element_texture_fuzz::Initialize<Texture2DArray>([](const char* folder) {
        element_texture_fuzz::WriteSeed<Texture2DArray>(folder, "array-rgba8-mips", [](Texture2DArray& texture) {
            return texture.InitTexture(8, 4, 3, kFormatRGBA8_UNorm, 1, -1);
        });
        element_texture_fuzz::WriteSeed<Texture2DArray>(folder, "array-second-format", [](Texture2DArray& texture) {
            return texture.InitTexture(12, 8, 2, kFormatRGBA_ETC2_UNorm, 0, 1);
        });
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return element_texture_fuzz::TestOneInput<Texture2DArray>(
        data, size, [](Texture2DArray& texture) { texture.SetIsReadable(false); },
        [](Texture2DArray& texture) { texture.UpdateImageData(true); });
}
