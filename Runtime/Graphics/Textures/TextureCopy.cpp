/*
 * Copies texels between textures on two levels: in the CPU buffers when both sides have pixels
 * there, and on the device when there is one. The copy functions validate first, which also
 * creates render textures on demand, then compare sizes, move the CPU bytes and last issue the
 * device copy. GetTextureReadableData finds an element's pixels and GetReadableLevel narrows them
 * to one mip level. ConvertTexture goes another way: it draws the source into a temporary through
 * the hooks in s_Blit, which must be set beforehand, and copies the temporary on the device alone.
 */
#include "Runtime/Graphics/Textures/TextureCopy.h"
#include <algorithm>
#include <cstring>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/ElementTexture.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// The device can copy from a render texture into a texture.
constexpr int32_t kCopyRenderTextureToTexture = 16;

// ConvertTexture refuses to run while renderIntoTemporary is null, whereas releaseTemporary may
// stay null.
ConvertTextureBlit s_Blit;

bool IsRenderTexture(const Texture& texture)
{
    return dynamic_cast<const RenderTexture*>(&texture) != nullptr;
}

// A texture that is not a render texture gives false. The rectangle copy asks this of its source
// to choose between a free rectangle and a whole-level copy.
bool IsDepthTexture(const Texture& texture)
{
    const RenderTexture* renderTexture = dynamic_cast<const RenderTexture*>(&texture);
    return renderTexture != nullptr && renderTexture->IsDepthTexture();
}

// Each level halves and rounds down but never falls below 1: a size of 20 gives 20, 10, 5, 2, 1
// and then 1 again. The mip must be from 0 to 31 for the shift to be defined, so callers check it
// against the mip count first.
int MipSize(int size, int mip)
{
    return std::max(1, size >> mip);
}

// The legacy format's graphics format in the texture's colour space (linear projects only).
GraphicsFormat MappedFormat(const Texture& texture, TextureFormat format)
{
    return GetGraphicsFormat(format, texture.GetActiveTextureColorSpace() != 0);
}

// Does more than check: it also makes render textures exist on the device. It therefore has to run
// before the callers read texture IDs and sizes. The source is tested before its instance ID is
// taken, because the later messages are tied to that ID.
bool ValidateCopyTextureArguments(Texture* source, Texture* destination)
{
    FAIL_IF_V(source == nullptr, false, "Graphics.CopyTexture called with null source texture");
    const int id = source->GetInstanceID();
    FAIL_IF_OBJECT_V(destination == nullptr, id, false, "Graphics.CopyTexture called with null destination texture");
    // A render texture object can exist before its device surface does. A null result from
    // EnsureCreated means the surface could not be made, and the copy stops before any pixel has
    // moved.
    if (RenderTexture* renderSource = DynamicObjectCast<RenderTexture>(source))
        FAIL_IF_OBJECT_V(RenderTexture::EnsureCreated(renderSource) == nullptr, id, false,
                         "Graphics.CopyTexture source render texture could not be created.");
    if (RenderTexture* renderDestination = DynamicObjectCast<RenderTexture>(destination))
        FAIL_IF_OBJECT_V(RenderTexture::EnsureCreated(renderDestination) == nullptr, id, false,
                         "Graphics.CopyTexture destination render texture could not be created.");
    return true;
}

