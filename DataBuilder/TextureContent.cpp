/*
 * Turns PNG pictures, each with an optional JSON settings file beside it, into texture objects and
 * adds them to a serialized file under consecutive local IDs. AddContentTextures drives the work
 * for a content folder: it parses the settings, has BuildLayeredTextureFromPng make the texture,
 * moves the pixels to a resource file when asked, and then records the result. Plain 2D pictures
 * go through BuildTextureFromPng, while the other kinds cut one tall picture into equal images
 * stacked from top to bottom. ASTC textures are first built in RGBA32 with their mips and then
 * encoded level by level. Failures come back as null or false with the reason in an error string,
 * and a builder destroys its half-made textures before it returns.
 */
#include "DataBuilder/TextureContent.h"
#include <astcenc.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "DataBuilder/SerializedFileWriter.h"
#include "External/VindraskSDK/BlitOperations/BlitOperations.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/ElementTexture.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageMipMap.h"
#include "Runtime/Graphics/ImageCodecs/ImageDecoding.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"

namespace
{
// Read in both directions: GetTextureFormatName looks up a name for messages, and
// ParseTextureSettings compares a setting with the names of kAuthoredFormats. An authored format
// without an entry here would be named by its number, so settings files could no longer ask for it
// by name.
const std::pair<TextureFormat, const char*> kFormatNames[] = {
    {kTexFormatAlpha8, "Alpha8"},
    {kTexFormatARGB4444, "ARGB4444"},
    {kTexFormatRGB24, "RGB24"},
    {kTexFormatRGBA32, "RGBA32"},
    {kTexFormatARGB32, "ARGB32"},
    {kTexFormatARGBFloat, "ARGBFloat"},
    {kTexFormatRGB565, "RGB565"},
    {kTexFormatBGR24, "BGR24"},
    {kTexFormatR16, "R16"},
    {kTexFormatDXT1, "DXT1"},
    {kTexFormatDXT3, "DXT3"},
    {kTexFormatDXT5, "DXT5"},
    {kTexFormatRGBA4444, "RGBA4444"},
    {kTexFormatBGRA32, "BGRA32"},
    {kTexFormatRHalf, "RHalf"},
    {kTexFormatRGHalf, "RGHalf"},
    {kTexFormatRGBAHalf, "RGBAHalf"},
    {kTexFormatRFloat, "RFloat"},
    {kTexFormatRGFloat, "RGFloat"},
    {kTexFormatRGBAFloat, "RGBAFloat"},
    {kTexFormatYUY2, "YUY2"},
    {kTexFormatRGB9e5Float, "RGB9e5Float"},
    {kTexFormatRGBFloat, "RGBFloat"},
    {kTexFormatBC6H, "BC6H"},
    {kTexFormatBC7, "BC7"},
    {kTexFormatBC4, "BC4"},
    {kTexFormatBC5, "BC5"},
    {kTexFormatDXT1Crunched, "DXT1Crunched"},
    {kTexFormatDXT5Crunched, "DXT5Crunched"},
    {kTexFormatPVRTC_RGB2, "PVRTC_RGB2"},
    {kTexFormatPVRTC_RGBA2, "PVRTC_RGBA2"},
    {kTexFormatPVRTC_RGB4, "PVRTC_RGB4"},
    {kTexFormatPVRTC_RGBA4, "PVRTC_RGBA4"},
    {kTexFormatETC_RGB4, "ETC_RGB4"},
    {kTexFormatEAC_R, "EAC_R"},
    {kTexFormatEAC_R_SIGNED, "EAC_R_SIGNED"},
    {kTexFormatEAC_RG, "EAC_RG"},
    {kTexFormatEAC_RG_SIGNED, "EAC_RG_SIGNED"},
    {kTexFormatETC2_RGB, "ETC2_RGB"},
    {kTexFormatETC2_RGBA1, "ETC2_RGBA1"},
    {kTexFormatETC2_RGBA8, "ETC2_RGBA8"},
    {kTexFormatASTC_4x4, "ASTC_4x4"},
    {kTexFormatASTC_5x5, "ASTC_5x5"},
    {kTexFormatASTC_6x6, "ASTC_6x6"},
    {kTexFormatASTC_8x8, "ASTC_8x8"},
    {kTexFormatASTC_10x10, "ASTC_10x10"},
    {kTexFormatASTC_12x12, "ASTC_12x12"},
    {kTexFormatRG16, "RG16"},
    {kTexFormatR8, "R8"},
    {kTexFormatETC_RGB4Crunched, "ETC_RGB4Crunched"},
    {kTexFormatETC2_RGBA8Crunched, "ETC2_RGBA8Crunched"},
    {kTexFormatASTC_HDR_4x4, "ASTC_HDR_4x4"},
    {kTexFormatASTC_HDR_5x5, "ASTC_HDR_5x5"},
    {kTexFormatASTC_HDR_6x6, "ASTC_HDR_6x6"},
    {kTexFormatASTC_HDR_8x8, "ASTC_HDR_8x8"},
    {kTexFormatASTC_HDR_10x10, "ASTC_HDR_10x10"},
    {kTexFormatASTC_HDR_12x12, "ASTC_HDR_12x12"},
};

// The formats a settings file may ask for: uncompressed ones the decoded picture converts to,
// and the ASTC footprints the encoder writes.
const TextureFormat kAuthoredFormats[] = {
    kTexFormatRGBA32,   kTexFormatARGB32,     kTexFormatRGB24,      kTexFormatAlpha8,
    kTexFormatR8,       kTexFormatASTC_4x4,   kTexFormatASTC_5x5,   kTexFormatASTC_6x6,
    kTexFormatASTC_8x8, kTexFormatASTC_10x10, kTexFormatASTC_12x12,
};

// The position in the list is the stored value: "Bilinear" gives 1, which goes unchanged into the
// sampler's m_FilterMode. Reordering the names changes what existing settings mean.
const char* const kFilterNames[] = {"Point", "Bilinear", "Trilinear"};
// Positions matter here too: "Clamp" gives 1, written as it is to m_WrapU, m_WrapV and m_WrapW.
const char* const kWrapNames[] = {"Repeat", "Clamp", "Mirror", "MirrorOnce"};
// The order must match the kAuthored kind constants, because a parsed position is compared with
// them and settings.kind indexes this list again for error messages.
const char* const kKindNames[] = {"Texture2D", "Cubemap", "Texture3D", "Texture2DArray", "CubemapArray"};

// A range test, so it relies on the footprints from 4x4 to 12x12 having consecutive enum values
// with no other format between them.
bool IsAstc(TextureFormat format)
{
    return format >= kTexFormatASTC_4x4 && format <= kTexFormatASTC_12x12;
}

// Matches the whole name, case included, so "point" is not "Point". On failure index keeps its
// earlier value. N comes from the array, so a list can grow without a change here.
template <size_t N>
bool NameIndex(const char* const (&names)[N], const std::string& name, int32_t& index)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
        {
            index = int32_t(i);
            return true;
        }
    return false;
}

