/*
 * Turns a texture's serialized bytes into a one-line English account by loading them through their
 * type tree into a short-lived engine object and asking that object for its properties. A class ID
 * picks the texture type; a shared template runs the create, read, describe and destroy sequence,
 * and a lambda for each type supplies the wording that differs. Plain 2D textures, and class IDs
 * without a case, take a separate function with the same sequence. Read failures come back as text
 * inside the account, so a caller gets no separate error signal.
 */
#include "DataBuilder/TextureInspector.h"
#include "DataBuilder/TextureContent.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// "'resources.assets.resS' at offset 4096, 65536 bytes"
std::string DescribeStream(const StreamingInfo& stream)
{
    return "'" + std::string(stream.path.c_str()) + "' at offset " + std::to_string(stream.offset) + ", " +
           std::to_string(stream.size) + " bytes";
}
} // namespace

std::string DescribeStoredTexture(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    Texture2D* texture = NewObjectUnregistered<Texture2D>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    // Reset runs before the read, so a field the stored tree lacks keeps its default instead of an
    // unset value.
    texture->Reset();
    // Only the description is wanted: the pixels of a texture that is not readable stay out.
    const uint32_t options = kTransferWithoutTexturePixels | (bigEndian ? kTransferSwapEndian : 0u);
    // Bytes are swapped exactly when the data is big-endian, which presumes a little-endian host.
    SafeBinaryRead reader(tree, bytes, size, options);
    texture->VirtualTransfer(reader);
    std::string account;
    // The error test comes first because fields are not dependable after a failed read; a width of
    // 0 then marks a read that worked but left no usable description.
    if (reader.HasError())
        account = "texture: its data could not be read";
    else if (texture->GetDataWidth() == 0)
        account = "texture: no pixels (its description was refused or is empty)";
    else
    {
        const int mips = texture->GetMipmapCount();
        // Computed from the description, as the pixels were not loaded, and widened before
        // multiplying so the product is formed in 64 bits. One 256 x 256 RGBA32 image without mips
        // gives 262144.
        const int64_t imageBytes = int64_t(texture->GetCompleteImageSize()) * texture->GetImageCount();
        account = "texture: " + std::to_string(texture->GetDataWidth()) + " x " +
                  std::to_string(texture->GetDataHeight()) + ", " + GetTextureFormatName(texture->GetTextureFormat()) +
                  ", " + std::to_string(mips) + (mips == 1 ? " mip, " : " mips, ") +
                  (texture->IsReadable() ? "readable, " : "not readable, ") + std::to_string(imageBytes) + " bytes";
        // A stream size of 0 means no resource file holds the pixels, so no location is added.
        if (texture->GetStreamData().size != 0)
            account += " in " + DescribeStream(texture->GetStreamData());
    }
    DestroySingleObject(texture);
    return account;
}

namespace
{
std::string Mips(int mips)
{
    return std::to_string(mips) + (mips == 1 ? " mip" : " mips");
}

std::string FormatOf(GraphicsFormat format)
{
    // Several graphics formats can share one legacy name, as the sRGB and linear forms of RGBA32
    // do, so the number keeps them apart.
    return GetTextureFormatName(GetTextureFormat(format)) + " (graphics format " + std::to_string(int(format)) + ")";
}

// Reads the object of class T and describes it, or says why it could not.
template <class T, class Describe>
std::string DescribeStored(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian, const char* kind,
                           Describe describe)
{
    T* texture = NewObjectUnregistered<T>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    const uint32_t options = kTransferWithoutTexturePixels | (bigEndian ? kTransferSwapEndian : 0u);
    SafeBinaryRead reader(tree, bytes, size, options);
    texture->VirtualTransfer(reader);
    std::string account = std::string(kind) + ": ";
    if (reader.HasError())
        account += "its data could not be read";
    else if (texture->GetDataWidth() == 0)
        account += "no pixels (its description was refused or is empty)";
    else
    {
        // The describe callback runs only after a clean read with a nonzero width, so it needs no
        // checks of its own.
        account += describe(*texture) + ", " + (texture->IsReadable() ? "readable" : "not readable");
        if (texture->GetStreamData().size != 0)
            account += ", pixels in " + DescribeStream(texture->GetStreamData());
    }
    DestroySingleObject(texture);
    return account;
}
} // namespace

bool IsInspectedTextureClass(int32_t classID)
{
    // 28 has no case in the switch below and takes its default. An ID added here without a case
    // there would be read as a Texture2D.
    return classID == 28 || classID == 89 || classID == 117 || classID == 187 || classID == 188;
}

std::string DescribeStoredTextureOfClass(int32_t classID, const TypeTree& tree, const uint8_t* bytes, size_t size,
                                         bool bigEndian)
{
    switch (classID)
    {
        case 89:
            // A readable 64 x 64 RGBA32 cube without mips reads "cubemap: 64 x 64 faces, RGBA32, 1
            // mip, 6 images of 16384 bytes, readable".
            return DescribeStored<Cubemap>(tree, bytes, size, bigEndian, "cubemap", [](const Cubemap& cube) {
                return std::to_string(cube.GetDataWidth()) + " x " + std::to_string(cube.GetDataHeight()) +
                       " faces, " + GetTextureFormatName(cube.GetTextureFormat()) + ", " +
                       Mips(cube.GetMipmapCount()) + ", " + std::to_string(cube.GetImageCount()) + " images of " +
                       std::to_string(cube.GetCompleteImageSize()) + " bytes";
            });
        case 117:
            return DescribeStored<Texture3D>(tree, bytes, size, bigEndian, "volume texture", [](const Texture3D& volume) {
                return std::to_string(volume.GetDataWidth()) + " x " + std::to_string(volume.GetDataHeight()) + " x " +
                       std::to_string(volume.GetDataDepth()) + ", " + FormatOf(volume.GetFormat()) + ", " +
                       Mips(volume.GetMipmapCount()) + ", " + std::to_string(volume.GetImageDataSize()) + " bytes";
            });
        case 187:
            return DescribeStored<Texture2DArray>(
                tree, bytes, size, bigEndian, "2D array texture", [](const Texture2DArray& array) {
                    return std::to_string(array.GetDataWidth()) + " x " + std::to_string(array.GetDataHeight()) +
                           ", " + std::to_string(array.GetDataDepth()) + " elements, " + FormatOf(array.GetFormat()) +
                           ", " + Mips(array.GetMipmapCount()) + ", " + std::to_string(array.GetImageDataSize()) +
                           " bytes";
                });
        case 188:
            return DescribeStored<CubemapArray>(
                tree, bytes, size, bigEndian, "cube array texture", [](const CubemapArray& cubes) {
                    // Cube faces are square, so the width alone gives their size; the count is in
                    // whole cubes, not faces.
                    return std::to_string(cubes.GetDataWidth()) + " wide, " +
                           std::to_string(cubes.GetCubemapCount()) + " cubemaps, " + FormatOf(cubes.GetFormat()) +
                           ", " + Mips(cubes.GetMipmapCount()) + ", " + std::to_string(cubes.GetImageDataSize()) +
                           " bytes";
                });
        default: return DescribeStoredTexture(tree, bytes, size, bigEndian);
    }
}
