// The stored form of a volume texture from arbitrary bytes (Fuzz/ElementTextureFuzz.h gives the modes);
// what was accepted uploads, rebuilds its mips, uploads again and writes back. With
// TEVRA_FUZZ_SEED_DIR set, start-up writes two seeds there: RGBA8 with mips and a second format
// without.
#include "Fuzz/ElementTextureFuzz.h"
#include "Runtime/Graphics/Textures/Texture3D.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return element_texture_fuzz::Initialize<Texture3D>([](const char* folder) {
        element_texture_fuzz::WriteSeed<Texture3D>(folder, "volume-rgba8-mips", [](Texture3D& texture) {
            return texture.InitTexture(8, 4, 2, kFormatRGBA8_UNorm, 1, -1);
        });
        element_texture_fuzz::WriteSeed<Texture3D>(folder, "volume-second-format", [](Texture3D& texture) {
            return texture.InitTexture(3, 5, 7, kFormatR16_UNorm, 0, 1);
        });
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return element_texture_fuzz::TestOneInput<Texture3D>(
        data, size, [](Texture3D& texture) { texture.SetIsReadable(false); },
        [](Texture3D& texture) { texture.UpdateImageData(true); });
}
