// The built-in generated textures: their contents (lookup tables, noise, dither levels), formats
// by colour space, the default texture of each dimension and its records, the built-in texture
// properties on the device, and what a second generation and a clear leave behind.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Testing/LogCapture.h"

namespace generated_textures_tests
{
// The tests here generate the built-in textures on a recording device, find the results by name or
// through the module's getters, and compare raw texels, settings and shader slots with fixed
// values. Device capabilities and the colour space are read during generation, so a test sets them
// first and generates afterwards. Each generation makes new objects and leaves the older ones in
// the object model. The lookup therefore has to pick the newest, and teardown has to gather them
// all by name prefix.
class GeneratedTexturesTest : public ColorSpaceTextureDeviceTest
{
protected:
    // The noise seed is fixed before any test generates, because the random rotation bytes are
    // compared literally. A test that generates twice gets the continuing sequence on its second
    // run.
    void SetUp() override
    {
        ColorSpaceTextureDeviceTest::SetUp();
        SetBuiltinTextureNoiseSeed(0);
    }
    // The order matters: the module first lets go of its textures, then every object whose name
    // starts with the prefix is added to m_Made, and the inherited teardown runs last so that it
    // sees the full list. Textures left behind would be found by name in a later test, such as the
    // one that expects no 3D dither mask at all.
    void TearDown() override
    {
        ClearBuiltinTextures();
        // The generated objects live on in the object model; these tests remove theirs.
        dynamic_array<Object*> textures(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<Texture>(), textures, false);
        // rfind with position 0 can match only at the start of the string, so this is a prefix
        // test and not a search through the whole name.
        for (Object* object : textures)
            if (std::string(static_cast<NamedObject*>(object)->GetName()).rfind("Tevra", 0) == 0)
                m_Made.push_back(object->GetInstanceID());
        ColorSpaceTextureDeviceTest::TearDown();
    }
    // The newest texture of that name (earlier generations leave theirs).
    template <class T = Texture2D>
    T* Find(const char* name)
    {
        // The search covers the whole object model, not just what the module currently refers to,
        // so it also finds textures after a clear. The result is null when no object of type T has
        // the name.
        dynamic_array<Object*> textures(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<T>(), textures, false);
        T* newest = nullptr;
        for (Object* object : textures)
        {
            T* texture = static_cast<T*>(object);
            // Instance IDs of objects made at run time grow in size as they are handed out.
            if (std::string(texture->GetName()) == name &&
                (newest == nullptr || std::abs(texture->GetInstanceID()) > std::abs(newest->GetInstanceID())))
                newest = texture;
        }
        return newest;
    }
    // Gives null for a missing texture as well as for one without shared data, so callers can pass
    // the result of Find straight in and assert once on the pointer.
    static const uint8_t* Pixels(Texture2D* texture)
    {
        return texture != nullptr && texture->GetSharedTextureData() != nullptr
                   ? texture->GetSharedTextureData()->GetData()
                   : nullptr;
    }
};

TEST_F(GeneratedTexturesTest, NeutralTexturesHoldTheirColoursInTheColourSpacesFormat)
{
    struct Case
    {
        const char* name;
        uint8_t texel[4];
        // False for textures that must read the same in both colour spaces: the normal map holds
        // directions and the linear grey is linear by definition, so neither may be stored as
        // sRGB.
        bool followsColorSpace;
    };
    // The normal map's 127 decodes to 127 / 255 * 2 - 1, about -0.004, and 255 decodes to 1, which
    // is a direction pointing practically straight along z.
    const Case cases[] = {
        {"TevraNormalMap", {127, 127, 255, 255}, false}, {"TevraWhite", {255, 255, 255, 255}, true},
        {"TevraBlack", {0, 0, 0, 0}, true},              {"TevraRed", {255, 0, 0, 0}, true},
        {"TevraGrey", {127, 127, 127, 127}, true},       {"TevraLinearGrey", {127, 127, 127, 127}, false},
        {"TevraDefault2D", {128, 128, 128, 128}, true},
    };
    // The second pass generates on top of the first, so two textures of each name exist by then.
    // The stored colour space is right only because Find returns the later one.
    for (int colorSpace : {0, 1})
    {
        s_ColorSpace = colorSpace;
        GenerateBuiltinTextures();
        for (const Case& c : cases)
        {
            Texture2D* texture = Find(c.name);
            ASSERT_NE(texture, nullptr) << c.name;
            const uint8_t* pixels = Pixels(texture);
            ASSERT_NE(pixels, nullptr) << c.name;
            // Compares the first texel only; the texel bytes are expected to be the same in both
            // colour spaces, and just the stored colour space changes.
            EXPECT_EQ(0, std::memcmp(pixels, c.texel, 4)) << c.name;
            const bool srgb = c.followsColorSpace && colorSpace == 1;
            EXPECT_EQ(texture->GetStoredColorSpace(), srgb ? 1 : 0) << c.name << " in colour space " << colorSpace;
            EXPECT_EQ(texture->GetSettings().m_Aniso, 0) << c.name;
            EXPECT_EQ(texture->GetHideFlags(), 125u) << c.name;
        }
    }
    Texture2D* red = Find("TevraRed");
    EXPECT_EQ(red->GetMipmapCount(), 3) << "the only one with mips";
    EXPECT_EQ(GetWhiteTexture(), Find("TevraWhite"));
    EXPECT_EQ(GetBlackTextureID(), Find("TevraBlack")->GetTextureID());
}

TEST_F(GeneratedTexturesTest, LookupTablesAndNoise)
{
    // Value 0 leads to the 16-bit format asserted below; the formats a device can ask for have
    // their own test.
    GetGraphicsCaps().attenuationTextureFormat = 0;
    GenerateBuiltinTextures();
    Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatR16);
    // Copying into a typed array avoids reading 16-bit values through a byte pointer. The table
    // needs 1024 texels of two bytes, 2048 bytes in all, for this copy to stay in range.
    uint16_t values[1024];
    std::memcpy(values, Pixels(attenuation), sizeof(values));
    EXPECT_EQ(values[0], 65535);
    // 4854 / 65535 is about 0.074, so halfway along the table the strength is already near 7
    // percent. The last entry has to be exactly 0, since clamped lookups past the end repeat it.
    EXPECT_EQ(values[512], 4854);
    EXPECT_EQ(values[1023], 0);
    EXPECT_EQ(attenuation->GetSettings().m_WrapU, kTexWrapClamp);

