/*
 * Keeps a cube texture as six equally sized square images in one shared pixel block and moves that
 * block to the device. InitTexture checks the shape and lets the 2D base class allocate six
 * images; UploadTexture passes them through UploadCubemapFaces, which unpacks crunched data first.
 * Pixel data is reference counted, and the upload holds an extra reference for the device until
 * its commands have consumed the pixels.
 */
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Textures/CrunchCompression.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr uint32_t kCubeUploadCrunched = 4;

bool IsPowerOfTwo(int value)
{
    // Subtracting one flips the lowest set bit and the bits below it, so only a single-bit value
    // gives zero: 64 & 63 is 0, but 96 & 95 is 64. Zero and negative values are ruled out first.
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(kMemTexture)
{
    // One empty slot per face exists from construction on.
    m_SourceTextures.resize_initialized(6, PPtr<Texture2D>(), true);
    m_TextureDimension = kTexDimCube;
}

Cubemap::~Cubemap() = default;

bool Cubemap::InitTexture(int width, int height, GraphicsFormat format, uint8_t flags, int mipCount,
                          void* nativeTexture)
{
    const int id = GetInstanceID();
    FAIL_IF_OBJECT_V((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && mipCount > 1 &&
                         GetGraphicsCaps().npotSupport != 2,
                     id, false, "NPOT Cubemaps are not supported");
    FAIL_IF_OBJECT_V(height != width, id, false, "Cubemap faces must be square");
    const int colorSpace = IsSRGBFormat(format) ? 1 : 0;
    // The legacy format drops the sRGB property, so the colour space is worked out from the
    // graphics format beforehand and applied once the base class has accepted the texture.
    if (!Texture2D::InitTexture(width, width, ::GetTextureFormat(format), flags, 6, mipCount, nativeTexture))
        return false;
    SetColorSpaceNoApply(colorSpace);
    m_TextureDimension = kTexDimCube;
    return true;
}

bool UploadCubemapFaces(TextureID id, const uint8_t* data, size_t dataSize, size_t faceDataSize, int width, int height,
                        int mipCount, GraphicsFormat format, uint32_t uploadFlags, GfxDevice& device)
{
    void* unpacked = nullptr;
    if ((uploadFlags & kCubeUploadCrunched) != 0)
    {
        // DecompressCrunch overwrites both the size and the format it is given, so it works on
        // local copies.
        size_t size = dataSize;
        TextureFormat blockFormat = GetTextureFormat(format);
        unpacked = DecompressCrunch(data, &size, &blockFormat, mipCount, width, height, 6, kMemTempAlloc, 0);
        if (unpacked == nullptr)
            return false;
        data = static_cast<const uint8_t*>(unpacked);
        dataSize = size;
        // The unpacked block is six chains of equal length, so the division is exact. An 8 x 8
        // DXT5 face takes 64 + 16 + 16 + 16 = 112 bytes down to 1 x 1, and six of them 672.
        faceDataSize = size / 6;
        uploadFlags &= ~1u;
    }
    device.UploadTextureCube(id, data, static_cast<int>(dataSize), static_cast<int>(faceDataSize), width, format,
                             mipCount, uploadFlags);
    if (unpacked != nullptr)
        TEVRA_FREE(kMemTempAlloc, unpacked);
    return true;
}

void Cubemap::UploadTexture()
{
    // A cube needs six square faces: anything else would have the device read past the pixels.
    if (GetGPUWidth() != GetGPUHeight() || m_TexData == nullptr || m_TexData->GetImageCount() != 6)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // This may replace m_TexData with a private copy, so the data pointer is read only afterwards.
    MakeSharedTextureDataUnique(m_TexData);
    SharedTextureData* data = m_TexData;
    const TextureFormat format = data->GetFormat();
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kTextureCreateCrunched) != 0;
    // The device's reference, dropped in command order once it has the pixels.
    data->AddRef();
    const uint64_t imageSize = data->GetImageSize();
    // A crunch stream carries all six faces, so its image size is already the total. Otherwise the
    // image size is that of one face with its mips: 16384 bytes for 64 x 64 RGBA8 without mips,
    // 98304 for the cube.
    const uint64_t byteCount = crunched ? imageSize : imageSize * 6;
    const GraphicsFormat graphicsFormat = GetGraphicsFormat(format, GetActiveTextureColorSpace() != 0);
    // Crunched data goes in with flags 5, which is 4 | 1; unpacking clears 1, so the device
    // receives 4.
    if (!UploadCubemapFaces(GetTextureID(), data->GetData(), static_cast<size_t>(byteCount),
                            static_cast<size_t>(imageSize), GetGPUWidth(), GetGPUHeight(), GetMipmapCount(),
                            graphicsFormat, crunched ? 5u : 1u, device))
    {
        // The release command has not been queued on this path, so the reference taken for the
        // device is given back here.
        data->Release();
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Decrunching failed.");
        return;
    }
    device.ReleaseSharedTextureData(data);
    RegisterTextureID();
    // Clamping overrides whatever wrap modes were set, and must come before ApplySettings to reach
    // the device.
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    ApplySettings();
    SetUploadedToGfxDevice(true);
    device.SetTextureName(GetTextureID(), GetName());
    // Dropping the texture's own reference is possible this early because the device's reference
    // keeps the pixels alive until its release command runs.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    // Without pixel data the recorded format is used, with ARGB32 in place of an unset one (-1).
    // The compressed format check therefore comes first even for a cubemap that holds no pixels.
    const TextureFormat format = m_TexData != nullptr ? m_TexData->GetFormat()
                                 : m_TextureFormat == static_cast<TextureFormat>(-1) ? kTexFormatARGB32
                                                                                      : m_TextureFormat;
    if (IsCompressedTextureFormat(format))
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetImageCount() != 6)
    {
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Cubemap must have 6 faces");
        return;
    }
    MakeSharedTextureDataUnique(m_TexData);
    // Faces lie GetImageSize() bytes apart, mips included, and each chain is rebuilt in place from
    // its own top level.
    for (int face = 0; face < 6; ++face)
        CreateMipMap(m_TexData->GetData() + uint64_t(face) * m_TexData->GetImageSize(), m_TexData->GetWidth(),
                     m_TexData->GetWidth(), 1, m_TexData->GetMipCount(), format);
}

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_OBJECT_CLASS(Cubemap, 89, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

Cubemap* CreateCubemap(int size, int mipCount, GraphicsFormat format, uint8_t flags, void* nativeTexture)
{
    // The instance ID must exist before InitTexture, which logs its refusals against it. A refused
    // object is destroyed here, so the caller has nothing to clean up.
    Cubemap* texture = NewObjectUnregistered<Cubemap>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    if (!texture->InitTexture(size, size, format, flags, mipCount, nativeTexture))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    return texture;
}
