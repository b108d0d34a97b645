// The game's authored textures as DataBuilder builds them: settings files read or refused, PNG
// pictures decoded into the asked format with their mips, ASTC encoded, and the inspector's line.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/TextureContent.h"
#include "DataBuilder/TextureInspector.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/ElementTexture.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/ImageEncoding.h"
#include "Runtime/Testing/LogCapture.h"

namespace texture_content_tests
{
// Builds textures from PNG pictures drawn in memory and from JSON settings, then checks pixels,
// stored form and the inspector's text. The first group looks at 2D textures directly, the second
// has the inspector describe each texture kind, and the third cuts one picture into layers and
// reads the result back with the engine's reader. A stored form is made by transferring the object
// twice, once for its type tree and once for its bytes, and readers need both. The pictures carry
// position in their colours, so a flipped row or swapped layer gives a wrong value. The later two
// fixtures replace the global graphics caps and restore them afterwards.
class TextureContent : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // The fixture owns what Build collected, so a test must not destroy those textures itself.
        for (Texture2D* texture : m_Made)
            DestroySingleObject(texture);
    }

    // Returns null and leaves the reason in error when the picture is refused. Only real textures
    // are remembered, so TearDown has no null to deal with.
    Texture2D* Build(const std::vector<uint8_t>& png, const AuthoredTextureSettings& settings, std::string& error)
    {
        Texture2D* texture = BuildTextureFromPng(png.data(), png.size(), settings, error);
        if (texture != nullptr)
            m_Made.push_back(texture);
        return texture;
    }

    std::vector<Texture2D*> m_Made;
};

// A picture of width x height whose rows are top first: red rises along x, green down the rows.
std::vector<uint8_t> Picture(uint32_t width, uint32_t height)
{
    PngImageDescription png;
    png.width = width;
    png.height = height;
    png.colorType = kPngColorRGBA;
    // A width of 4 gives the reds 0, 85, 170 and 255. The max keeps a picture one pixel wide or
    // high from dividing by zero.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            png.rows.insert(png.rows.end(), {uint8_t(x * 255 / std::max(1u, width - 1)),
                                             uint8_t(y * 255 / std::max(1u, height - 1)), 40, 255});
    return EncodePng(png);
}

// Each refusal has to name the setting and the reason, so the cases match a part of the error text
// and not just the failure.
TEST_F(TextureContent, SettingsAreReadOrRefusedWithTheirReason)
{
    const struct
    {
        const char* json;
        bool accepted;
        const char* reason;
    } cases[] = {
        {R"({"path": "pictures/arena", "format": "ASTC_6x6", "mips": true, "readable": true, "filter": "Trilinear",
             "wrap": "MirrorOnce"})",
         true, ""},
        {R"({})", true, ""},
        {R"({"format": "DXT5"})", false, "format: 'DXT5' is not"},
        {R"({"filter": "Linear"})", false, "filter: 'Linear' is not one of Point, Bilinear, Trilinear"},
        {R"({"wrap": 1})", false, "wrap: not a text"},
        {R"({"mips": "yes"})", false, "mips: not true or false"},
        {R"({"path": ""})", false, "path: empty"},
        {R"({"size": 64})", false, "unknown setting 'size'"},
        {R"([1, 2])", false, "not a JSON object"},
        {R"({"path": )", false, "not JSON"},
    };
    for (const auto& c : cases)
    {
        AuthoredTextureSettings settings;
        std::string error;
        EXPECT_EQ(c.accepted, ParseTextureSettings(c.json, settings, error)) << c.json;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.json << ": " << error;
    }
    AuthoredTextureSettings settings;
    std::string error;
    // The first case is parsed again to check the values it yields, so it must stay at the front
    // and keep all its settings.
    ASSERT_TRUE(ParseTextureSettings(cases[0].json, settings, error));
    EXPECT_EQ("pictures/arena", settings.path);
    EXPECT_EQ(kTexFormatASTC_6x6, settings.format);
    EXPECT_TRUE(settings.mips);
    EXPECT_TRUE(settings.readable);
    EXPECT_EQ(kTexFilterTrilinear, settings.filter);
    EXPECT_EQ(kTexWrapMirrorOnce, settings.wrap);
}