    const uint8_t* rotation = Pixels(Find("TevraRandomRotation"));
    ASSERT_NE(rotation, nullptr);
    // Each group of four bytes is a 2 x 2 rotation packed from -1..1 into 0..255. The first and
    // fourth bytes are equal and the middle two add up to 255, as in 192 + 63 and 241 + 14. For
    // the first group, 17 gives about -0.87 and 192 about 0.51, whose squares add up to about 1.
    const uint8_t expected[12] = {17, 192, 63, 17, 17, 192, 63, 17, 69, 241, 14, 69};
    EXPECT_EQ(0, std::memcmp(rotation, expected, 12));

    const uint8_t* halo = Pixels(GetHaloTexture());
    ASSERT_NE(halo, nullptr);
    struct Texel
    {
        int x, y, value;
    };
    // The 64 texel width puts the centre between texels 31 and 32, so both reach 255. The middle
    // of the left edge still holds 8, while the corners are 0.
    for (const Texel& t : {Texel{31, 31, 255}, Texel{32, 32, 255}, Texel{16, 32, 195}, Texel{0, 32, 8}, Texel{0, 0, 0},
                           Texel{63, 63, 0}})
        EXPECT_EQ(halo[t.y * 64 + t.x], t.value) << t.x << "," << t.y;

    Texture2D* lobe = Find("TevraNHxRoughness");
    ASSERT_NE(lobe, nullptr);
    ASSERT_EQ(lobe->GetTextureFormat(), kTexFormatR16);
    // 64 rows of 256 values. The index row * 256 + 255 used below is the last column of a row,
    // where the value drops from 6621 in row 32 to 942 in row 63. Those two get a tolerance of 1
    // for rounding.
    uint16_t lobeValues[256 * 64];
    std::memcpy(lobeValues, Pixels(lobe), sizeof(lobeValues));
    EXPECT_EQ(lobeValues[0], 0);
    EXPECT_EQ(lobeValues[255], 0);
    EXPECT_NEAR(lobeValues[32 * 256 + 255], 6621, 1);
    EXPECT_NEAR(lobeValues[63 * 256 + 255], 942, 1);

    const uint8_t* ramp = Pixels(Find("TevraGrayscaleRamp"));
    // Byte 3 of texel 200 shows that the fourth channel carries the ramp too. Texel 256 + 17
    // holding 17 shows that the ramp starts again after 256 texels.
    EXPECT_EQ(ramp[200 * 4 + 3], 200);
    EXPECT_EQ(ramp[(256 + 17) * 4], 17);

    // The noise goes on with the next generation.
    GenerateBuiltinTextures();
    EXPECT_NE(0, std::memcmp(Pixels(Find("TevraRandomRotation")), expected, 12));
}