// The helpers behind the copies turn these numbers into shifts and pointer offsets, so they have
// to be in range before any of them runs. Elements are counted against the depth of level 0; a
// volume has fewer slices at smaller levels, which the rectangle copy handles itself.
bool ValidateElementsAndMips(const Texture& source, int sourceElement, int sourceMip, const Texture& destination,
                             int destinationElement, int destinationMip)
{
    const int id = source.GetInstanceID();
    FAIL_IF_OBJECT_V(sourceMip < 0 || sourceMip >= source.GetMipmapCount(), id, false,
                     "Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)", sourceMip,
                     source.GetMipmapCount());
    FAIL_IF_OBJECT_V(destinationMip < 0 || destinationMip >= destination.GetMipmapCount(), id, false,
                     "Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)",
                     destinationMip, destination.GetMipmapCount());
    FAIL_IF_OBJECT_V(sourceElement < 0 || sourceElement >= source.GetDataDepth(), id, false,
                     "Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)",
                     sourceElement, source.GetDataDepth());
    FAIL_IF_OBJECT_V(
        destinationElement < 0 || destinationElement >= destination.GetDataDepth(), id, false,
        "Graphics.CopyTexture called with invalid destination element index (got %i, have %i elements/layers)",
        destinationElement, destination.GetDataDepth());
    // Copying within one texture is allowed as long as the element or the mip differs, for example
    // layer 0 to layer 1 of an array. The test compares device IDs and ignores rectangles, so two
    // separate regions of one image are refused as well.
    FAIL_IF_OBJECT_V(sourceElement == destinationElement && sourceMip == destinationMip &&
                         source.GetTextureID() == destination.GetTextureID(),
                     id, false,
                     "Graphics.CopyTexture called with identical source and destination element (srcElement %i, "
                     "srcMip %i, dstElement %i, dstMip %i).",
                     sourceElement, sourceMip, destinationElement, destinationMip);
    return true;
}

// The bytes of one mip level of the readable data of an element: a 2D level of the element's
// chain, or for a volume the whole 3D level within the volume's chain.
struct ReadableLevel
{
    // Points into the texture's own buffer, so it is not owned and lasts only as long as that
    // buffer. Null means there are no CPU pixels, and the other fields then keep their defaults.
    uint8_t* pixels = nullptr;
    uint64_t size = 0;
    int width = 0;
    int height = 0;
    GraphicsFormat format = kFormatNone;
};

// Starts at the element's first byte and skips the levels before the wanted one. For a 4x4 texture
// with 4 bytes per texel, level 2 begins after 64 + 16 = 80 bytes. Neither the element nor the mip
// is checked against the mip chain here, so callers validate first.
ReadableLevel GetReadableLevel(Texture& texture, int element, int mip)
{
    ReadableLevel level;
    const TextureReadableData data = GetTextureReadableData(texture, element);
    if (data.pixels == nullptr)
        return level;
    // The CPU buffer is laid out by the data sizes, while the callers compare GPU sizes.
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    level.format = data.format;
    level.width = MipSize(width, mip);
    level.height = MipSize(height, mip);
    if (texture.GetDimension() == kTexDim3D)
    {
        // The depth shrinks along with the other two sizes. An 8x8x4 volume with 4 bytes per texel
        // has a level 1 of 4x4x2: it begins after 1024 bytes, takes 64 * 2 = 128 bytes and is
        // described as 4 texels wide and 4 * 2 = 8 rows high. The element plays no part, since the
        // level is taken whole.
        const int depth = texture.GetDataDepth();
        level.pixels = data.pixels + ComputeMipChainSize(width, height, depth, data.format, mip);
        level.size = ComputeMipLevelSize(width, height, data.format, mip) * uint64_t(MipSize(depth, mip));
        // The rows of all slices of the level follow each other.
        level.height *= MipSize(depth, mip);
        return level;
    }
    // The pixels already point at this element's own chain, so the offset spans a single image and
    // not the elements before it.
    level.pixels = data.pixels + ComputeMipChainImageSize(width, height, 1, data.format, mip);
    level.size = ComputeMipLevelSize(width, height, data.format, mip);
    return level;
}

// Wraps the bytes in place, so a blit into the result writes straight into the texture. Rows are
// taken as packed, with no gap between them. Callers must have ruled out null pixels and
// compressed formats, which have no separate texel rows to blit.
ImageReference LevelImage(const ReadableLevel& level)
{
    return ImageReference(level.width, level.height, static_cast<int>(ComputeRowBytes(level.width, level.format)),
                          GetTextureFormat(level.format), level.pixels);
}