// PNG rows run from the top, texture rows from the bottom. The first pixel in memory must
// therefore come from the last picture row, which has red 0 and green 255.
TEST_F(TextureContent, APictureBecomesATextureOfItsFormatWithItsRowsBottomUp)
{
    const std::vector<uint8_t> png = Picture(4, 2);
    const struct
    {
        TextureFormat format;
        // The same two corners in the byte order of each format: ARGB32 puts alpha first, and
        // RGB24 has no alpha byte.
        std::vector<uint8_t> bottomLeft, topRight;
    } cases[] = {
        {kTexFormatRGBA32, {0, 255, 40, 255}, {255, 0, 40, 255}},
        {kTexFormatARGB32, {255, 0, 255, 40}, {255, 255, 0, 40}},
        {kTexFormatRGB24, {0, 255, 40}, {255, 0, 40}},
    };
    for (const auto& c : cases)
    {
        AuthoredTextureSettings settings;
        settings.path = "pictures/test";
        settings.format = c.format;
        settings.wrap = kTexWrapClamp;
        std::string error;
        Texture2D* texture = Build(png, settings, error);
        ASSERT_NE(nullptr, texture) << error;
        EXPECT_EQ(c.format, texture->GetTextureFormat());
        EXPECT_STREQ("pictures/test", texture->GetName());
        EXPECT_FALSE(texture->IsReadable());
        EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapV);
        const SharedTextureData* data = texture->GetSharedTextureData();
        const size_t bpp = GetBytesPerPixelForTextureFormat(c.format);
        const uint8_t* pixels = data->GetData();
        EXPECT_EQ(c.bottomLeft, std::vector<uint8_t>(pixels, pixels + bpp)) << c.format;
        // Pixel 7 is the last of the 4 x 2 pixels, the right end of the top row. In RGB24 it takes
        // bytes 21 to 23.
        EXPECT_EQ(c.topRight, std::vector<uint8_t>(pixels + 7 * bpp, pixels + 8 * bpp)) << c.format;
    }
}

TEST_F(TextureContent, MipsAreFilteredDownFromThePicture)
{
    PngImageDescription flat;
    flat.width = flat.height = 8;
    flat.colorType = kPngColorRGBA;
    // The row length is even, so the odd and even pixels form upright stripes and every 2 x 2
    // square holds both reds equally.
    for (int i = 0; i < 64; ++i)
        flat.rows.insert(flat.rows.end(), {uint8_t(i % 2 ? 200 : 100), 50, 60, 255});
    AuthoredTextureSettings settings;
    settings.mips = true;
    std::string error;
    Texture2D* texture = Build(EncodePng(flat), settings, error);
    ASSERT_NE(nullptr, texture) << error;
    EXPECT_EQ(4, texture->GetMipmapCount());
    const uint8_t* last = texture->GetSharedTextureData()->GetImageData(0, 3);
    // The plain mean of 100 and 200 is 150, and it stays so at each further level. Averaging in
    // linear light would give about 160, outside the tolerance of one rounding step.
    EXPECT_NEAR(150, last[0], 1);
    EXPECT_EQ(50, last[1]);
}

// ASTC is lossy, so the encoded blocks are decoded again and two opposite corners compared within
// a tolerance. Only the top level is decoded; for the others the count is checked, 16 down to 1
// making five.
TEST_F(TextureContent, AstcIsEncodedCloseToThePicture)
{
    const std::vector<uint8_t> png = Picture(16, 16);
    for (TextureFormat format : {kTexFormatASTC_4x4, kTexFormatASTC_8x8})
    {
        AuthoredTextureSettings settings;
        settings.format = format;
        settings.mips = true;
        std::string error;
        Texture2D* texture = Build(png, settings, error);
        ASSERT_NE(nullptr, texture) << error;
        EXPECT_EQ(format, texture->GetTextureFormat());
        EXPECT_EQ(5, texture->GetMipmapCount());
        const SharedTextureData* data = texture->GetSharedTextureData();
        std::vector<uint8_t> decoded(16 * 16 * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(format, kTexFormatRGBA32, 16, 16, data->GetImageData(0, 0), 16, 16,
                                                  decoded.data()));
        // Bottom-left is green, top-right red, as in the picture.
        EXPECT_NEAR(0, decoded[0], 12);
        EXPECT_NEAR(255, decoded[1], 12);
        // The last of the 256 pixels starts at byte 1020, with red there and green one byte on.
        EXPECT_NEAR(255, decoded[(16 * 16 - 1) * 4], 12);
        EXPECT_NEAR(0, decoded[(16 * 16 - 1) * 4 + 1], 12);
    }
}