TEST_F(GeneratedTexturesTest, AttenuationFormatsFromTheDevice)
{
    struct Case
    {
        GraphicsFormat format;
        TextureFormat expected;
        bool warns;
    };
    const Case cases[] = {
        {kFormatR8_UNorm, kTexFormatR8, false},
        {kFormatR16_SFloat, kTexFormatRHalf, false},
        {kFormatRGBA16_SFloat, kTexFormatRGBAHalf, false},
        {kFormatRGBA8_UNorm, kTexFormatAlpha8, true},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().attenuationTextureFormat = int32_t(c.format);
        // Made anew for each case, so a warning logged for one format can't satisfy or spoil the
        // check for the next.
        LogCapture log;
        GenerateBuiltinTextures();
        Texture2D* attenuation = GetAttenuationTexture();
        ASSERT_NE(attenuation, nullptr);
        EXPECT_EQ(attenuation->GetTextureFormat(), c.expected) << int(c.format);
        EXPECT_EQ(log.Contains("is not supported as attenuation texture, falling back to Alpha8"), c.warns);
        const uint8_t* pixels = Pixels(attenuation);
        ASSERT_NE(pixels, nullptr);
        // Texel 0 is full strength: 255, or the half float 1.0 in every channel.
        if (c.expected == kTexFormatRHalf || c.expected == kTexFormatRGBAHalf)
        {
            // Only the first element is filled for the single-channel format, 2 bytes against 8
            // for four channels, which is why first[3] is read for the four-channel case alone.
            uint16_t first[4];
            std::memcpy(first, pixels, c.expected == kTexFormatRHalf ? 2 : 8);
            EXPECT_EQ(first[0], 0x3C00);
            if (c.expected == kTexFormatRGBAHalf)
            {
                EXPECT_EQ(first[3], 0x3C00);
            }
        }
        else
        {
            EXPECT_EQ(pixels[0], 255);
            // With one byte per texel, byte 1023 is the last texel of the table, where the light
            // has faded out completely.
            EXPECT_EQ(pixels[1023], 0);
        }
    }
}