// For whole copies: the CPU pixels of both textures, when they are of the same family and both
// have them.
bool GetWholeReadableData(Texture& texture, uint8_t*& pixels, uint64_t& size)
{
    // Cleared first because the caller ignores the return value and looks at the pointers only.
    // True merely says that the kind of texture is known; its pixels can still be null when it has
    // no CPU data.
    pixels = nullptr;
    size = 0;
    if (Texture2D* texture2D = DynamicObjectCast<Texture2D>(&texture))
    {
        SharedTextureData* data = texture2D->GetWritableTextureData();
        if (data == nullptr)
            return true;
        pixels = data->GetData();
        // Every image: all six faces of a cubemap.
        size = data->GetImageSize() * uint64_t(data->GetImageCount());
        return true;
    }
    if (Texture2DArray* array = DynamicObjectCast<Texture2DArray>(&texture))
    {
        pixels = array->GetImageDataPointer();
        size = array->GetImageDataSize();
        return true;
    }
    if (Texture3D* volume = DynamicObjectCast<Texture3D>(&texture))
    {
        pixels = volume->GetImageDataPointer();
        size = volume->GetImageDataSize();
        return true;
    }
    return false;
}

// Textures of one family lay out their whole buffer alike, which is what a single memcpy over all
// elements and levels needs. 0 stands for the rest, render textures among them, and the caller
// treats it as matching nothing, not even another 0.
int Family(const Texture& texture)
{
    if (dynamic_cast<const Texture2D*>(&texture) != nullptr)
        return 1;
    if (dynamic_cast<const Texture2DArray*>(&texture) != nullptr)
        return 2;
    if (dynamic_cast<const Texture3D*>(&texture) != nullptr)
        return 3;
    return 0;
}

// The element a device copy names: a volume's slice is its element for rectangles, and the
// whole level (element 0) otherwise.
int DeviceElement(const Texture& texture, int element, bool rectangle)
{
    // For slice 5 of a volume, a rectangle copy passes 5 and a level copy passes 0. Layer 5 of an
    // array stays 5 in both cases.
    return texture.GetDimension() == kTexDim3D && !rectangle ? 0 : element;
}
} // namespace

void SetConvertTextureBlit(const ConvertTextureBlit& blit)
{
    // Stores a copy of the struct and so replaces both hooks together.
    s_Blit = blit;
}

const ConvertTextureBlit& GetConvertTextureBlit()
{
    // The reference is to the live hooks and shows later changes, so a caller that wants to
    // restore them must take a copy first.
    return s_Blit;
}

// Gives the first byte of level 0 of the element, with the format mapped to the colour space.
// Pixels stay null when there is no CPU data, when the element is out of range, or for other kinds
// such as render textures. Callers must test for that before using the format.
TextureReadableData GetTextureReadableData(Texture& texture, int element)
{
    TextureReadableData result;
    if (Texture2D* texture2D = DynamicObjectCast<Texture2D>(&texture))
    {
        // Writable data is asked for because callers write through the pointer too, as the copies
        // do for their destination.
        SharedTextureData* data = texture2D->GetWritableTextureData();
        if (data == nullptr || element < 0 || element >= data->GetImageCount())
            return result;
        // The stride is a whole image with all its mips, so face 2 of a cubemap starts two image
        // sizes in. The product is made in 64 bits because large textures can pass 4 GiB in total.
        result.pixels = data->GetData() + uint64_t(element) * data->GetImageSize();
        result.format = MappedFormat(texture, data->GetFormat());
        return result;
    }
    if (Texture2DArray* array = DynamicObjectCast<Texture2DArray>(&texture))
    {
        if (array->GetImageDataPointer() == nullptr || element < 0 || element >= array->GetDataDepth())
            return result;
        result.pixels = array->GetImageDataPointer() + uint64_t(element) * array->GetElementSize();
        // Passing through the legacy format lets MappedFormat choose the colour space, as it does
        // for 2D textures.
        result.format = MappedFormat(texture, ::GetTextureFormat(array->GetFormat()));
        return result;
    }
    if (Texture3D* volume = DynamicObjectCast<Texture3D>(&texture))
    {
        // The element is ignored, since all slices share one mip chain and the place of a slice
        // depends on the level. GetReadableLevel and the rectangle copy work that out.
        result.pixels = volume->GetImageDataPointer();
        result.format = result.pixels != nullptr ? MappedFormat(texture, ::GetTextureFormat(volume->GetFormat()))
                                                 : kFormatNone;
        return result;
    }
    return result;
}