// A PNG cut in half still begins like one and fails later, while the other file is wrong from its
// first bytes. Both must give null and a reason.
TEST_F(TextureContent, FilesThatAreNotPngPicturesAreRefused)
{
    std::vector<uint8_t> cut = Picture(8, 8);
    cut.resize(cut.size() / 2);
    const std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
    for (const std::vector<uint8_t>* file : std::vector<const std::vector<uint8_t>*>{&cut, &jpeg})
    {
        std::string error;
        EXPECT_EQ(nullptr, Build(*file, AuthoredTextureSettings(), error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(TextureContent, TheInspectorTellsSizeFormatMipsReadableAndBytes)
{
    AuthoredTextureSettings settings;
    settings.mips = true;
    settings.format = kTexFormatRGB24;
    std::string error;
    Texture2D* texture = Build(Picture(8, 4), settings, error);
    ASSERT_NE(nullptr, texture) << error;
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    texture->VirtualTransfer(generate);
    BinaryWrite writer;
    texture->VirtualTransfer(writer);
    // The levels are 8 x 4, 4 x 2, 2 x 1 and 1 x 1. The byte count is computed with the engine's
    // own chain size function instead of being written out.
    EXPECT_EQ("texture: 8 x 4, RGB24, 4 mips, not readable, " +
                  std::to_string(ComputeTextureMipChainSize(8, 4, kTexFormatRGB24, 4)) + " bytes",
              DescribeStoredTexture(tree, writer.GetData(), writer.GetSize(), false));
}
} // namespace texture_content_tests

namespace texture_kind_inspection_tests
{
// Lets textures of each kind be created and described with no real device: it starts from the null
// device's caps and switches on the kinds that need support.
class TextureKindInspection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // Saved before the next line overwrites the global caps, or TearDown would restore the
        // wrong ones.
        m_SavedCaps = GetGraphicsCaps();
        FillNullGfxDeviceCaps(GetGraphicsCaps());
        GetGraphicsCaps().has3DTextures = true;
        GetGraphicsCaps().has2DArrayTextures = true;
        // Added with an or, so the other shader flags filled in above are kept.
        GetGraphicsCaps().shaderCapsFlags |= kShaderCaps2DArrays | kShaderCapsCubeArrays;
        GetGraphicsCaps().maxTextureArraySlices = 2048;
    }
    void TearDown() override { GetGraphicsCaps() = m_SavedCaps; }

    // Stores the texture, describes the stored bytes and destroys the texture, so the caller must
    // not use it afterwards. The class ID must belong to T, as it tells the inspector which kind
    // the bytes describe.
    template <class T>
    static std::string Inspect(T& texture, int32_t classID)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        texture.VirtualTransfer(generate);
        BinaryWrite writer;
        texture.VirtualTransfer(writer);
        const std::string account =
            DescribeStoredTextureOfClass(classID, tree, writer.GetData(), writer.GetSize(), false);
        // Safe to do once the description has been made; the returned text does not refer to the
        // texture.
        DestroySingleObject(&texture);
        return account;
    }
    GraphicsCaps m_SavedCaps;
};

// The byte counts follow from the shapes: a face is 8 x 8 x 4 = 256 bytes and the volume 8 x 8 x 4
// pixels x 4 = 1024.
TEST_F(TextureKindInspection, EachKindIsDescribedWithItsShape)
{
    Cubemap* cube = CreateObjectFromCode<Cubemap>(kMemTexture);
    ASSERT_TRUE(cube->InitTexture(8, 8, kFormatRGBA8_UNorm, 0, 1));
    EXPECT_EQ("cubemap: 8 x 8 faces, RGBA32, 1 mip, 6 images of 256 bytes, readable", Inspect(*cube, 89));

    Texture3D* volume = CreateObjectFromCode<Texture3D>(kMemTexture);
    ASSERT_TRUE(volume->InitTexture(8, 8, 4, kFormatRGBA8_UNorm, 0, 1));
    EXPECT_EQ("volume texture: 8 x 8 x 4, RGBA32 (graphics format 8), 1 mip, 1024 bytes, readable",
              Inspect(*volume, 117));

    Texture2DArray* array = CreateObjectFromCode<Texture2DArray>(kMemTexture);
    // One R8 element with its chain takes 16 + 4 + 1 = 21 bytes, so three take 63.
    ASSERT_TRUE(array->InitTexture(4, 4, 3, kFormatR8_UNorm, 1, -1));
    EXPECT_EQ("2D array texture: 4 x 4, 3 elements, R8 (graphics format 5), 3 mips, 63 bytes, readable",
              Inspect(*array, 187));

    CubemapArray* cubes = CreateObjectFromCode<CubemapArray>(kMemTexture);
    // Two cubemaps are 12 faces of 2 x 2 one-byte pixels, 48 bytes.
    ASSERT_TRUE(cubes->InitTexture(2, 2, 2, kFormatR8_UNorm, 0, 1));
    EXPECT_EQ("cube array texture: 2 wide, 2 cubemaps, R8 (graphics format 5), 1 mip, 48 bytes, readable",
              Inspect(*cubes, 188));
}

TEST_F(TextureKindInspection, ARefusedDescriptionSaysSo)
{
    Texture3D* volume = CreateObjectFromCode<Texture3D>(kMemTexture);
    // The pixels take 4 x 4 x 4 x 4 = 256 bytes, more than the 100 cut off below.
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kFormatRGBA8_UNorm, 0, 1));
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    volume->VirtualTransfer(generate);
    BinaryWrite writer;
    volume->VirtualTransfer(writer);
    DestroySingleObject(volume);
    // Cut inside the pixels: the stored description needs more bytes than the file holds.
    LogCapture log;
    const std::string account = DescribeStoredTextureOfClass(117, tree, writer.GetData(), writer.GetSize() - 100, false);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix:
    // the kind is named even when the rest cannot be told.
    EXPECT_EQ(0u, account.rfind("volume texture: ", 0)) << account;
    // Either wording will do; the test asks that the text admits the failure, not at which step it
    // was noticed.
    EXPECT_TRUE(account.find("could not be read") != std::string::npos ||
                account.find("no pixels") != std::string::npos)
        << account;
}
} // namespace texture_kind_inspection_tests