// Joins the names for error messages, as in "Point, Bilinear, Trilinear". The std::string around
// the name makes the + a string concatenation, as two C strings cannot be added.
template <size_t N>
std::string NameList(const char* const (&names)[N])
{
    std::string list;
    for (size_t i = 0; i < N; ++i)
        list += (i == 0 ? "" : ", ") + std::string(names[i]);
    return list;
}

// Binary mode keeps line-ending translation from altering PNG bytes. False means the file could
// not be opened, and bytes is then left as it was. An empty file gives true with empty bytes,
// which the JSON parser or the PNG check refuses later.
bool ReadBytes(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

// Collects ImageDecoding's answer without its fallback: the picture or nothing.
struct DecodeCollector : ImageDecodeStorage
{
    DecodedImage image;
    uint8_t* PrepareImage(uint32_t width, uint32_t height, TextureFormat format, bool errorPicture,
                          size_t& rowBytes) override
    {
        if (errorPicture || width == 0 || height == 0 || width > kMaxDecodedImageSide || height > kMaxDecodedImageSide)
            return nullptr;
        // Rows are packed without padding: 3 pixels of a 4-byte format take 12 bytes. The builders
        // compute their source stride the same way.
        rowBytes = size_t(width) * GetBytesPerPixelForTextureFormat(format);
        image.width = width;
        image.height = height;
        image.format = format;
        image.pixels.assign(rowBytes * height, 0);
        // The decoder writes straight into the vector, so the pointer holds only as long as pixels
        // is not resized or destroyed.
        return image.pixels.data();
    }
};

// Encodes RGBA32 levels into ASTC blocks of one footprint; Ready() is false when the encoder
// could not be set up.
class AstcLevelEncoder
{
public:
    explicit AstcLevelEncoder(TextureFormat format)
    {
        // Each comparison adds 0 or 1 times its weight to the base of 4, and at most one is true:
        // ASTC_6x6 gives 4 + 2 = 6 and ASTC_12x12 gives 4 + 8 = 12. A format not named here gets
        // 4, which is right for ASTC_4x4 alone.
        const unsigned side = unsigned(4 + (format == kTexFormatASTC_5x5) + 2 * (format == kTexFormatASTC_6x6) +
                                       4 * (format == kTexFormatASTC_8x8) + 6 * (format == kTexFormatASTC_10x10) +
                                       8 * (format == kTexFormatASTC_12x12));
        astcenc_config config{};
        // The || stops at the first failure, so no context is allocated from a configuration that
        // was not accepted. The context is made for one thread, which is why Encode passes thread
        // index 0. Either failure leaves m_Context null, and Ready and the destructor both go by
        // that.
        if (astcenc_config_init(ASTCENC_PRF_LDR, side, side, 1, ASTCENC_PRE_MEDIUM, 0, &config) != ASTCENC_SUCCESS ||
            astcenc_context_alloc(&config, 1, &m_Context) != ASTCENC_SUCCESS)
            m_Context = nullptr;
    }
    ~AstcLevelEncoder()
    {
        if (m_Context != nullptr)
            astcenc_context_free(m_Context);
    }
    // A copy would hold the same context pointer, and the two destructors would free it twice.
    AstcLevelEncoder(const AstcLevelEncoder&) = delete;
    AstcLevelEncoder& operator=(const AstcLevelEncoder&) = delete;

    bool Ready() const { return m_Context != nullptr; }

    // One level of width x height RGBA32 pixels into exactly the level's blocks at out.
    bool Encode(const uint8_t* rgba, int width, int height, uint8_t* out, size_t outSize)
    {
        // The context must exist, so callers test Ready before the first call.
        astcenc_image image{};
        image.dim_x = unsigned(width);
        image.dim_y = unsigned(height);
        image.dim_z = 1;
        image.data_type = ASTCENC_TYPE_U8;
        // astcenc describes an image as an array of slice pointers that are not const; one slice
        // is enough for depth 1. The cast only satisfies that type, as compression reads the
        // pixels.
        void* slice = const_cast<uint8_t*>(rgba);
        image.data = &slice;
        const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        // astcenc reports an error when outSize is too small for the level's blocks, which then
        // shows up here as false.
        const astcenc_error result = astcenc_compress_image(m_Context, &image, &swizzle, out, outSize, 0);
        // One encoder serves all levels of a texture, and astcenc wants a context reset between
        // images. The result is held back until after the reset, so a failed level resets it as
        // well.
        astcenc_compress_reset(m_Context);
        return result == ASTCENC_SUCCESS;
    }

private:
    astcenc_context* m_Context = nullptr;
};

Texture2D* NewTexture()
{
    return CreateObjectFromCode<Texture2D>(kMemTexture);
}

// The uncompressed texture the picture converts to, with its mip levels filtered down.
Texture2D* BuildUncompressed(const DecodedImage& picture, TextureFormat format, bool mips, std::string& error)
{
    Texture2D* texture = NewTexture();
    if (!texture->InitTexture(int(picture.width), int(picture.height), format, mips ? kTextureCreateMipChain : 0, 1,
                              -1))
    {
        error = "a texture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) + " in " +
                GetTextureFormatName(format) + " cannot be made";
        // The object already exists when InitTexture refuses the size or format, so it has to be
        // destroyed here; the caller gets only null and the reason.
        DestroySingleObject(texture);
        return nullptr;
    }
    SharedTextureData* data = texture->GetWritableTextureData();
    // The stride of width * 4 relies on the decoded pixels being four bytes each. The reference
    // needs a writable pointer, but the picture is only the source of the copy.
    const ImageReference from(int(picture.width), int(picture.height), int(picture.width) * 4, picture.format,
                              const_cast<uint8_t*>(picture.pixels.data()));
    // Source and target carry their own formats, so this copy is also the conversion, for instance
    // from the decoder's format to RGB24 or R8.
    BlitPixels(from, data->GetImageReference(0, 0), kBlitModeCopy);
    // The smaller levels are filtered from level 0, so this has to follow the blit. A texture with
    // one level has nothing to fill.
    if (data->GetMipCount() > 1)
        CreateMipMap(data->GetData(), data->GetWidth(), data->GetHeight(), 1, data->GetMipCount(), format);
    return texture;
}

Texture2D* BuildAstc(const DecodedImage& picture, TextureFormat format, bool mips, std::string& error)
{
    // Mips are filtered in RGBA32 and each level is encoded from its own pixels, because
    // block-compressed data cannot be averaged directly.
    Texture2D* source = BuildUncompressed(picture, kTexFormatRGBA32, mips, error);
    if (source == nullptr)
        return nullptr;
    const SharedTextureData& levels = *source->GetSharedTextureData();
    Texture2D* texture = NewTexture();
    AstcLevelEncoder encoder(format);
    // The source's mip count is passed on so both chains have the same number of levels and one
    // index serves both in the loop. If the texture or the encoder is not ready, encoded starts
    // false and the loop never touches the null blocks pointer.
    const bool ready = texture->InitTexture(levels.GetWidth(), levels.GetHeight(), format,
                                            mips ? kTextureCreateMipChain : 0, 1, levels.GetMipCount()) &&
                       encoder.Ready();
    bool encoded = ready;
    SharedTextureData* blocks = ready ? texture->GetWritableTextureData() : nullptr;
    for (int mip = 0; encoded && mip < levels.GetMipCount(); ++mip)
    {
        const int width = levels.GetMipWidth(mip);
        const int height = levels.GetMipHeight(mip);
        // The size is that of whole blocks. In ASTC a 5 x 5 level with 4x4 blocks needs 2 x 2
        // blocks of 16 bytes, 64 bytes in all, even though most of the outer blocks lie past the
        // edge.
        encoded = encoder.Encode(levels.GetImageData(0, mip), width, height, blocks->GetImageData(0, mip),
                                 size_t(ComputeTextureImageSize(width, height, format)));
    }
    // Destroyed before the result is tested, so success and failure both release it. The levels
    // reference must not be used after this.
    DestroySingleObject(source);
    if (!encoded)
    {
        error = "the picture could not be encoded as " + GetTextureFormatName(format);
        DestroySingleObject(texture);
        return nullptr;
    }
    return texture;
}
} // namespace

