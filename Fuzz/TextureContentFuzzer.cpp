// DataBuilder's authored textures: a settings file and a PNG file from arbitrary bytes (the first
// two bytes give the settings' length), the settings read or refused with a reason, and the
// picture built into a texture as the bundle builds it (any kind and format the settings name,
// ASTC encoding and mips included) or refused with a reason; what was built must write out.
#include <cstddef>
#include <cstdint>
#include <string>
#include "DataBuilder/TextureContent.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Serialize/BinaryWrite.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartEngine() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t settingsSize = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    const std::string json(reinterpret_cast<const char*>(data + 2), settingsSize);
    AuthoredTextureSettings settings;
    std::string error;
    if (!ParseTextureSettings(json, settings, error))
        return 0;
    // Large pictures are the encoder's time, not the reader's: keep them small.
    const uint8_t* png = data + 2 + settingsSize;
    const size_t pngSize = size - 2 - settingsSize;
    if (pngSize >= 24 && (png[16] | png[17] | png[18] | png[20] | png[21] | png[22]) != 0)
        return 0;
    Texture* texture = BuildLayeredTextureFromPng(png, pngSize, settings, error);
    if (texture == nullptr)
        return 0;
    BinaryWrite writer;
    texture->VirtualTransfer(writer);
    DestroySingleObject(texture);
    return 0;
}