namespace layered_texture_content_tests
{
// A picture of `images` bands stacked top to bottom, band i filled with red 10 + 20 i.
std::vector<uint8_t> Bands(uint32_t width, uint32_t bandHeight, int images)
{
    PngImageDescription png;
    png.width = width;
    png.height = bandHeight * uint32_t(images);
    png.colorType = kPngColorRGBA;
    // Integer division picks the band: with bands 4 rows high, row 5 lies in band 1 and gets red
    // 30. Twelve bands reach 230; more than 13 would overflow the byte. Green holds x, so the
    // place within a row can be checked too.
    for (uint32_t y = 0; y < png.height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            png.rows.insert(png.rows.end(), {uint8_t(10 + 20 * (y / bandHeight)), uint8_t(x), 40, 255});
    return EncodePng(png);
}

// The texture read back from its stored bytes by the engine's reader, and its image pixels.
struct ReadBack
{
    // Owned by whoever receives the result, who has to destroy it.
    Texture* texture = nullptr;
    // Points into the texture's own buffer, so it is valid only until the texture is destroyed.
    // Null means that the read failed or that no pixels came back.
    const uint8_t* pixels = nullptr;
    // The distance from the start of one image to the next.
    size_t imageBytes = 0;
};

template <class T>
ReadBack ReadStored(const TypeTree& tree, const BinaryWrite& bytes)
{
    // The object is registered and reset to defaults before the transfer, so the stored values
    // land on top of the defaults; a Reset afterwards would wipe them out. No awake call follows,
    // because the test wants just the data the reader fills in.
    T* texture = NewObjectUnregistered<T>(kMemTexture);
    Object::AllocateInstanceIDAndRegister(texture);
    texture->Reset();
    SafeBinaryRead reader(tree, bytes.GetData(), bytes.GetSize(), 0);
    texture->VirtualTransfer(reader);
    ReadBack back;
    back.texture = texture;
    // After a read error the texture is handed back without pixels, which the callers test for.
    if (reader.HasError())
        return back;
    // Only the branch for T is compiled, so each may call methods that the other kinds do not
    // have.
    if constexpr (std::is_same_v<T, Cubemap>)
    {
        const SharedTextureData* data = texture->GetSharedTextureData();
        back.pixels = data != nullptr ? data->GetData() : nullptr;
        back.imageBytes = data != nullptr ? size_t(data->GetImageSize()) : 0;
    }
    else if constexpr (std::is_same_v<T, Texture2DArray>)
    {
        back.pixels = texture->GetImageDataPointer();
        // An element includes all its mip levels, so this step is right for arrays with or without
        // a chain.
        back.imageBytes = size_t(texture->GetElementSize());
    }
    else
    {
        back.pixels = texture->GetImageDataPointer();
        // Volumes and cube arrays end up here. The step holds for one-level RGBA32 images alone;
        // tests with mips or other formats find their pixels through ReadBackLevel instead.
        back.imageBytes = size_t(texture->GetDataWidth()) * size_t(texture->GetDataHeight()) * 4;
    }
    return back;
}

// Builds the settings' texture from a picture of `images` bands of side x side pixels, checks its
// class, name and the inspector's account of its stored form, and reads it back through the
// engine with `read`; the read-back holds no pixels when a step failed (reported).
ReadBack BuildInspectAndReadBack(const char* json, uint32_t side, int images, int32_t classID, const char* account,
                                 ReadBack (*read)(const TypeTree&, const BinaryWrite&),
                                 AuthoredTextureSettings& settings)
{
    // The settings are an output as well, so they are reset first. The path is set before parsing
    // and survives, as the JSON of these cases names none; the name check below relies on that.
    settings = AuthoredTextureSettings();
    settings.path = "volumes/test";
    std::string error;
    // Non-fatal checks, because ASSERT cannot be used in a function that returns a value. The null
    // texture is caught by a return of its own.
    EXPECT_TRUE(ParseTextureSettings(json, settings, error)) << error;
    const std::vector<uint8_t> png = Bands(side, side, images);
    Texture* built = BuildLayeredTextureFromPng(png.data(), png.size(), settings, error);
    EXPECT_NE(nullptr, built) << error;
    if (built == nullptr)
        return ReadBack();
    EXPECT_STREQ(TypeManager::Get().FindTypeByClassID(classID)->className, built->GetClassName());
    EXPECT_STREQ("volumes/test", built->GetName());
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    built->VirtualTransfer(generate);
    BinaryWrite writer;
    built->VirtualTransfer(writer);
    // Destroyed before the bytes are read, so neither the inspector nor the reader can lean on the
    // original object.
    DestroySingleObject(built);
    EXPECT_EQ(account, DescribeStoredTextureOfClass(classID, tree, writer.GetData(), writer.GetSize(), false));
    return read(tree, writer);
}

// Needs the same widened caps as the inspection fixture, since layered textures are built and read
// back without a real device. Tests destroy the textures they get; the fixture restores only the
// caps.
class LayeredTextureContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_SavedCaps = GetGraphicsCaps();
        FillNullGfxDeviceCaps(GetGraphicsCaps());
        GetGraphicsCaps().has3DTextures = true;
        GetGraphicsCaps().has2DArrayTextures = true;
        GetGraphicsCaps().shaderCapsFlags |= kShaderCaps2DArrays | kShaderCapsCubeArrays;
        GetGraphicsCaps().maxTextureArraySlices = 2048;
    }
    void TearDown() override { GetGraphicsCaps() = m_SavedCaps; }
    GraphicsCaps m_SavedCaps;
};