std::string GetTextureFormatName(TextureFormat format)
{
    for (const auto& [value, name] : kFormatNames)
        if (value == format)
            return name;
    // A format outside the table is shown as its number, so a message still identifies it.
    return std::to_string(int(format));
}

// Settings are written as members are read: one that is absent keeps the caller's value, one given
// twice takes the later value, and after a false return some may already have changed. The caller
// can thus fill in defaults, such as the path, beforehand.
bool ParseTextureSettings(const std::string& json, AuthoredTextureSettings& settings, std::string& error)
{
    rapidjson::Document document;
    // Iterative parsing keeps deeply nested input from using up the call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError())
    {
        error = std::string("not JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) + " at offset " +
                std::to_string(document.GetErrorOffset());
        return false;
    }
    if (!document.IsObject())
    {
        error = "not a JSON object";
        return false;
    }
    // By index: comparing the library's member iterators is ambiguous in C++20.
    for (rapidjson::SizeType index = 0; index < document.MemberCount(); ++index)
    {
        const auto& member = document.MemberBegin()[index];
        const std::string name = member.name.GetString();
        const rapidjson::Value& value = member.value;
        // Each member passes two chains of tests. The first checks the name and the JSON type, the
        // second checks and stores the value and can therefore read it without asking for the type
        // again.
        const bool text = value.IsString();
        const std::string string = text ? value.GetString() : "";
        if (name == "path" || name == "format" || name == "filter" || name == "wrap" || name == "kind")
        {
            if (!text)
            {
                error = name + ": not a text";
                return false;
            }
        }
        else if (name == "mips" || name == "readable" || name == "streamed")
        {
            if (!value.IsBool())
            {
                error = name + ": not true or false";
                return false;
            }
        }
        else if (name == "slices")
        {
            // IsInt comes first because GetInt may only be called on an integer. RapidJSON reads
            // 2.0 as a floating-point number, so it is refused just as 2.5 is.
            if (!value.IsInt() || value.GetInt() < 1 || value.GetInt() > kMaxAuthoredSlices)
            {
                error = "slices: not a whole number from 1 to " + std::to_string(kMaxAuthoredSlices);
                return false;
            }
            settings.slices = value.GetInt();
        }
        else if (name != "comment")
        {
            // A misspelt name is an error, not a setting silently left at its default. "comment"
            // is the one name accepted with a value of any type and then ignored.
            error = "unknown setting '" + name + "'";
            return false;
        }
        if (name == "path")
        {
            if (string.empty())
            {
                error = "path: empty";
                return false;
            }
            settings.path = string;
        }
        else if (name == "format")
        {
            bool found = false;
            for (TextureFormat format : kAuthoredFormats)
                if (GetTextureFormatName(format) == string)
                {
                    settings.format = format;
                    found = true;
                }
            if (!found)
            {
                error = "format: '" + string + "' is not RGBA32, ARGB32, RGB24, Alpha8, R8 or ASTC_4x4 to ASTC_12x12";
                return false;
            }
        }
        else if (name == "filter" && !NameIndex(kFilterNames, string, settings.filter))
        {
            // Reached only for an unknown name. NameIndex in the condition has by then stored a
            // known one, which makes the condition false, and no later branch matches that member.
            // The kind and wrap branches work the same way.
            error = "filter: '" + string + "' is not one of " + NameList(kFilterNames);
            return false;
        }
        else if (name == "kind" && !NameIndex(kKindNames, string, settings.kind))
        {
            error = "kind: '" + string + "' is not one of " + NameList(kKindNames);
            return false;
        }
        else if (name == "wrap" && !NameIndex(kWrapNames, string, settings.wrap))
        {
            error = "wrap: '" + string + "' is not one of " + NameList(kWrapNames);
            return false;
        }
        else if (name == "mips")
            settings.mips = value.GetBool();
        else if (name == "readable")
            settings.readable = value.GetBool();
        else if (name == "streamed")
            settings.streamed = value.GetBool();
    }
    // Tested after the loop because the two members can come in either order, and a default can
    // supply one of them.
    if (settings.streamed && settings.readable)
    {
        error = "streamed: a readable texture keeps its pixels with it";
        return false;
    }
    return true;
}

Texture2D* BuildTextureFromPng(const uint8_t* png, size_t size, const AuthoredTextureSettings& settings,
                               std::string& error)
{
    // 0x89 is the first byte of the PNG signature, so a JPEG, which starts with 0xFF, is turned
    // away here. This is only a quick look; the decoder judges the rest. The tests for null and
    // zero size must come before the byte is read.
    if (png == nullptr || size == 0 || png[0] != 0x89)
    {
        error = "not a PNG file";
        return nullptr;
    }
    DecodeCollector collector;
    if (DecodeImage(png, size, collector) != kImageDecoded)
    {
        error = "the PNG decoder could not read it (see the log)";
        return nullptr;
    }
    Texture2D* texture = IsAstc(settings.format)
                             ? BuildAstc(collector.image, settings.format, settings.mips, error)
                             : BuildUncompressed(collector.image, settings.format, settings.mips, error);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(settings.path.c_str());
    texture->SetIsReadable(settings.readable);
    // Authored pictures hold sRGB colours.
    texture->SetColorSpaceNoApply(1);
    TextureSettings& sampler = texture->GetSettingsForWrite();
    sampler.m_FilterMode = settings.filter;
    // The settings have a single wrap mode, so all three axes get the same one.
    sampler.m_WrapU = sampler.m_WrapV = sampler.m_WrapW = settings.wrap;
    return texture;
}

namespace
{
// How many images are stacked in the picture. A cubemap has 6 whatever slices says, 3 slices of a
// cubemap array need 6 * 3 = 18, and volumes and 2D arrays need one per slice. Plain 2D textures
// are dealt with before this is asked.
int ImagesOfKind(const AuthoredTextureSettings& settings)
{
    switch (settings.kind)
    {
        case kAuthoredCubemap: return 6;
        case kAuthoredCubemapArray: return 6 * settings.slices;
        default: return settings.slices;
    }
}

// The texture of the settings' kind in the format, with its full mip chain when mips are asked
// for; its pixels left to fill (none when the kind refused the description).
Texture* NewTextureOfKind(const AuthoredTextureSettings& settings, int width, int height, GraphicsFormat format)
{
    const uint32_t mipFlag = settings.mips ? 1u : 0u;
    switch (settings.kind)
    {
        case kAuthoredCubemap:
        {
            Cubemap* cube = CreateObjectFromCode<Cubemap>(kMemTexture);
            // None of the InitTexture results is looked at in this function. Callers learn of a
            // refusal when ImageLevel gives null for image 0, level 0, and must ask before they
            // write pixels.
            cube->InitTexture(width, height, format, settings.mips ? kTextureCreateMipChain : 0, -1);
            return cube;
        }
        case kAuthoredTexture3D:
        {
            Texture3D* volume = CreateObjectFromCode<Texture3D>(kMemTexture);
            volume->InitTexture(width, height, settings.slices, format, mipFlag, -1);
            return volume;
        }
        case kAuthoredTexture2DArray:
        {
            Texture2DArray* array = CreateObjectFromCode<Texture2DArray>(kMemTexture);
            array->InitTexture(width, height, settings.slices, format, mipFlag, -1);
            return array;
        }
        default:
        {
            CubemapArray* cubes = CreateObjectFromCode<CubemapArray>(kMemTexture);
            // Here slices counts whole cubes, not faces, in step with ImagesOfKind's 6 images per
            // slice.
            cubes->InitTexture(width, height, settings.slices, format, mipFlag, -1);
            return cubes;
        }
    }
}

// Where level `mip` of image `image` (a face, an array element, a volume slice of level 0)
// starts; null when the texture holds no pixels.
uint8_t* ImageLevel(Texture& texture, int32_t kind, int image, int mip)
{
    // Cubemaps keep their pixels in SharedTextureData, the other kinds in one ElementTexture
    // buffer. The casts are unchecked, so kind must be the one the texture was made with.
    if (kind == kAuthoredCubemap)
    {
        SharedTextureData* data = static_cast<Cubemap&>(texture).GetWritableTextureData();
        return data != nullptr ? data->GetImageData(image, mip) : nullptr;
    }
    ElementTexture& elements = static_cast<ElementTexture&>(texture);
    uint8_t* pixels = elements.GetImageDataPointer();
    if (pixels == nullptr)
        return nullptr;
    const int width = elements.GetDataWidth();
    const int height = elements.GetDataHeight();
    const GraphicsFormat format = elements.GetFormat();
    // A volume's chain is one element: its top level holds the slices one after another.
    if (kind == kAuthoredTexture3D)
        return pixels + size_t(image) * size_t(ComputeTextureImageSize(width, height, GetTextureFormat(format)));
    // Elements lie one after another, each with its whole mip chain. For a 4 x 4 RGBA32 array with
    // levels of 64, 16 and 4 bytes an element takes 84, so image 2, level 1 starts at 2 * 84 + 64
    // = 232. The volume branch above leaves mip out, which fits because volumes are only asked for
    // level 0.
    return pixels + size_t(image) * size_t(elements.GetElementSize()) +
           size_t(ComputeMipChainSize(width, height, 1, format, mip));
}

// Cubemap and ElementTexture each have their own RebuildMipMap, so the kind picks the cast. Call
// it once all top images are in place, since the lower levels are computed from them.
void RebuildMipsOfKind(Texture& texture, int32_t kind)
{
    if (kind == kAuthoredCubemap)
        static_cast<Cubemap&>(texture).RebuildMipMap();
    else
        static_cast<ElementTexture&>(texture).RebuildMipMap();
}

// The texture of the kind in an uncompressed format: the picture's images copied into the top
// levels, the mips filtered down from them. Null with the reason when the kind refuses it.
Texture* BuildUncompressedOfKind(const DecodedImage& picture, const AuthoredTextureSettings& settings, int images,
                                 TextureFormat legacyFormat, std::string& error)
{
    // The division leaves no remainder: BuildLayeredTextureFromPng has already refused heights
    // that do not split evenly.
    const int width = int(picture.width);
    const int height = int(picture.height) / images;
    // Authored pictures hold sRGB colours.
    Texture* texture = NewTextureOfKind(settings, width, height, GetGraphicsFormat(legacyFormat, true));
    // The first pixel address stands in for a result from NewTextureOfKind: null means that the
    // kind did not accept the size, format or slice count.
    if (ImageLevel(*texture, settings.kind, 0, 0) == nullptr)
    {
        error = "a " + std::string(kKindNames[settings.kind]) + " of " + std::to_string(images) + " images of " +
                std::to_string(width) + " x " + std::to_string(height) + " in " + GetTextureFormatName(legacyFormat) +
                (settings.mips ? " with mips" : "") + " cannot be made";
        DestroySingleObject(texture);
        return nullptr;
    }
    // Stride of the target rows, which follows the target format; the source rows stay at four
    // bytes per pixel.
    const int rowBytes = int(GetRowBytesFromWidthAndFormat(width, legacyFormat));
    for (int image = 0; image < images; ++image)
    {
        // Image 0 is the picture's top one. Decoded rows run bottom up, as 2D textures keep them,
        // so the top image's rows come last; each image keeps its rows bottom up.
        const size_t firstRow = size_t(images - 1 - image) * size_t(height);
        // With 3 images of 4 rows, image 0 starts at row (3 - 1 - 0) * 4 = 8 and image 2 at row 0.
        // At a width of 4 pixels, row 8 is 8 * 4 * 4 = 128 bytes into the picture.
        const uint8_t* top = picture.pixels.data() + firstRow * picture.width * 4;
        const ImageReference from(width, height, width * 4, picture.format, const_cast<uint8_t*>(top));
        ImageReference to(width, height, rowBytes, legacyFormat, ImageLevel(*texture, settings.kind, image, 0));
        BlitPixels(from, to, kBlitModeCopy);
    }
    // Outside the loop, so the mips are built once and from complete top levels.
    if (texture->GetMipmapCount() > 1)
        RebuildMipsOfKind(*texture, settings.kind);
    return texture;
}

// The kind in ASTC: built in RGBA32 with its mips, then every level of every image encoded.
Texture* BuildAstcOfKind(const DecodedImage& picture, const AuthoredTextureSettings& settings, int images,
                         std::string& error)
{
    Texture* source = BuildUncompressedOfKind(picture, settings, images, kTexFormatRGBA32, error);
    if (source == nullptr)
        return nullptr;
    // Taken from the source and not from the picture, whose height covers the whole stack of
    // images.
    const int width = source->GetDataWidth();
    const int height = source->GetDataHeight();
    Texture* texture = NewTextureOfKind(settings, width, height, GetGraphicsFormat(settings.format, true));
    AstcLevelEncoder encoder(settings.format);
    // Both chains must have equally many levels, because the loops use one mip index for source
    // and target. When any of these conditions fails, the loops are skipped and the common failure
    // path cleans up.
    bool encoded = encoder.Ready() && ImageLevel(*texture, settings.kind, 0, 0) != nullptr &&
                   texture->GetMipmapCount() == source->GetMipmapCount();
    for (int image = 0; encoded && image < images; ++image)
        for (int mip = 0; encoded && mip < source->GetMipmapCount(); ++mip)
        {
            // Halving stops at 1 on each side separately: an 8 x 2 image has levels 8 x 2, 4 x 1,
            // 2 x 1 and 1 x 1. Without the max the short side would reach 0.
            const int mipWidth = std::max(1, width >> mip);
            const int mipHeight = std::max(1, height >> mip);
            encoded = encoder.Encode(ImageLevel(*source, settings.kind, image, mip), mipWidth, mipHeight,
                                     ImageLevel(*texture, settings.kind, image, mip),
                                     size_t(ComputeTextureImageSize(mipWidth, mipHeight, settings.format)));
        }
    // Released before the test for success, so neither outcome leaves the RGBA32 copy behind.
    DestroySingleObject(source);
    if (!encoded)
    {
        error = "the " + std::string(kKindNames[settings.kind]) + " could not be encoded as " +
                GetTextureFormatName(settings.format);
        DestroySingleObject(texture);
        return nullptr;
    }
    return texture;
}
} // namespace

Texture* BuildLayeredTextureFromPng(const uint8_t* png, size_t size, const AuthoredTextureSettings& settings,
                                    std::string& error)
{
    // A plain 2D texture uses the whole picture as one image, so slices plays no part.
    if (settings.kind == kAuthoredTexture2D)
        return BuildTextureFromPng(png, size, settings, error);
    // Refused before decoding, as the settings alone decide it. It also means that BuildAstcOfKind
    // never sees a volume, for which ImageLevel could not find the lower levels.
    if (settings.kind == kAuthoredTexture3D && IsAstc(settings.format))
    {
        error = "Texture3D textures are built uncompressed: volumes take no compressed formats";
        return nullptr;
    }
    if (png == nullptr || size == 0 || png[0] != 0x89)
    {
        error = "not a PNG file";
        return nullptr;
    }
    DecodeCollector collector;
    if (DecodeImage(png, size, collector) != kImageDecoded)
    {
        error = "the PNG decoder could not read it (see the log)";
        return nullptr;
    }
    const DecodedImage& picture = collector.image;
    const int images = ImagesOfKind(settings);
    const int width = int(picture.width);
    const int height = int(picture.height) / images;
    // A picture with fewer rows than images gives height 0 and is caught by the first test. For 6
    // cube faces a height of 768 gives 128 each, while 512 leaves a remainder of 2 and is refused.
    if (height < 1 || int(picture.height) % images != 0)
    {
        error = "a picture " + std::to_string(picture.height) + " high cannot hold " + std::to_string(images) +
                " images of equal height stacked top to bottom";
        return nullptr;
    }
    // Only the two cube kinds need square images; volumes and 2D arrays may have any proportions.
    if (settings.kind != kAuthoredTexture3D && settings.kind != kAuthoredTexture2DArray && width != height)
    {
        error =
            "cube faces must be square (each image is " + std::to_string(width) + " x " + std::to_string(height) + ")";
        return nullptr;
    }
    Texture* texture = IsAstc(settings.format)
                           ? BuildAstcOfKind(picture, settings, images, error)
                           : BuildUncompressedOfKind(picture, settings, images, settings.format, error);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(settings.path.c_str());
    texture->SetColorSpaceNoApply(1);
    // The kinds have no common SetIsReadable used here, so the cast again follows the split
    // between Cubemap and ElementTexture.
    if (settings.kind == kAuthoredCubemap)
        static_cast<Cubemap*>(texture)->SetIsReadable(settings.readable);
    else
        static_cast<ElementTexture*>(texture)->SetIsReadable(settings.readable);
    TextureSettings& sampler = texture->GetSettingsForWrite();
    sampler.m_FilterMode = settings.filter;
    sampler.m_WrapU = sampler.m_WrapV = sampler.m_WrapW = settings.wrap;
    return texture;
}

namespace
{
// Appends the bytes at the next 16-byte boundary of the resource; the offset they landed at, or
// false with the reason when the 32-bit offsets cannot reach their end.
bool AppendToResource(const uint8_t* bytes, uint64_t size, std::vector<uint8_t>& resource, uint64_t& offset,
                      std::string& error)
{
    // Adding 15 and clearing the low four bits rounds up to a multiple of 16: a resource of 20
    // bytes gives 32, and one of 32 stays at 32.
    offset = (uint64_t(resource.size()) + 15) & ~uint64_t(15);
    // Computed in 64 bits, so the sum cannot wrap around at 4 GB and pass the test. It runs before
    // the resource is changed, so a refusal leaves the bytes as they were.
    if (offset + size > UINT32_MAX)
    {
        error = "the resource file would pass 4 GB";
        return false;
    }
    // Fills the gap up to the boundary with zeros: 12 of them when 20 bytes grow to 32. The output
    // thus does not depend on leftover memory.
    resource.resize(size_t(offset), 0);
    resource.insert(resource.end(), bytes, bytes + size);
    return true;
}

// The casts to 32 bits lose nothing as long as AppendToResource has accepted the same offset and
// size, so call it only after that succeeded.
StreamingInfo StreamAt(uint64_t offset, uint64_t size, const std::string& resourcePath)
{
    StreamingInfo stream;
    stream.offset = uint32_t(offset);
    stream.size = uint32_t(size);
    stream.path = resourcePath.c_str();
    return stream;
}
} // namespace

bool StreamTexturePixels(Texture2D& texture, const std::string& resourcePath, std::vector<uint8_t>& resource,
                         std::string& error)
{
    const SharedTextureData* data = texture.GetSharedTextureData();
    if (data == nullptr || !data->HasData())
    {
        error = "the texture holds no pixels to stream";
        return false;
    }
    // Kept in a local because it is needed again for the stream entry, after the texture has been
    // given a description without these pixels.
    const uint64_t size = data->GetDataSize();
    uint64_t offset = 0;
    // The bytes are copied out while the texture still holds them; only then may its data be
    // replaced.
    if (!AppendToResource(data->GetData(), size, resource, offset, error))
        return false;
    // The description stays; the bytes leave the stored form.
    SharedTextureData* description =
        SharedTextureData::Create(kMemTexture, data->GetWidth(), data->GetHeight(), data->GetFormat(),
                                  data->GetImageSize(), data->GetImageCount(), data->GetMipCount(), false);
    if (description == nullptr || !texture.SetSharedTextureData(description))
    {
        // SetSharedTextureData did not take the description, so the reference from Create is given
        // back here. The appended bytes stay in the resource, and the false return tells the
        // caller to give up.
        if (description != nullptr)
            description->Release();
        error = "the texture's pixels could not be taken out";
        return false;
    }
    description->Release(); // the texture holds its own reference
    texture.GetStreamDataForWrite() = StreamAt(offset, size, resourcePath);
    // With the pixels in the resource file there are none in the object to read, in line with
    // ParseTextureSettings refusing streamed together with readable.
    texture.SetIsReadable(false);
    return true;
}

// The same move for array, volume and cubemap array textures, whose pixels are in a single buffer.
// The bytes must be in the resource before MovePixelsToStream runs, since the pixels pointer
// cannot be relied on after it.
bool StreamElementTexturePixels(ElementTexture& texture, const std::string& resourcePath,
                                std::vector<uint8_t>& resource, std::string& error)
{
    const uint8_t* pixels = texture.GetImageDataPointer();
    const uint64_t size = texture.GetImageDataSize();
    if (pixels == nullptr || size == 0)
    {
        error = "the texture holds no pixels to stream";
        return false;
    }
    uint64_t offset = 0;
    if (!AppendToResource(pixels, size, resource, offset, error))
        return false;
    texture.MovePixelsToStream(StreamAt(offset, size, resourcePath));
    return true;
}

// Stops at the first picture that fails and returns false with a message naming the file. Earlier
// pictures stay in assets and built, so after a false return the output is incomplete. The IDs in
// made let the caller find every texture created here, including the one that failed.
bool AddContentTextures(const std::string& contentFolder, SerializedFileWriter& assets, int64_t firstLocalID,
                        std::vector<int32_t>& made, std::vector<BuiltTexture>& built, std::string& error,
                        TextureResourceFile* resource)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(contentFolder) / "Textures";
    std::error_code failure;
    // Content without a Textures folder is valid and adds nothing. The error_code form reports a
    // problem as "not a directory" and does not throw.
    if (!fs::is_directory(folder, failure))
        return true;
    std::vector<fs::path> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            pictures.push_back(entry.path());
    // Directory order is unspecified. Sorting gives the same pictures the same local IDs and the
    // same places in the resource on each run.
    std::sort(pictures.begin(), pictures.end());
    // Texture path to the picture that took it, so that a clash can name both files.
    std::map<std::string, std::string> paths;
    int64_t localID = firstLocalID;
    for (const fs::path& picture : pictures)
    {
        const std::string shown = picture.string();
        AuthoredTextureSettings settings;
        // The default path is the file name without its extension: "wall.png" becomes "wall", and
        // "wall.json" beside it may set another. It has to be assigned before parsing, which would
        // otherwise be overwritten.
        settings.path = picture.stem().string();
        fs::path settingsFile = picture;
        settingsFile.replace_extension(".json");
        std::string text;
        if (fs::exists(settingsFile, failure))
        {
            std::string reason;
            if (!ReadBytes(settingsFile.string(), text) || !ParseTextureSettings(text, settings, reason))
            {
                // ReadBytes gives no reason while ParseTextureSettings does, so an empty reason
                // means that the file could not be read.
                error = "'" + settingsFile.string() + "': " + (reason.empty() ? "cannot be read" : reason);
                return false;
            }
        }
        std::string bytes;
        if (!ReadBytes(shown, bytes))
        {
            error = "cannot read '" + shown + "'";
            return false;
        }
        std::string reason;
        Texture* texture = BuildLayeredTextureFromPng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                      settings, reason);
        if (texture == nullptr)
        {
            error = "'" + shown + "': " + reason;
            return false;
        }
        // Recorded before streaming, the path check and AddObject, each of which can still fail
        // and return with the texture alive.
        made.push_back(texture->GetInstanceID());
        // Without a resource file to write to, a texture marked as streamed simply keeps its
        // pixels in the object.
        if (settings.streamed && resource != nullptr)
        {
            bool moved = false;
            if (settings.kind == kAuthoredTexture2D || settings.kind == kAuthoredCubemap)
            {
                // Cubemaps take the Texture2D route because their pixels are in SharedTextureData
                // as well; the element kinds need the other function.
                Texture2D& streamed = *static_cast<Texture2D*>(texture);
                moved = StreamTexturePixels(streamed, resource->path, resource->bytes, reason);
                // Streamed with mips, it takes part in mip streaming.
                streamed.SetStreamingMipmaps(moved && streamed.GetMipmapCount() > 1);
            }
            else
            {
                moved = StreamElementTexturePixels(*static_cast<ElementTexture*>(texture), resource->path,
                                                   resource->bytes, reason);
            }
            if (!moved)
            {
                error = "'" + shown + "': " + reason;
                return false;
            }
        }
        // emplace leaves an existing entry alone and returns it. If "a.png" sets its path to "b",
        // it is handled first and takes the name, and "b.png" is then refused with a message that
        // points at "a.png".
        const auto [taken, fresh] = paths.emplace(settings.path, shown);
        if (!fresh)
        {
            error = "'" + shown + "': the path '" + settings.path + "' is taken by '" + taken->second + "'";
            return false;
        }
        if (!assets.AddObject(*texture, localID))
        {
            error = "'" + shown + "': the texture could not be added";
            return false;
        }
        built.push_back(BuiltTexture{settings.path, texture->GetInstanceID(), localID});
        // Advanced only after a texture was added, and any failure ends the run, so the IDs have
        // no gaps: 3 textures from 10 get 10, 11 and 12.
        ++localID;
    }
    return true;
}
