// A 2D texture's stored form from arbitrary bytes, read into a fresh texture, woken as a loaded
// one and uploaded to the null device. The first byte picks the mode: bit 0 the other byte
// order; bit 1 a stored tree read from the input (blob form) instead of the texture's own, and
// the rest read through it (the first version's mip flag, older field names); bit 2 the plain
// reader instead; bit 3 a device with restricted non-power-of-two support (scaled and padded
// copies); bit 4 the texture not readable. What was accepted must upload again and write back.
// With TEVRA_FUZZ_SEED_DIR set, start-up writes three seeds there: RGBA32 with mips, an odd-sized
// ETC2 texture and a non-power-of-two RGB24 texture with mips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/GraphicsCaps.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

namespace
{
TypeTree* s_Tree = nullptr;

Texture2D* NewTexture()
{
    Texture2D* texture = NewObjectUnregistered<Texture2D>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    return texture;
}

void WriteSeed(const char* folder, const char* name, int width, int height, TextureFormat format, uint8_t flags)
{
    Texture2D* texture = NewTexture();
    if (texture->InitTexture(width, height, format, flags, 1, -1))
    {
        SharedTextureData* data = texture->GetWritableTextureData();
        for (uint64_t i = 0; i < data->GetDataSize(); ++i)
            data->GetData()[i] = static_cast<uint8_t>(i * 29);
        BinaryWrite writer;
        texture->VirtualTransfer(writer);
        FuzzWriteStoredFormSeed(folder, name, 0, writer);
    }
    DestroySingleObject(texture);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    SetGfxThreadingMode(0);
    InstallGfxDevice(*TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    GetGraphicsCaps().maxTextureSize = 4096;
    Texture2D* texture = NewTexture();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    texture->VirtualTransfer(generate);
    DestroySingleObject(texture);
    if (const char* seeds = std::getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeed(seeds, "rgba32-mips", 16, 8, kTexFormatRGBA32, kTextureCreateMipChain);
        WriteSeed(seeds, "etc2-odd", 13, 7, kTexFormatETC2_RGBA8, 0);
        WriteSeed(seeds, "rgb24-npot-mips", 20, 12, kTexFormatRGB24, kTextureCreateMipChain);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    const uint8_t mode = data[0];
    const uint32_t options = (mode & 1) ? kTransferSwapEndian : 0;
    GetGraphicsCaps().npotSupport = (mode & 8) ? 1 : 2;
    Texture2D* texture = NewTexture();
    texture->SetIsReadable((mode & 16) == 0);
    FuzzReadStoredForm(*texture, *s_Tree, data, size, options);
    texture->AwakeFromLoad(kAwakeFromLoadFromFile);
    if (texture->HasTextureData())
    {
        texture->UpdateImageData();
        BinaryWrite writer;
        texture->VirtualTransfer(writer);
    }
    texture->UnloadFromGfxDevice(true);
    DestroySingleObject(texture);
    return 0;
}