TEST_F(GeneratedTexturesTest, DitherMasks)
{
    GenerateBuiltinTextures();
    const uint8_t* mask = Pixels(Find("TevraDitherMask"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask[1], 12 * 16);
    EXPECT_EQ(mask[3], 240);
    const uint8_t* levels = Pixels(Find("TevraDitherMask2D"));
    ASSERT_NE(levels, nullptr);
    // The 2D mask is read as 16 patterns of 16 texels, one after another, with a texel counting as
    // lit when it is 255.
    for (int level = 0; level < 16; ++level)
    {
        int lit = 0;
        for (int i = 0; i < 16; ++i)
            lit += levels[level * 16 + i] == 255 ? 1 : 0;
        // A count of 8 is skipped: levels 0 to 7 light 0 to 7 texels and levels 8 to 15 light 9 to
        // 16. Level 3 has 3 lit and level 12 has 13, which together make 16, as the inversion
        // check below needs.
        const int expected = level < 8 ? level : level + 1;
        EXPECT_EQ(lit, expected) << "level " << level;
        // Level n and level 15 - n must be exact inverses, texel by texel. Together with the
        // counts this leaves no values other than 0 and 255.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(levels[level * 16 + i] ^ levels[(15 - level) * 16 + i], 255) << level << " " << i;
    }
    Texture3D* volume = Find<Texture3D>("TevraDitherMask3D");
    ASSERT_NE(volume, nullptr);
    // 16 levels of 16 bytes make 256, so the volume holds the same patterns in the same order as
    // the 2D mask.
    EXPECT_EQ(0, std::memcmp(volume->GetImageDataPointer(), levels, 256));
    EXPECT_EQ(volume->GetSettings().m_FilterMode, kTexFilterPoint);
}

TEST_F(GeneratedTexturesTest, DefaultTexturesPerDimensionAndTheirRecords)
{
    GenerateBuiltinTextures();
    // Two lookups are compared from here on: one gives a texture ID from a table by dimension, the
    // other a record that also carries the dimension and the multisampled flag. Dimension 0 has no
    // default.
    EXPECT_EQ(GetDefaultTextureIDForDimension(0), 0u);
    const TextureID default2D = Find("TevraDefault2D")->GetTextureID();
    EXPECT_EQ(GetDefaultTextureIDForDimension(1), default2D);
    EXPECT_EQ(GetDefaultTextureForDimension(1, false).textureID, 0u) << "record 1 was made before the table's entry";
    EXPECT_EQ(GetDefaultTextureForDimension(2, false).textureID, default2D);
    const TextureID cube = Find<Cubemap>("TevraDefaultCube")->GetTextureID();
    EXPECT_EQ(GetDefaultTextureForDimension(4, false).textureID, cube);
    EXPECT_EQ(GetDefaultTextureForDimension(4, false).dimension, 4);
    EXPECT_NE(GetDefaultTextureIDForDimension(3), 0u);
    EXPECT_NE(GetDefaultTextureIDForDimension(5), 0u);
    EXPECT_NE(GetDefaultTextureIDForDimension(6), 0u);
    // The addresses are compared, so dimensions 2 and 3 must share one multisampled record, not
    // merely hold equal ones.
    EXPECT_EQ(&GetDefaultTextureForDimension(2, true), &GetDefaultTextureForDimension(3, true));
    EXPECT_EQ(GetDefaultTextureForDimension(2, true).multisampled, 1);
    EXPECT_EQ(GetDefaultTextureForDimension(5, true).textureID, GetDefaultTextureIDForDimension(5));
    // Registered with the shader system.
    EXPECT_EQ(GetDefaultTextureForDimension(4), cube);

    const BuiltinShaderValues& builtins = m_Device->GetBuiltinShaderValues();
    // In each built-in slot, element 0 is the texture ID and element 1 the texture dimension, 4
    // for a cube and 3 for a volume.
    EXPECT_EQ(builtins.textures[0][0], GetWhiteTexture()->GetTextureID());
    EXPECT_EQ(builtins.textures[9][0], Find("TevraNormalMap")->GetTextureID());
    EXPECT_EQ(builtins.textures[10][1], 4u);
    EXPECT_EQ(builtins.textures[19][1], 3u);
    EXPECT_EQ(builtins.textures[23][0], GetBlackCubeTextureID());
    EXPECT_EQ(builtins.textures[24][0], 0u) << "the next names are not this module's";
}

TEST_F(GeneratedTexturesTest, WithoutVolumeOrArraySupportTheirDefaultsAreMissing)
{
    // The capabilities have to be switched off before generation, which is when the textures for
    // dimensions 3, 5 and 6 are made or left out.
    GetGraphicsCaps().has3DTextures = false;
    GetGraphicsCaps().has2DArrayTextures = false;
    GetGraphicsCaps().shaderCapsFlags &= ~(kShaderCaps2DArrays | kShaderCapsCubeArrays);
    GenerateBuiltinTextures();
    for (int dimension : {3, 5, 6})
    {
        EXPECT_EQ(GetDefaultTextureIDForDimension(dimension), 0u) << dimension;
        EXPECT_EQ(GetDefaultTextureForDimension(dimension, false).textureID, 0u) << dimension;
    }
    EXPECT_EQ(Find<Texture3D>("TevraDitherMask3D"), nullptr);
    const BuiltinShaderValues& builtins = m_Device->GetBuiltinShaderValues();
    EXPECT_EQ(builtins.textures[19][0], 0u);
    // The slot's dimension stays 0 as well; with volume support the same slot reads 3.
    EXPECT_EQ(builtins.textures[19][1], 0u);
}

TEST_F(GeneratedTexturesTest, ClearingForgetsButKeepsTheObjects)
{
    GenerateBuiltinTextures();
    // The ID is kept and not the pointer, so that after the clear the object model can be asked
    // whether the object still exists, and the next generation can be shown to make a new one.
    const int32_t white = GetWhiteTexture()->GetInstanceID();
    ClearBuiltinTextures();
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetDefaultTextureIDForDimension(2), 0u);
    EXPECT_EQ(GetDefaultTextureForDimension(2, false).textureID, 0u);
    // Clearing empties the record's texture ID but leaves its declared dimension filled in.
    EXPECT_EQ(GetDefaultTextureForDimension(2, false).declaredDimension, 1);
    EXPECT_NE(GetDefaultTextureForDimension(2, true).textureID, 0u) << "the multisampled records stay";
    EXPECT_NE(Object::IDToPointer(white), nullptr);
    GenerateBuiltinTextures();
    EXPECT_NE(GetWhiteTexture()->GetInstanceID(), white);
}

TEST_F(GeneratedTexturesTest, CubesAreClampedAndUploadedAsCubes)
{
    GenerateBuiltinTextures();
    Cubemap* black = GetBlackCubeTexture();
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->GetSettings().m_WrapW, kTexWrapClamp);
    EXPECT_EQ(black->GetHideFlags(), 61u);
    int cubes = 0;
    for (const auto& upload : m_Device->kindUploads)
        if (upload.kind == "cube")
        {
            ++cubes;
            // 24 bytes are six faces of one four-byte texel. The two uploads counted below come
            // from a single generation.
            ASSERT_EQ(upload.bytes.size(), 24u);
        }
    EXPECT_EQ(cubes, 2);
    Cubemap* defaultCube = Find<Cubemap>("TevraDefaultCube");
    ASSERT_NE(defaultCube->GetSharedTextureData(), nullptr);
    // Index 5 * 4 + 3 is the last byte of the sixth face, so the data must reach the end of the
    // cube and not just fill the first face.
    EXPECT_EQ(defaultCube->GetSharedTextureData()->GetData()[5 * 4 + 3], 128);
}
} // namespace generated_textures_tests
