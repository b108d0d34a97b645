// The upload requests of volume textures, texture arrays and cubemap arrays whose pixels stay in
// their resource file. The sizes follow the stored form's layout (each element's whole chain).
#include "Runtime/Graphics/Textures/AsyncTextureUpload.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"

namespace
{
// Sets what the three kinds share. Depth, element size and total data size are left to the caller,
// since they are counted differently for each kind.
void FillElementRequest(TextureUploadRequest& request, GraphicsFormat format, uint32_t offset, int width, int height,
                        bool hasMips)
{
    request.format = GetTextureFormat(format);
    request.fileOffset = offset;
    request.width = request.dataWidth = uint32_t(width);
    request.height = request.dataHeight = uint32_t(height);
    request.imageCount = 1;
    // Clears these flags first, so a value already in the request cannot survive. The cast is
    // needed because ~ widens its operand to int.
    request.flags &= uint8_t(~(kUploadRequestConvert | kUploadRequestSecondTexture | kUploadRequestHasMips));
    if (hasMips)
        request.flags |= kUploadRequestHasMips;
}
} // namespace

bool Texture3D::FillUploadRequest(TextureUploadRequest& request, int /*firstMip*/)
{
    // Refused before anything is written, so on false both the request and the uploaded flag are
    // unchanged.
    if (GetDataWidth() <= 0 || GetDataHeight() <= 0 || GetDataDepth() <= 0)
        return false;
    FillElementRequest(request, GetFormat(), m_StreamData.offset, GetDataWidth(), GetDataHeight(), HasMipMap());
    request.depth = uint32_t(GetDataDepth());
    request.dataSize =
        ComputeMipChainSize(GetDataWidth(), GetDataHeight(), GetDataDepth(), GetFormat(), GetMipmapCount());
    // Set when the request is filled, not when the upload ends. CleanupBeforeDestroy takes it back
    // if the pending upload takes over the texture.
    SetUploadedToGfxDevice(true);
    return true;
}

bool Texture2DArray::FillUploadRequest(TextureUploadRequest& request, int /*firstMip*/)
{
    if (GetDataWidth() <= 0 || GetDataHeight() <= 0 || GetDataDepth() <= 0)
        return false;
    FillElementRequest(request, GetFormat(), m_StreamData.offset, GetDataWidth(), GetDataHeight(), HasMipMap());
    request.depth = uint32_t(GetDataDepth());
    request.elementSize = ComputeMipChainSize(GetDataWidth(), GetDataHeight(), 1, GetFormat(), GetMipmapCount());
    // Each slice carries its own chain, so slices of 84 bytes and a depth of 3 give 252 bytes.
    request.dataSize = request.elementSize * uint64_t(GetDataDepth());
    SetUploadedToGfxDevice(true);
    return true;
}

bool CubemapArray::FillUploadRequest(TextureUploadRequest& request, int /*firstMip*/)
{
    if (GetDataWidth() <= 0 || GetCubemapCount() <= 0)
        return false;
    // The faces are square, so the width also serves as the height.
    FillElementRequest(request, GetFormat(), m_StreamData.offset, GetDataWidth(), GetDataWidth(), HasMipMap());
    request.cubemapCount = uint32_t(GetCubemapCount());
    // Depth counts faces, not cubemaps: 2 cubemaps give a depth of 12, and the data size below
    // covers the same 12 elements.
    request.depth = 6u * uint32_t(GetCubemapCount());
    request.elementSize = ComputeMipChainSize(GetDataWidth(), GetDataWidth(), 1, GetFormat(), GetMipmapCount());
    request.faceSize = request.elementSize;
    request.dataSize = request.elementSize * 6u * uint64_t(GetCubemapCount());
    SetUploadedToGfxDevice(true);
    return true;
}