GraphicsFormat GetTextureGraphicsFormat(const Texture& texture)
{
    // Render textures answer with their actual colour format as it stands; the kinds below go
    // through MappedFormat.
    if (const RenderTexture* renderTexture = dynamic_cast<const RenderTexture*>(&texture))
        return renderTexture->GetActualColorFormat();
    if (const Texture2D* texture2D = dynamic_cast<const Texture2D*>(&texture))
    {
        const SharedTextureData* data = texture2D->GetSharedTextureData();
        // The format of the pixel data wins over the one the texture object reports, which serves
        // only when there is no data. A value of -1 cannot be mapped, so ARGB32 takes its place.
        TextureFormat format = data != nullptr ? data->GetFormat() : texture2D->GetTextureFormat();
        if (format == static_cast<TextureFormat>(-1))
            format = kTexFormatARGB32;
        return MappedFormat(texture, format);
    }
    if (const ElementTexture* elements = dynamic_cast<const ElementTexture*>(&texture))
        return MappedFormat(texture, ::GetTextureFormat(elements->GetFormat()));
    return kFormatNone;
}

// Copies all elements and levels at once. When only one side has CPU pixels, just the device copy
// happens and the destination's CPU pixels, if it has them, stay as they were. Each refusal comes
// before the first write, so a false result leaves the destination's pixels unchanged.
bool CopyTexture(Texture& source, Texture& destination)
{
    if (!ValidateCopyTextureArguments(&source, &destination))
        return false;
    const int id = source.GetInstanceID();
    FAIL_IF_OBJECT_V(source.GetDimension() != destination.GetDimension(), id, false,
                     "Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)",
                     source.GetDimension(), destination.GetDimension());
    FAIL_IF_OBJECT_V(source.GetGPUWidth() != destination.GetGPUWidth() ||
                         source.GetGPUHeight() != destination.GetGPUHeight() ||
                         source.GetDataDepth() != destination.GetDataDepth(),
                     id, false,
                     "Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)",
                     source.GetGPUWidth(), source.GetGPUHeight(), source.GetDataDepth(), destination.GetGPUWidth(),
                     destination.GetGPUHeight(), destination.GetDataDepth());
    // The whole chain is copied as one block, so both sides need the same number of levels.
    FAIL_IF_OBJECT_V(source.GetMipmapCount() != destination.GetMipmapCount(), id, false,
                     "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                     source.GetMipmapCount(), destination.GetMipmapCount());
    FAIL_IF_OBJECT_V(source.GetTextureID() == destination.GetTextureID(), id, false,
                     "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.");

    const int family = Family(source);
    if (family != 0 && family == Family(destination))
    {
        uint8_t* from = nullptr;
        uint8_t* to = nullptr;
        uint64_t fromSize = 0, toSize = 0;
        GetWholeReadableData(source, from, fromSize);
        GetWholeReadableData(destination, to, toSize);
        if (from != nullptr && to != nullptr)
        {
            // The bytes are copied raw, so the formats may differ as long as the totals agree. A
            // 4x4 image of 64 bytes cannot go into one of 128 bytes, and this stops the memcpy
            // from running past a buffer.
            FAIL_IF_OBJECT_V(fromSize != toSize, id, false,
                             "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are "
                             "incompatible? (srcsize=%i dstsize=%i)",
                             int(fromSize), int(toSize));
            std::memcpy(to, from, static_cast<size_t>(fromSize));
        }
    }
    // Without a device the CPU copy is the whole job, and the result is still true.
    if (IsGfxDevice())
        GetGfxDevice().CopyTexture(source.GetTextureID(), destination.GetTextureID());
    return true;
}

// Copies one level of one element. For a volume that means all slices of the level, whichever
// element is named.
bool CopyTexture(Texture& source, int sourceElement, int sourceMip, Texture& destination, int destinationElement,
                 int destinationMip)
{
    if (!ValidateCopyTextureArguments(&source, &destination) ||
        !ValidateElementsAndMips(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    const int id = source.GetInstanceID();
    const int sourceWidth = MipSize(source.GetGPUWidth(), sourceMip);
    const int sourceHeight = MipSize(source.GetGPUHeight(), sourceMip);
    const int destinationWidth = MipSize(destination.GetGPUWidth(), destinationMip);
    const int destinationHeight = MipSize(destination.GetGPUHeight(), destinationMip);
    // The sizes of the chosen levels are compared, not those of the textures: level 1 of a 64x64
    // texture can go into level 0 of a 32x32 one.
    FAIL_IF_OBJECT_V(sourceWidth != destinationWidth || sourceHeight != destinationHeight, id, false,
                     "Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)", sourceWidth,
                     sourceHeight, destinationWidth, destinationHeight);

    const ReadableLevel from = GetReadableLevel(source, sourceElement, sourceMip);
    const ReadableLevel to = GetReadableLevel(destination, destinationElement, destinationMip);
    if (from.pixels != nullptr && to.pixels != nullptr)
    {
        // Equal byte counts mean a raw copy whatever the formats, so compressed levels pass and
        // texels are not converted. An 8x8 level of 256 bytes going into one of 192 bytes takes
        // the blit instead, which is told both formats.
        if (from.size == to.size)
            std::memcpy(to.pixels, from.pixels, static_cast<size_t>(from.size));
        else
        {
            // A compressed side cannot be blitted by texel. This returns before the device copy,
            // so neither side of the destination changes; the rectangle copy below differs, as it
            // only warns and goes on to the device.
            if (IsCompressedFormat(from.format))
            {
                TEVRA_LOG_WARNING("Graphics.CopyTexture with a region will not copy readable texture data for "
                                  "compressed formats (source texture format %i)",
                                  int(from.format));
                return false;
            }
            if (IsCompressedFormat(to.format))
            {
                TEVRA_LOG_WARNING("Graphics.CopyTexture with a region will not copy readable texture data for "
                                  "compressed formats (destination texture format %i)",
                                  int(to.format));
                return false;
            }
            ImageReference target = LevelImage(to);
            target.BlitImage(LevelImage(from), 0);
        }
    }
    if (IsGfxDevice())
        GetGfxDevice().CopyTextureRegion(source.GetTextureID(), DeviceElement(source, sourceElement, false), sourceMip,
                                         source.GetMipmapCount(), destination.GetTextureID(),
                                         DeviceElement(destination, destinationElement, false), destinationMip);
    return true;
}

// Checks the elements and mip counts before the loop, so that a bad argument is refused before any
// level has moved. Each level is then validated again by the call it makes. A failure partway
// leaves the earlier levels already copied.
bool CopyTexture(Texture& source, int sourceElement, Texture& destination, int destinationElement)
{
    if (!ValidateCopyTextureArguments(&source, &destination) ||
        !ValidateElementsAndMips(source, sourceElement, 0, destination, destinationElement, 0))
        return false;
    FAIL_IF_OBJECT_V(source.GetMipmapCount() != destination.GetMipmapCount(), source.GetInstanceID(), false,
                     "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                     source.GetMipmapCount(), destination.GetMipmapCount());
    for (int mip = 0; mip < source.GetMipmapCount(); ++mip)
        if (!CopyTexture(source, sourceElement, mip, destination, destinationElement, mip))
            return false;
    return true;
}

// Copies a rectangle without scaling, so one width and height serve both sides. Coordinates are in
// texels of the chosen level, not of level 0.
bool CopyTexture(Texture& source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                 Texture& destination, int destinationElement, int destinationMip, int destinationX,
                 int destinationY)
{
    if (!ValidateCopyTextureArguments(&source, &destination) ||
        !ValidateElementsAndMips(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    const int id = source.GetInstanceID();
    // With negative values gone, the checks below need to test only the upper edge. A width or
    // height of 0 passes.
    FAIL_IF_OBJECT_V(sourceX < 0 || sourceY < 0 || width < 0 || height < 0 || destinationX < 0 || destinationY < 0,
                     id, false,
                     "Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, srcWidth "
                     "%i, srcHeight %i, dstX %i, dstY %i)",
                     sourceX, sourceY, width, height, destinationX, destinationY);
    // Level 1 of a 64x64 texture is 32x32: a rectangle at x 24 with width 8 ends at 32 and fits,
    // while width 9 is refused.
    const int sourceWidth = MipSize(source.GetGPUWidth(), sourceMip);
    const int sourceHeight = MipSize(source.GetGPUHeight(), sourceMip);
    // In 64 bits: the sums of large values must not wrap round into range.
    FAIL_IF_OBJECT_V(int64_t(sourceX) + width > sourceWidth || int64_t(sourceY) + height > sourceHeight, id, false,
                     "Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, "
                     "srcWidth %i, srcHeight %i, srcMip %i)",
                     sourceX, sourceY, width, height, sourceMip);
    const int destinationWidth = MipSize(destination.GetGPUWidth(), destinationMip);
    const int destinationHeight = MipSize(destination.GetGPUHeight(), destinationMip);
    FAIL_IF_OBJECT_V(int64_t(destinationX) + width > destinationWidth ||
                         int64_t(destinationY) + height > destinationHeight,
                     id, false,
                     "Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, "
                     "srcWidth %i, srcHeight %i, dstMip %i)",
                     destinationX, destinationY, width, height, destinationMip);

    const ReadableLevel from = GetReadableLevel(source, sourceElement, sourceMip);
    const ReadableLevel to = GetReadableLevel(destination, destinationElement, destinationMip);
    if (from.pixels != nullptr && to.pixels != nullptr)
    {
        // A compressed format on either side skips only the CPU part; the device copy below still
        // runs.
        if (IsCompressedFormat(from.format))
            TEVRA_LOG_WARNING("Graphics.CopyTexture with a region will not copy readable texture data for compressed "
                              "formats (source texture format %i)",
                              int(from.format));
        else if (IsCompressedFormat(to.format))
            TEVRA_LOG_WARNING("Graphics.CopyTexture with a region will not copy readable texture data for compressed "
                              "formats (destination texture format %i)",
                              int(to.format));
        else
        {
            // A volume's rectangle lies in its slice of the level, as the device copy takes it.
            const int sourceRow = source.GetDimension() == kTexDim3D ? sourceElement * sourceHeight : 0;
            // Slices lie under each other in the level image, so with 16 rows per slice, slice 2
            // starts at row 32 and y 3 within it is row 35. Other textures already point at their
            // element and start at row 0.
            const int destinationRow = destination.GetDimension() == kTexDim3D ? destinationElement * destinationHeight : 0;
            // The element was checked against the depth of level 0 only. Level 1 of an 8x8x4
            // volume has two slices of 4 rows, 8 in all: slice 1 ends at row 8 and passes, slice 2
            // would end at row 12 and lie outside the level, so the CPU copy is skipped.
            const bool slicesExist = sourceRow + sourceHeight <= from.height && destinationRow + destinationHeight <= to.height;
            if (slicesExist)
            {
                // Clipping gives a view of the same bytes, not a copy, so the blit into the
                // destination view changes the texture itself. The range checks above keep both
                // views inside their slices.
                const ImageReference fromView =
                    LevelImage(from).ClipImage(sourceX, sourceRow + sourceY, width, height);
                ImageReference toView = LevelImage(to).ClipImage(destinationX, destinationRow + destinationY, width,
                                                                 height);
                toView.BlitImage(fromView, 0);
            }
        }
    }
    if (!IsGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    // Colour sources can be copied by any rectangle, and a volume's slice is passed on as it is.
    if (!IsDepthTexture(source))
    {
        device.CopyTextureRect(source.GetTextureID(), DeviceElement(source, sourceElement, true), sourceMip, sourceX,
                               sourceY, width, height, destination.GetTextureID(),
                               DeviceElement(destination, destinationElement, true), destinationMip, destinationX,
                               destinationY);
        return true;
    }
    // A depth source is copied only as a whole level, from corner to corner and to the
    // destination's origin. Render textures give no CPU pixels, so nothing has been written yet
    // when this refuses.
    FAIL_IF_OBJECT_V(sourceX != 0 || sourceY != 0 || width != sourceWidth || height != sourceHeight ||
                         destinationX != 0 || destinationY != 0,
                     id, false, "Graphics.CopyTexture called with depth resource with region not fitting whole subresource");
    // The rectangle is known to cover the whole source level by now, so the level copy takes its
    // place and needs no coordinates.
    device.CopyTextureRegion(source.GetTextureID(), sourceElement, sourceMip, source.GetMipmapCount(),
                             destination.GetTextureID(), destinationElement, destinationMip);
    return true;
}

// Changes the format by drawing, with the temporary made in the destination's format so that the
// final copy is a plain one. The CPU pixels of the destination are not updated.
bool ConvertTexture(Texture& source, int sourceElement, Texture& destination, int destinationElement)
{
    const int id = source.GetInstanceID();
    // The last step copies a render texture, the temporary, into an ordinary texture, so the
    // device must support that even when the source is not a render texture.
    FAIL_IF_OBJECT_V((GetGraphicsCaps().copyTextureSupport & kCopyRenderTextureToTexture) == 0, id, false,
                     "Graphics.ConvertTexture is not supported on the target device.");
    FAIL_IF_OBJECT_V(IsRenderTexture(destination), id, false,
                     "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit "
                     "instead.");
    if (!ValidateCopyTextureArguments(&source, &destination) ||
        !ValidateElementsAndMips(source, sourceElement, 0, destination, destinationElement, 0))
        return false;
    // Only 2D textures and cubes can be drawn; anything else would leave the temporary as it
    // came and copy that.
    const int sourceDimension = source.GetDimension();
    // A 2D source may go to any destination kind. A cube source needs a cube or a cube array;
    // array and volume sources are refused.
    const int destinationDimension = destination.GetDimension();
    const bool drawable = sourceDimension == kTexDim2D ||
                          (sourceDimension == kTexDimCube &&
                           (destinationDimension == kTexDimCube || destinationDimension == kTexDimCubeArray));
    FAIL_IF_OBJECT_V(!drawable, id, false,
                     "Graphics.ConvertTexture called with unsupported source and destination texture types (src=%i "
                     "dst=%i)",
                     sourceDimension, destinationDimension);
    // The temporary is drawn in this very format, so the device must be able to render to it. A
    // fallback is not allowed, because the temporary would then differ in format from the texture
    // it is copied into.
    const GraphicsFormat format = GetTextureGraphicsFormat(destination);
    FAIL_IF_OBJECT_V(!GetGraphicsCaps().IsFormatSupported(format, kUsageRender, GraphicsCaps::kFallbackNotAllowed), id,
                     false,
                     "Unsupported destination format in Graphics.ConvertTexture (%i). This is likely because the "
                     "device does not support this format as a rendertarget format.",
                     int(format));
    FAIL_IF_OBJECT_V(s_Blit.renderIntoTemporary == nullptr || !IsGfxDevice(), id, false,
                     "Graphics.ConvertTexture cannot draw without the image-effect blit");
    // The hook reports here how many levels the temporary has; if it leaves the value alone, one
    // level is copied.
    int mipCount = 1;
    // An ID of 0 means that nothing was drawn and there is nothing to release. Any other ID must
    // reach the release below, so a new early return between the two would leak the temporary.
    const uint32_t temporary = s_Blit.renderIntoTemporary(source, sourceElement, destination, format, &mipCount);
    if (temporary == 0)
        return false;
    GfxDevice& device = GetGfxDevice();
    // A cube temporary holds the face the source element names; a 2D one its only element.
    const int temporaryElement = sourceDimension == kTexDimCube ? sourceElement : 0;
    // A destination with mips gets as many levels as the temporary has: a count of 5 copies levels
    // 0 to 4. Without mips only level 0 is copied, whatever the hook reported.
    if (destination.HasMipMap())
        for (int mip = 0; mip < mipCount; ++mip)
            device.CopyTextureRegion(temporary, temporaryElement, mip, mipCount, destination.GetTextureID(),
                                     destinationElement, mip);
    else
        device.CopyTextureRegion(temporary, temporaryElement, 0, 1, destination.GetTextureID(), destinationElement, 0);
    // Released only after the last copy has been issued, since the copies read from it.
    if (s_Blit.releaseTemporary != nullptr)
        s_Blit.releaseTemporary(temporary);
    return true;
}