// Gives each layer a red of its own and looks for it at both ends of the matching image, which
// shows that the bands are cut from the top down and none runs into the next.
TEST_F(LayeredTextureContent, EachKindIsWrittenAndReadBackByTheEngineWithItsImagesInOrder)
{
    struct Case
    {
        const char* json;
        int32_t classID;
        const char* className;
        int images;
        const char* account;
        // A function pointer lets a single loop run the reader for the right texture class, as
        // each ReadStored instance has the same signature.
        ReadBack (*read)(const TypeTree&, const BinaryWrite&);
    };
    // Each image is 4 x 4 RGBA32, 64 bytes, so the totals are 3, 2 and 12 times that: 192, 128 and
    // 768. Two cubemaps need 12 bands, six faces each.
    const Case cases[] = {
        {R"({"kind": "Cubemap", "readable": true})", 89, "Cubemap", 6,
         "cubemap: 4 x 4 faces, RGBA32, 1 mip, 6 images of 64 bytes, readable", &ReadStored<Cubemap>},
        {R"({"kind": "Texture3D", "slices": 3, "readable": true})", 117, "Texture3D", 3,
         "volume texture: 4 x 4 x 3, RGBA32 (graphics format 8), 1 mip, 192 bytes, readable", &ReadStored<Texture3D>},
        {R"({"kind": "Texture2DArray", "slices": 2, "readable": true})", 187, "Texture2DArray", 2,
         "2D array texture: 4 x 4, 2 elements, RGBA32 (graphics format 8), 1 mip, 128 bytes, readable",
         &ReadStored<Texture2DArray>},
        {R"({"kind": "CubemapArray", "slices": 2, "readable": true})", 188, "CubemapArray", 12,
         "cube array texture: 4 wide, 2 cubemaps, RGBA32 (graphics format 8), 1 mip, 768 bytes, readable",
         &ReadStored<CubemapArray>},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        AuthoredTextureSettings settings;
        const ReadBack back = BuildInspectAndReadBack(c.json, 4, c.images, c.classID, c.account, c.read, settings);
        // Fatal, since the loop below reads through this pointer.
        ASSERT_NE(nullptr, back.pixels);
        EXPECT_STREQ(c.className, back.texture->GetClassName());
        for (int image = 0; image < c.images; ++image)
        {
            // Image 2 of a 4 x 4 texture starts at byte 128 and should show red 50.
            const uint8_t* first = back.pixels + size_t(image) * back.imageBytes;
            EXPECT_EQ(10 + 20 * image, first[0]) << "image " << image << " is band " << image << " from the top";
            EXPECT_EQ(10 + 20 * image, first[back.imageBytes - 4]) << "image " << image << " holds its band whole";
            // Three bytes from the end is the green of the last pixel, which Bands set to its x,
            // so the image also ends at a row's end.
            EXPECT_EQ(3, first[back.imageBytes - 3]) << "the last pixel of a row is x = 3";
        }
        DestroySingleObject(back.texture);
    }
}

