#pragma once
// A 2D texture's stored fields (a cubemap's too, as its stored form is the same), written by hand
// at the current version for tests and fuzz targets that feed the texture readers records the
// engine would not write itself: crunched cubes, pixels left in a resource file. Written through
// the type-tree generator and the binary writer; the image bytes are `images` (none when the
// pixels lie in `stream`).
//
//   StoredTexture2DRecord stored;
//   stored.width = stored.height = 64;
//   generate.TransferRoot(stored, TypeOf<Texture2D>());
//   stored.Transfer(writer);
#include <cstdint>
#include <vector>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Serialize/StreamingInfo.h"

struct StoredTexture2DRecord
{
    core::string name = core::string("Stored");
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageSize = 0;
    int32_t format = 0;
    int32_t mipCount = 1;
    int32_t imageCount = 1;
    int32_t dimension = 2;
    bool readable = false;
    std::vector<uint8_t> images;
    StreamingInfo stream;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        int32_t fallback = 4, priority = 0, usage = 0, colorSpace = 0;
        bool downscale = false, streaming = false;
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(fallback, "m_ForcedFallbackFormat");
        transfer.Transfer(downscale, "m_DownscaleFallback");
        transfer.Align();
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(imageSize, "m_CompleteImageSize");
        transfer.Transfer(format, "m_TextureFormat");
        transfer.Transfer(mipCount, "m_MipCount");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(streaming, "m_StreamingMipmaps");
        transfer.Align();
        transfer.Transfer(priority, "m_StreamingMipmapsPriority");
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount");
        transfer.Transfer(dimension, "m_TextureDimension");
        TextureSettings settings;
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(usage, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        int32_t bytes = static_cast<int32_t>(images.size());
        transfer.TransferTypelessSize(bytes, "image data");
        transfer.TransferTypelessBytes(bytes, images.empty() ? nullptr : images.data());
        transfer.TransferStreamingInfo(stream, "m_StreamData");
    }
};
