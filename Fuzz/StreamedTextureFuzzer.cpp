// A stored 2D texture or cubemap whose m_StreamData points into a resource file of arbitrary
// bytes. The input gives the stored description and the stream's range, then the file's bytes:
//   byte 0      mode: bit 0 a cubemap, bit 1 the texture wakes without a first mip to strip, bit 2
//               a device without full non-power-of-two support (the read pixels are converted),
//               bit 3 the texture keeps its padding (usage mode 6)
//   byte 1      format selector (RGBA32, RGB24, Alpha8, DXT1, DXT5, ETC2_RGBA8, DXT5Crunched,
//               ETC_RGB4Crunched)
//   bytes 2-3   width and height (1 to 256)
//   byte 4      mip count (0 to 9, as stored)
//   byte 5      first mip to strip
//   bytes 6-13  stream offset and size (little endian)
//   the rest    the resource file
// The texture reads its stored form, starts its upload on the loading side and finishes it as
// AwakeFromLoad does, through the engine's upload manager and the null device; then it is
// destroyed. With TEVRA_FUZZ_SEED_DIR set, start-up writes seeds there: an RGBA32 texture with
// mips and a DXT5 cube.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "Fuzz/FuzzSetup.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Tests/Textures/StoredTexture2DRecord.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Shaders/GraphicsCaps.h"

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

namespace
{
constexpr size_t kHeaderSize = 14;
const TextureFormat kFormats[] = {
    kTexFormatRGBA32, kTexFormatRGB24,      kTexFormatAlpha8,       kTexFormatDXT1,
    kTexFormatDXT5,   kTexFormatETC2_RGBA8, kTexFormatDXT5Crunched, kTexFormatETC_RGB4Crunched};

std::string s_ResourcePath;

uint32_t ReadLittle32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

template <class T>
T* NewTexture()
{
    T* texture = NewObjectUnregistered<T>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    return texture;
}

template <class T>
void LoadAndUpload(StoredTexture2DRecord& stored, int firstMip, int usageMode)
{
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.TransferRoot(stored, TypeOf<T>());
    BinaryWrite writer;
    stored.Transfer(writer);
    T* texture = NewTexture<T>();
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    texture->VirtualTransfer(reader);
    texture->SetLightmapFormat(usageMode);
    if (texture->GetStreamData().size != 0)
    {
        Texture::BeginAsyncUpload(*texture, firstMip, true);
        texture->AwakeFromLoad(kAwakeFromLoadFromFile);
    }
    DestroySingleObject(texture);
    // A destroyed texture's deletion runs in the next slices.
    for (int i = 0; i < 64 && GetAsyncUploadManager().GetPendingCount() != 0; ++i)
        GetGfxDevice().AsyncUploadTimeSlicedUpdate(1, AsyncUploadSettings());
}

void WriteSeed(const char* folder, const char* name, uint8_t mode, uint8_t format, uint8_t side, uint8_t mips,
               uint32_t size)
{
    std::vector<uint8_t> input = {mode, format, side, side, mips, 0};
    for (uint32_t value : {0u, size})
        for (int shift = 0; shift < 32; shift += 8)
            input.push_back(uint8_t(value >> shift));
    for (uint32_t i = 0; i < size; ++i)
        input.push_back(uint8_t(i * 31));
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    SetGfxThreadingMode(0);
    InstallGfxDevice(*TEVRA_NEW(NullGfxDevice, kMemGfxDevice)());
    FillNullGfxDeviceCaps(GetGraphicsCaps());
    CreateAsyncReadManager();
    s_ResourcePath = "/tmp/tevra-streamed-texture-fuzz-" + std::to_string(getpid()) + ".resS";
    if (const char* seeds = std::getenv("TEVRA_FUZZ_SEED_DIR"))
    {
        WriteSeed(seeds, "rgba32-mips", 0, 0, 16, 5, uint32_t(ComputeTextureMipChainSize(16, 16, kTexFormatRGBA32, 5)));
        WriteSeed(seeds, "dxt5-cube", 1, 4, 8, 1, uint32_t(6 * ComputeTextureImageSize(8, 8, kTexFormatDXT5)));
        WriteSeed(seeds, "rgba32-converted", 4, 0, 20, 5,
                  uint32_t(ComputeTextureMipChainSize(21, 21, kTexFormatRGBA32, 5)));
    }
    return GetAsyncUploadManagerPtr() != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize)
        return 0;
    const bool cube = (data[0] & 1) != 0;
    StoredTexture2DRecord stored;
    stored.name = core::string("Streamed");
    const TextureFormat format = kFormats[data[1] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    stored.format = format;
    stored.width = 1 + data[2];
    stored.height = cube ? stored.width : 1 + data[3];
    stored.mipCount = data[4] % 10;
    const int firstMip = (data[0] & 2) != 0 ? 0 : data[5] % 10;
    stored.imageCount = cube ? 6 : 1;
    stored.dimension = cube ? 4 : 2;
    const uint64_t chain = stored.mipCount > 1
                               ? ComputeTextureMipChainSize(stored.width, stored.height, format, stored.mipCount)
                               : ComputeTextureImageSize(stored.width, stored.height, format);
    stored.stream.offset = ReadLittle32(data + 6);
    stored.stream.size = ReadLittle32(data + 10);
    stored.imageSize = IsCrunchedTextureFormat(format) ? int32_t(stored.stream.size & 0x7FFFFFFF) : int32_t(chain);
    stored.stream.path = s_ResourcePath.c_str();
    {
        std::ofstream file(s_ResourcePath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + kHeaderSize), std::streamsize(size - kHeaderSize));
    }
    AsyncReadCloseCachedFile(core::string(s_ResourcePath.c_str()));
    const int usageMode = (data[0] & 8) != 0 ? 6 : 0;
    GetGraphicsCaps().npotSupport = (data[0] & 4) != 0 ? 1 : 2;
    if (cube)
        LoadAndUpload<Cubemap>(stored, firstMip, usageMode);
    else
        LoadAndUpload<Texture2D>(stored, firstMip, usageMode);
    return 0;
}