// Where level `mip` of image `image` starts in a texture the engine read back.
const uint8_t* ReadBackLevel(const Texture& texture, int image, int mip)
{
    // A plain cubemap keeps its pixels in shared texture data, which can find a level itself.
    // Whatever else is passed must be an ElementTexture, because the cast below is unchecked.
    if (const Cubemap* cube = dynamic_cast<const Cubemap*>(&texture))
    {
        const SharedTextureData* data = cube->GetSharedTextureData();
        return data != nullptr ? data->GetImageData(image, mip) : nullptr;
    }
    const ElementTexture& elements = static_cast<const ElementTexture&>(texture);
    if (elements.GetImageDataPointer() == nullptr)
        return nullptr;
    const int width = elements.GetDataWidth(), height = elements.GetDataHeight();
    // A volume stores level by level, with all slices of a level together, so the larger levels
    // are skipped first. For 8 x 8 x 2 RGBA32, level 3 starts at 512 + 64 + 16 = 592, the last 4
    // of 596 bytes.
    if (texture.GetDimension() == 3)
        return elements.GetImageDataPointer() +
               ComputeMipChainSize(width, height, elements.GetDataDepth(), elements.GetFormat(), mip) +
               size_t(image) * ComputeTextureImageSize(std::max(1, width >> mip), std::max(1, height >> mip),
                                                       GetTextureFormat(elements.GetFormat()));
    // Arrays store element by element, each with its full chain. In 8 x 8 RGBA32 with mips an
    // element is 340 bytes, so level 3 of image 1 starts at 340 + 336 = 676.
    return elements.GetImageDataPointer() + size_t(image) * elements.GetElementSize() +
           ComputeMipChainSize(width, height, 1, elements.GetFormat(), mip);
}

// Each kind with mips, and in ASTC where it takes it: written, told by the inspector, read back
// by the engine's reader, every image's levels filtered from (or encoded from) its own band.
TEST_F(LayeredTextureContent, KindsAreWrittenWithMipsAndAstcAndReadBackByTheEngine)
{
    struct Case
    {
        const char* json;
        int32_t classID;
        int images;
        // Images at the last level (a volume's slices merge as its depth halves).
        int lastLevelImages;
        const char* account;
        ReadBack (*read)(const TypeTree&, const BinaryWrite&);
    };
    // With mips, an 8 x 8 image takes 340 bytes in RGBA32, 85 in R8 and 112 in ASTC_4x4 (64 for
    // four blocks, then 16 for each smaller level). The array totals are multiples of these, such
    // as 12 x 112 = 1344.
    const Case cases[] = {
        {R"({"kind": "Cubemap", "mips": true})", 89, 6, 6,
         "cubemap: 8 x 8 faces, RGBA32, 4 mips, 6 images of 340 bytes, not readable", &ReadStored<Cubemap>},
        {R"({"kind": "Cubemap", "mips": true, "format": "ASTC_4x4"})", 89, 6, 6,
         "cubemap: 8 x 8 faces, ASTC_4x4, 4 mips, 6 images of 112 bytes, not readable", &ReadStored<Cubemap>},
        {R"({"kind": "Cubemap", "format": "ASTC_8x8", "readable": true})", 89, 6, 6,
         "cubemap: 8 x 8 faces, ASTC_8x8, 1 mip, 6 images of 16 bytes, readable", &ReadStored<Cubemap>},
        {R"({"kind": "Texture3D", "slices": 2, "mips": true})", 117, 2, 1,
         "volume texture: 8 x 8 x 2, RGBA32 (graphics format 8), 4 mips, 596 bytes, not readable",
         &ReadStored<Texture3D>},
        {R"({"kind": "Texture2DArray", "slices": 3, "mips": true, "format": "R8"})", 187, 3, 3,
         "2D array texture: 8 x 8, 3 elements, R8 (graphics format 5), 4 mips, 255 bytes, not readable",
         &ReadStored<Texture2DArray>},
        {R"({"kind": "Texture2DArray", "slices": 3, "mips": true, "format": "ASTC_4x4"})", 187, 3, 3,
         "2D array texture: 8 x 8, 3 elements, ASTC_4x4 (graphics format 130), 4 mips, 336 bytes, not readable",
         &ReadStored<Texture2DArray>},
        {R"({"kind": "CubemapArray", "slices": 2, "mips": true})", 188, 12, 12,
         "cube array texture: 8 wide, 2 cubemaps, RGBA32 (graphics format 8), 4 mips, 4080 bytes, not readable",
         &ReadStored<CubemapArray>},
        {R"({"kind": "CubemapArray", "slices": 2, "mips": true, "format": "ASTC_4x4"})", 188, 12, 12,
         "cube array texture: 8 wide, 2 cubemaps, ASTC_4x4 (graphics format 130), 4 mips, 1344 bytes, not readable",
         &ReadStored<CubemapArray>},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        AuthoredTextureSettings settings;
        const ReadBack back = BuildInspectAndReadBack(c.json, 8, c.images, c.classID, c.account, c.read, settings);
        ASSERT_NE(nullptr, back.pixels);
        const Texture& texture = *back.texture;
        const int last = texture.GetMipmapCount() - 1;
        // Relies on the ASTC formats lying next to each other in the enumeration, from 4x4 to
        // 12x12.
        const bool astc = settings.format >= kTexFormatASTC_4x4 && settings.format <= kTexFormatASTC_12x12;
        const int channels = settings.format == kTexFormatR8 ? 1 : 4;
        // The first level shows that the image was placed correctly, the last that the whole chain
        // was filtered from its own band.
        for (int level : {0, last})
        {
            const int images = level == 0 ? c.images : c.lastLevelImages;
            // Never below one pixel; at level 3 the side is 1.
            const int side = std::max(1, 8 >> level);
            for (int image = 0; image < images; ++image)
            {
                const uint8_t* pixels = ReadBackLevel(texture, image, level);
                ASSERT_NE(nullptr, pixels);
                // Sized for RGBA output from the decoder. Uncompressed pixels replace the contents
                // with as many channels as they have.
                std::vector<uint8_t> decoded(size_t(side) * side * 4);
                if (astc)
                {
                    ASSERT_TRUE(DecompressNativeTextureFormat(settings.format, kTexFormatRGBA32, side, side, pixels,
                                                              side, side, decoded.data()));
                }
                else
                    decoded.assign(pixels, pixels + size_t(side) * side * channels);
                // At the last level a volume's slices are averaged together.
                const int red = images == c.images ? 10 + 20 * image : 10 + 10 * (c.images - 1);
                // For the two-slice volume the last level mixes reds 10 and 30 into 20, which the
                // formula gives as 10 + 10 x 1. ASTC gets a wider tolerance for its loss.
                EXPECT_NEAR(red, decoded[0], astc ? 6 : 1) << "image " << image << ", level " << level;
                // R8 has no blue, and at the last level its buffer is one byte long, so reading
                // index 2 would run past the end. Green is left out because it changes along the
                // row.
                if (channels == 4)
                {
                    EXPECT_NEAR(40, decoded[2], astc ? 6 : 1) << "image " << image << ", level " << level;
                }
            }
        }
        DestroySingleObject(back.texture);
    }
}

// Refusals come at two points: settings that read well but do not fit the picture fail in the
// build, while bad values fail in the parser.
TEST_F(LayeredTextureContent, PicturesAndSettingsTheKindsCannotTakeAreRefused)
{
    struct Case
    {
        const char* json;
        uint32_t width, height;
        const char* reason;
    };
    // Twenty rows do not divide into 6 images. Twelve do, but give faces 4 wide and 2 high; the
    // cube array's 24 rows over 12 faces come to the same. Four rows are too few for 5 elements.
    const Case cases[] = {
        {R"({"kind": "Cubemap"})", 4, 20, "cannot hold 6 images"},
        {R"({"kind": "Cubemap"})", 4, 12, "cube faces must be square"},
        {R"({"kind": "CubemapArray", "slices": 2})", 4, 24, "cube faces must be square"},
        {R"({"kind": "Texture3D", "slices": 3, "format": "ASTC_4x4"})", 4, 12, "volumes take no compressed formats"},
        {R"({"kind": "Texture2DArray", "slices": 5})", 4, 4, "cannot hold 5 images"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        AuthoredTextureSettings settings;
        std::string error;
        // Parsing has to succeed, so that the refusal checked below comes from the build.
        ASSERT_TRUE(ParseTextureSettings(c.json, settings, error)) << error;
        PngImageDescription png;
        png.width = c.width;
        png.height = c.height;
        png.colorType = kPngColorRGBA;
        // One flat grey is enough, since only the shape of the picture matters here.
        png.rows.assign(size_t(c.width) * c.height * 4, 200);
        const std::vector<uint8_t> bytes = EncodePng(png);
        EXPECT_EQ(nullptr, BuildLayeredTextureFromPng(bytes.data(), bytes.size(), settings, error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }

    const struct
    {
        const char* json;
        const char* reason;
    } settingsCases[] = {
        {R"({"kind": "Sphere"})", "kind: 'Sphere' is not one of"},
        {R"({"kind": 3})", "kind: not a text"},
        {R"({"slices": 0})", "slices: not a whole number from 1 to 2048"},
        {R"({"slices": 4096})", "slices: not a whole number from 1 to 2048"},
        {R"({"slices": "two"})", "slices: not a whole number"},
    };
    for (const auto& c : settingsCases)
    {
        AuthoredTextureSettings settings;
        std::string error;
        EXPECT_FALSE(ParseTextureSettings(c.json, settings, error)) << c.json;
        EXPECT_NE(std::string::npos, error.find(c.reason)) << c.json << ": " << error;
    }
}

// Runs the folder import on a picture and a settings file that share a name, and checks that the
// settings decide the class and path of the texture.
TEST_F(LayeredTextureContent, AContentFolderBuildsTheKindItsSettingsName)
{
    namespace fs = std::filesystem;
    const fs::path content = fs::temp_directory_path() / ("layered-content-" + std::to_string(::getpid()));
    fs::create_directories(content / "Textures");
    const std::vector<uint8_t> png = Bands(4, 4, 6);
    std::ofstream(content / "Textures" / "sky.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::ofstream(content / "Textures" / "sky.json") << R"({"kind": "Cubemap", "path": "skies/day"})";

    SerializedFileWriter assets{SerializedFileWriter::Settings()};
    std::vector<int32_t> made;
    std::vector<BuiltTexture> built;
    std::string error;
    // The 5 is the local ID given to the first texture, checked below. The result is kept so that
    // the folder can be removed before any fatal check ends the test.
    const bool added = AddContentTextures(content.string(), assets, 5, made, built, error);
    fs::remove_all(content);
    ASSERT_TRUE(added) << error;
    ASSERT_EQ(1u, built.size());
    EXPECT_EQ("skies/day", built[0].path);
    EXPECT_EQ(5, built[0].localID);
    Object* texture = Object::IDToPointer(built[0].instanceID);
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("Cubemap", texture->GetClassName());
    std::vector<uint8_t> file;
    // The file is written while the textures still exist; they are destroyed only after this.
    EXPECT_TRUE(assets.Write(file));
    // The list holds IDs, not pointers, so an object that is already gone is simply passed over.
    for (int32_t id : made)
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
}

// Imports two streamed textures into one shared resource and checks that each leaves its stored
// form without pixels and points to a range inside that resource.
TEST_F(LayeredTextureContent, StreamedVolumesAndArraysOfAContentFolderLeaveTheirPixelsInTheResourceFile)
{
    namespace fs = std::filesystem;
    const fs::path content = fs::temp_directory_path() / ("streamed-layers-" + std::to_string(::getpid()));
    fs::create_directories(content / "Textures");
    // A single 4 x 12 picture serves both textures, each cutting it into three 4 x 4 layers.
    const std::vector<uint8_t> png = Bands(4, 4, 3);
    for (const char* name : {"fog", "tiles"})
        std::ofstream(content / "Textures" / (std::string(name) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::ofstream(content / "Textures" / "fog.json") << R"({"kind": "Texture3D", "slices": 3, "streamed": true})";
    std::ofstream(content / "Textures" / "tiles.json")
        << R"({"kind": "Texture2DArray", "slices": 3, "mips": true, "streamed": true})";

    SerializedFileWriter assets{SerializedFileWriter::Settings()};
    std::vector<int32_t> made;
    std::vector<BuiltTexture> built;
    std::string error;
    // The name is what the textures record as their path, and the bytes gather in memory. No file
    // of that name is written here.
    TextureResourceFile resource{"textures.resS", {}};
    const bool added = AddContentTextures(content.string(), assets, 1, made, built, error, &resource);
    fs::remove_all(content);
    ASSERT_TRUE(added) << error;
    ASSERT_EQ(2u, built.size());
    uint64_t streamedBytes = 0;
    for (const BuiltTexture& texture : built)
    {
        SCOPED_TRACE(texture.path);
        const auto* element = dynamic_cast<ElementTexture*>(Object::IDToPointer(texture.instanceID));
        ASSERT_NE(nullptr, element);
        EXPECT_EQ(nullptr, element->GetImageDataPointer()) << "no pixels left in the stored form";
        // The second texture needs this check most, as the pixels of the first need not end on a
        // 16-byte boundary: the array takes 252 bytes.
        EXPECT_EQ(0u, element->GetStreamData().offset % 16);
        EXPECT_STREQ("textures.resS", element->GetStreamData().path.c_str());
        // Widened to 64 bits before the addition, so a large offset plus size cannot wrap round
        // and pass.
        EXPECT_LE(uint64_t(element->GetStreamData().offset) + element->GetStreamData().size, resource.bytes.size());
        // Sums the sizes, not the length of the resource, which may also hold padding between the
        // two. The total is 192 + 252 = 444.
        streamedBytes += element->GetStreamData().size;
    }
    // 4 x 4 x 3 RGBA32 for the volume; three 4 x 4 elements with three mips each for the array.
    EXPECT_EQ(uint64_t(4 * 4 * 3 * 4 + 3 * (16 + 4 + 1) * 4), streamedBytes);
    for (int32_t id : made)
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
}
} // namespace layered_texture_content_tests
