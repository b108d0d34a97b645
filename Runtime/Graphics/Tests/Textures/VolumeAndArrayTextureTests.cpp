// Volume textures, 2D arrays and cube arrays: the limits of their creation and the state a
// refusal leaves, mip counts, the fill of new buffers, their uploads, their stored forms (legacy
// formats, colour spaces, and stored pixels that do not match the stored description).
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Tests/Textures/TextureTestSupport.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

namespace volume_and_array_tests
{
class ElementTextureTest : public ColorSpaceTextureDeviceTest
{
protected:
    template <class T>
    T* Make()
    {
        // Makes an empty texture; the test gives it a size and pixels with InitTexture. The noted
        // id lets TearDown destroy it, so a test that destroys it earlier takes the id off again.
        T* texture = CreateObjectFromCode<T>(kMemTexture);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }
    const TextureRecordingDevice::KindUpload* LastUpload(const char* kind) const
    {
        // Goes from the newest record to the oldest, so earlier uploads of the same kind do not
        // get in the way. The result is null when there is none, and it points into the vector, so
        // it must not be used after a further upload.
        for (auto it = m_Device->kindUploads.rbegin(); it != m_Device->kindUploads.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }
};

TEST_F(ElementTextureTest, Texture3DCreationLimits)
{
    struct Case
    {
        int width, height, depth;
        GraphicsFormat format;
        uint32_t flags;
        int npotSupport;
        const char* message; // null: accepted
    };
    // The side limit for volumes is 2048 even though the fixture allows textures 16384 wide. The
    // size row asks for 1024 x 1024 x 512 texels of 16 bytes, which is 8 GB. A side of 100 is
    // refused only when flag 1 meets npotSupport 1; without the flag, or with support 2, it
    // passes.
    const Case cases[] = {
        {2048, 2048, 2, kFormatRGBA8_UNorm, 0, 2, nullptr},
        {2049, 1, 1, kFormatRGBA8_UNorm, 0, 2,
         "Texture3D has out of range width / height / depth (2049x1x1, max allowed 2048)"},
        {1024, 1024, 512, kFormatRGBA32_SFloat, 0, 2,
         "Texture3D (1024x1024x512) is too large, currently up to 2GB is allowed"},
        {100, 100, 100, kFormatRGBA8_UNorm, 0, 1, nullptr},
        {100, 100, 100, kFormatRGBA8_UNorm, 1, 1, "NPOT Texture3D is not supported (100x100x100)"},
        {100, 100, 100, kFormatRGBA8_UNorm, 1, 2, nullptr},
        {16, 16, 16, kFormatRGBA_ETC2_UNorm, 0, 2, "Texture3D does not support compressed formats (format 124)"},
        {16, 16, 16, static_cast<GraphicsFormat>(151), 0, 2, "Invalid texture format (151) for Texture3D"},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.npotSupport;
        Texture3D* volume = Make<Texture3D>();
        // Gives the volume a known state of 64 bytes first, so a refused second call has something
        // it must leave alone.
        ASSERT_TRUE(volume->InitTexture(4, 4, 4, kFormatR8_UNorm, 0, 1));
        LogCapture log;
        const bool made = volume->InitTexture(c.width, c.height, c.depth, c.format, c.flags, 1);
        EXPECT_EQ(made, c.message == nullptr) << c.width << "x" << c.height << "x" << c.depth;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
            // Refused: still the old texture, describing its own buffer.
            EXPECT_EQ(volume->GetDataWidth(), 4);
            EXPECT_EQ(volume->GetFormat(), kFormatR8_UNorm);
            EXPECT_EQ(volume->GetImageDataSize(), 64u);
        }
        // Frees each volume before the next row. Make put its id at the end of the list, so
        // pop_back removes just that one.
        DestroySingleObject(volume);
        m_Made.pop_back();
    }
}

TEST_F(ElementTextureTest, Texture3DMipCountsAndFill)
{
    struct Case
    {
        uint32_t flags;
        int requested, expected;
    };
    // A side of 16 has five levels: 16, 8, 4, 2 and 1. With flag 1 a request of 20 is cut to 5, 3
    // is kept, and 0 or -1 mean the full chain; without the flag there is one level whatever is
    // asked.
    const Case cases[] = {{1, 20, 5}, {1, 3, 3}, {1, 0, 5}, {1, -1, 5}, {0, 20, 1}, {0, 3, 1}};
    for (const Case& c : cases)
    {
        Texture3D* volume = Make<Texture3D>();
        ASSERT_TRUE(volume->InitTexture(16, 16, 16, kFormatRGBA8_UNorm, c.flags, c.requested));
        EXPECT_EQ(volume->GetMipmapCount(), c.expected) << c.flags << " " << c.requested;
        const uint8_t* bytes = volume->GetImageDataPointer();
        EXPECT_EQ(volume->GetImageDataSize(), ComputeMipChainSize(16, 16, 16, kFormatRGBA8_UNorm, c.expected));
        // The fill must cover every level, not just the first. Volumes start as 0xCD, while the
        // array kinds below start as 0xFF.
        EXPECT_TRUE(std::all_of(bytes, bytes + volume->GetImageDataSize(), [](uint8_t b) { return b == 0xCD; }));
    }
}

TEST_F(ElementTextureTest, Texture3DGetPixelsReadsSliceAfterSlice)
{
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kFormatR8_UNorm, 0, 1));
    // The values step by 4 and end at 63 * 4 = 252, so each of the 64 texels has a value of its
    // own within a byte.
    for (int i = 0; i < 64; ++i)
        volume->GetImageDataPointer()[i] = uint8_t(i * 4);
    std::vector<ColorRGBAf> colors(64);
    ASSERT_TRUE(volume->GetPixels(colors.data(), 0));
    // Index 17 is one slice of 16 texels plus one column, and its stored byte is 17 * 4 = 68.
    EXPECT_NEAR(colors[17].r, 68.0f / 255.0f, 1e-5f) << "slice 1, row 0, column 1";
    EXPECT_NEAR(colors[63].r, 252.0f / 255.0f, 1e-5f);
    LogCapture log;
    // The volume was made with a single level, so level 1 is the first one that does not exist.
    EXPECT_FALSE(volume->GetPixels(colors.data(), 1));
    EXPECT_TRUE(log.Contains("Invalid mip level"));
}

TEST_F(ElementTextureTest, Texture3DUploadsItsBufferAndDropsItWhenNotReadable)
{
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, kFormatRGBA8_UNorm, 0, 1));
    // Has to come before the update, because it is the update that drops the pixels of a texture
    // that is not readable.
    volume->SetIsReadable(false);
    volume->UpdateImageData(false);
    const auto* upload = LastUpload("3D");
    ASSERT_NE(upload, nullptr);
    // 2 x 2 x 2 texels of 4 bytes.
    EXPECT_EQ(upload->dataSize, 32);
    EXPECT_EQ(upload->depth, 2);
    EXPECT_EQ(upload->flags, 0u);
    EXPECT_TRUE(volume->IsUploadedToGfxDevice());
    // The buffer and its size go together, while the texture stays marked as uploaded.
    EXPECT_EQ(volume->GetImageDataPointer(), nullptr);
    EXPECT_EQ(volume->GetImageDataSize(), 0u);

    // Switched off only now: creating the volume still succeeds without the support, and it is the
    // upload that does not happen. TearDown brings the capability back.
    GetGraphicsCaps().has3DTextures = false;
    Texture3D* other = Make<Texture3D>();
    ASSERT_TRUE(other->InitTexture(2, 2, 2, kFormatRGBA8_UNorm, 0, 1));
    other->UpdateImageData(false);
    EXPECT_FALSE(other->IsUploadedToGfxDevice());
}

TEST_F(ElementTextureTest, Texture2DArrayCreationLimits)
{
    // Both limits are set here because the expected messages quote them.
    GetGraphicsCaps().maxTextureSize = 4096;
    GetGraphicsCaps().maxTextureArraySlices = 2048;
    struct Case
    {
        int width, height, depth;
        const char* message;
    };
    // One 4096 x 4096 element takes 67108864 bytes. With 33 of them the array needs 2214592512
    // bytes, above the 2147483648 of 2 GB, while 31 need 2080374784 and pass.
    const Case cases[] = {
        {4, 4, 0, "Texture2DArray has out of range depth (got 0 max supported 2048)"},
        {4, 4, 2048, nullptr},
        {4, 4, 2049, "Texture2DArray has out of range depth (got 2049 max supported 2048)"},
        {4097, 4, 1, "Texture2DArray has out of range width (got 4097 max supported 4096)"},
        {4, 0, 1, "Texture2DArray has out of range height (got 0 max supported 4096)"},
        {4096, 4096, 33, "Texture2DArray is too large; only support up to 2GB sizes"},
        {4096, 4096, 31, nullptr},
    };
    for (const Case& c : cases)
    {
        Texture2DArray* array = Make<Texture2DArray>();
        LogCapture log;
        const bool made = array->InitTexture(c.width, c.height, c.depth, kFormatRGBA8_UNorm, 0, 1);
        EXPECT_EQ(made, c.message == nullptr) << c.width << "x" << c.height << "x" << c.depth;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
            // The array was never set up before, so a refusal must leave it without pixels and
            // with depth 0.
            EXPECT_EQ(array->GetImageDataPointer(), nullptr);
            EXPECT_EQ(array->GetDataDepth(), 0);
        }
        else
        {
            EXPECT_EQ(array->GetElementSize(), uint64_t(c.width) * c.height * 4);
            // Reading the last byte shows that the whole buffer is there and that the fill reached
            // its end.
            EXPECT_EQ(array->GetImageDataPointer()[array->GetImageDataSize() - 1], 0xFF);
        }
        // The large buffers go at once.
        DestroySingleObject(array);
        m_Made.pop_back();
    }

    // The support is described in two places, and both are cleared here.
    GetGraphicsCaps().has2DArrayTextures = false;
    GetGraphicsCaps().shaderCapsFlags &= ~kShaderCaps2DArrays;
    Texture2DArray* unsupported = Make<Texture2DArray>();
    LogCapture log;
    EXPECT_FALSE(unsupported->InitTexture(4, 4, 1, kFormatRGBA8_UNorm, 0, 1));
    EXPECT_TRUE(log.Contains("Texture2DArray is not supported on this platform/GPU"));
}

TEST_F(ElementTextureTest, Texture2DArrayMipsPerElementAndCompressedRefusal)
{
    Texture2DArray* array = Make<Texture2DArray>();
    // Each element carries its own chain: 4 bytes for the 2 x 2 level and 1 for the 1 x 1 level,
    // so the next element begins 5 bytes on.
    ASSERT_TRUE(array->InitTexture(2, 2, 3, kFormatR8_UNorm, 1, -1));
    ASSERT_EQ(array->GetMipmapCount(), 2);
    ASSERT_EQ(array->GetElementSize(), 5u);
    // Fills only the first level of each element with 0, 40 or 80; the fifth byte keeps its old
    // value until the mips are rebuilt.
    for (int element = 0; element < 3; ++element)
        std::memset(array->GetImageDataPointer() + element * 5, 40 * element, 4);
    array->UpdateImageData(true);
    // The small levels lie at bytes 4, 9 and 14. Four equal texels average to the same value, so a
    // level built from another element's texels would show.
    for (int element = 0; element < 3; ++element)
        EXPECT_EQ(array->GetImageDataPointer()[element * 5 + 4], 40 * element) << element;
    const auto* upload = LastUpload("2DArray");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->dataSize, 5) << "the upload names one element's bytes";
    EXPECT_EQ(upload->depth, 3);

    Texture2DArray* compressed = Make<Texture2DArray>();
    ASSERT_TRUE(compressed->InitTexture(8, 8, 2, kFormatRGBA_ETC2_UNorm, 1, -1));
    // A copy of the pixels before the refused rebuild, to show that not a byte was changed.
    std::vector<uint8_t> before(compressed->GetImageDataPointer(),
                                compressed->GetImageDataPointer() + compressed->GetImageDataSize());
    LogCapture log;
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed 2DArray textures is not supported"));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), compressed->GetImageDataPointer()));
}

TEST_F(ElementTextureTest, CubemapArrayCreationLimitsAndShape)
{
    // Six faces per cube make 2048 slices enough for 341 cubes, as 342 would need 2052.
    GetGraphicsCaps().maxTextureArraySlices = 2048;
    GetGraphicsCaps().maxTextureSize = 4096;
    struct Case
    {
        int width, count;
        GraphicsFormat format;
        uint32_t flags;
        const char* message;
    };
    // In the last row the first levels alone, 17 cubes of 1024 x 1024 with 16 bytes per texel,
    // take 1711276032 bytes and would fit. The full mip chain adds about a third, which takes it
    // past 2 GB, so the row depends on flag 1 and the -1 passed below.
    const Case cases[] = {
        {4, 341, kFormatRGBA8_UNorm, 0, nullptr},
        {4, 342, kFormatRGBA8_UNorm, 0, "TextureCubeArray has out of range cubemap count (got 342 max supported 341)"},
        {0, 1, kFormatRGBA8_UNorm, 0, "TextureCubeArray has out of range width (got 0 max supported 4096)"},
        {1024, 17, kFormatRGBA32_SFloat, 1, "TextureCubeArray is too large; only support up to 2GB sizes"},
    };
    for (const Case& c : cases)
    {
        CubemapArray* cubes = Make<CubemapArray>();
        LogCapture log;
        // Faces are square, so the width is passed for both sides.
        EXPECT_EQ(cubes->InitTexture(c.width, c.width, c.count, c.format, c.flags, -1), c.message == nullptr)
            << c.count;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
        DestroySingleObject(cubes);
        m_Made.pop_back();
    }

    CubemapArray* two = Make<CubemapArray>();
    ASSERT_TRUE(two->InitTexture(64, 64, 2, kFormatRGBA8_UNorm, 0, 1));
    // The data depth counts faces, six for each of the two cubes.
    EXPECT_EQ(two->GetDataDepth(), 12);
    EXPECT_EQ(two->GetDimension(), 6);
    EXPECT_EQ(two->GetFaceSize(), 64u * 64u * 4u);
    EXPECT_EQ(two->GetImageDataPointer()[0], 0xFF);
    // Marks the first byte of the first face, which the extraction below must bring along.
    two->GetImageDataPointer()[0] = 7;
    std::vector<uint8_t> face(64 * 64 * 4);
    // The reference writes straight into the vector; 256 is the length of a row, 64 texels of 4
    // bytes.
    ImageReference destination(64, 64, 256, kTexFormatRGBA32, face.data());
    ASSERT_TRUE(two->ExtractImage(destination, 0, false, 0));
    EXPECT_EQ(face[0], 7);
    // The vector started as zeros, so finding the fill value at the start of the second row shows
    // that rows after the first were copied too.
    EXPECT_EQ(face[256], 0xFF) << "rows of 256 bytes";
    two->UpdateImageData(false);
    const auto* upload = LastUpload("CubeArray");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->elementSize, 64 * 64 * 4);
    // The upload counts cubes, where GetDataDepth above counted 12 faces.
    EXPECT_EQ(upload->depth, 2);
}

// A written texture read back through its own type tree, with the transfer's stored fields
// changed by edit first.
template <class T>
T* ReadBack(T& written, T& target, const std::function<void(T&)>& edit = nullptr)
{
    // The edit comes before both passes, so the bytes and the type tree describe the same changed
    // texture.
    if (edit)
        edit(written);
    BinaryWrite writer;
    written.VirtualTransfer(writer);
    // The tree is made from the object that was written, since the reader relies on it to find the
    // fields.
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    written.VirtualTransfer(generate);
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    target.VirtualTransfer(reader);
    return &target;
}

TEST_F(ElementTextureTest, StoredFormsRoundTrip)
{
    Texture3D* volume = Make<Texture3D>();
    // With -1 the volume gets its full chain of 4, 2 and 1 texels, the 3 levels expected after the
    // read.
    ASSERT_TRUE(volume->InitTexture(4, 2, 2, kFormatRGBA8_UNorm, 1, -1));
    // The value differs from the fill of new volumes, so finding it again proves the pixels came
    // from the stored data.
    volume->GetImageDataPointer()[3] = 99;
    Texture3D* volumeRead = Make<Texture3D>();
    ReadBack(*volume, *volumeRead);
    EXPECT_EQ(volumeRead->GetDataWidth(), 4);
    EXPECT_EQ(volumeRead->GetDataDepth(), 2);
    EXPECT_EQ(volumeRead->GetMipmapCount(), 3);
    ASSERT_NE(volumeRead->GetImageDataPointer(), nullptr);
    EXPECT_EQ(volumeRead->GetImageDataPointer()[3], 99);

    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(256, 256, 4, kFormatRGBA8_UNorm, 0, 1));
    Texture2DArray* arrayRead = Make<Texture2DArray>();
    ReadBack(*array, *arrayRead);
    // Four elements of 256 x 256 texels at 4 bytes: 262144 bytes each and 1048576 together.
    EXPECT_EQ(arrayRead->GetImageDataSize(), 1048576u);
    EXPECT_EQ(arrayRead->GetElementSize(), 262144u);

    CubemapArray* cubes = Make<CubemapArray>();
    ASSERT_TRUE(cubes->InitTexture(8, 8, 2, kFormatR8_UNorm, 0, 1));
    CubemapArray* cubesRead = Make<CubemapArray>();
    ReadBack(*cubes, *cubesRead);
    EXPECT_EQ(cubesRead->GetFaceSize(), 64u);
    // The stored form holds the number of cubes, so the 12 faces are worked out again on reading.
    EXPECT_EQ(cubesRead->GetDataDepth(), 12);
    EXPECT_FLOAT_EQ(cubesRead->GetTexelSizeY(), 1.0f / 8.0f);
}

// The stored fields of each kind, in their stored order (files written before depend on it).
TEST_F(ElementTextureTest, EachKindStoresItsFieldsInTheirOrder)
{
    // The textures are never given a size: the list of stored fields must not depend on their
    // contents.
    Texture3D* volume = Make<Texture3D>();
    Texture2DArray* array = Make<Texture2DArray>();
    CubemapArray* cubes = Make<CubemapArray>();
    const std::vector<std::string> base = {"m_Name", "m_ForcedFallbackFormat", "m_DownscaleFallback"};
    const std::vector<std::string> tail = {"m_DataSize", "m_TextureSettings", "m_IsReadable", "image data",
                                           "m_StreamData"};
    // Cube arrays store no height, since their faces are square, and a cube count in place of the
    // depth.
    const struct
    {
        Texture* texture;
        std::vector<std::string> own;
    } cases[] = {
        {volume, {"m_ColorSpace", "m_Format", "m_Width", "m_Height", "m_Depth", "m_MipCount"}},
        {array, {"m_ColorSpace", "m_Format", "m_Width", "m_Height", "m_Depth", "m_MipCount"}},
        {cubes, {"m_ColorSpace", "m_Format", "m_Width", "m_CubemapCount", "m_MipCount"}},
    };
    for (const auto& c : cases)
    {
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        c.texture->VirtualTransfer(generate);
        // The expected list is built in stored order: the part of the texture base, the fields of
        // the kind itself, and the ending that all three kinds share.
        std::vector<std::string> expected = base;
        expected.insert(expected.end(), c.own.begin(), c.own.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        std::vector<std::string> names;
        // Takes the direct children of the root only, so the fields inside the settings do not
        // appear in the list.
        for (int child = tree.GetFirstChild(0); child != TypeTree::kNone; child = tree.GetNextSibling(child))
            names.push_back(tree.GetFieldName(child));
        EXPECT_EQ(expected, names) << c.texture->GetClassName();
        EXPECT_STREQ(c.texture->GetClassName(), tree.GetTypeName(0));
    }
}

// The second version of the volume's stored form: its format field holds a legacy format.
struct VersionTwoTexture3D
{
    int32_t m_ColorSpace = 1;
    int32_t m_Format = 4; // RGBA32
    // One texel of 4 bytes: the size here, m_DataSize, the byte count and the pixel array must
    // agree, or the stored data would not match its own description.
    int32_t m_Width = 1, m_Height = 1, m_Depth = 1, m_MipCount = 1;
    uint32_t m_DataSize = 4;
    TextureSettings m_TextureSettings;
    bool m_IsReadable = true;
    int32_t bytes = 4;
    uint8_t pixels[4] = {1, 2, 3, 4};
    StreamingInfo m_StreamData;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Only a transfer that knows versions takes this call; the stored 2 is what tells the
        // reader that the format is a legacy one.
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        // The fields of the texture base come first in every stored texture. They are locals
        // because the test never looks at them.
        core::string name;
        int32_t fallback = 4;
        bool downscale = false;
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(fallback, "m_ForcedFallbackFormat");
        transfer.Transfer(downscale, "m_DownscaleFallback");
        // The flag above is a single byte, so the fields after it would lie at other offsets
        // without this.
        transfer.Align();
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_Depth, "m_Depth");
        transfer.Transfer(m_MipCount, "m_MipCount");
        transfer.Align();
        transfer.Transfer(m_DataSize, "m_DataSize");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
        transfer.TransferTypelessSize(bytes, "image data");
        // The byte count is stored ahead of the bytes. A reading transfer leaves the fixed array
        // of 4 alone, whatever count it has read.
        if constexpr (!TransferFunction::IsReading())
            transfer.TransferTypelessBytes(bytes, pixels);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
};

TEST_F(ElementTextureTest, VersionTwoVolumeWithALegacyFormatFollowsTheColorSpace)
{
    struct Case
    {
        int projectColorSpace;
        GraphicsFormat expected;
    };
    // The same stored data is read under both project colour spaces, so only the project's setting
    // can make the difference.
    for (const Case c : {Case{1, kFormatRGBA8_SRGB}, Case{0, kFormatRGBA8_UNorm}})
    {
        // Set before the read, because the new format is chosen while the legacy one is read.
        s_ColorSpace = c.projectColorSpace;
        VersionTwoTexture3D stored;
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        // The root is named as a Texture3D, so the old struct's data can be read into a real
        // volume.
        generate.TransferRoot(stored, TypeOf<Texture3D>());
        BinaryWrite writer;
        stored.Transfer(writer);
        Texture3D* volume = Make<Texture3D>();
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
        volume->VirtualTransfer(reader);
        EXPECT_EQ(volume->GetFormat(), c.expected) << c.projectColorSpace;
        // The stored colour space stays 1 in both cases; only the format follows the project.
        EXPECT_EQ(volume->GetStoredColorSpace(), 1);
        ASSERT_NE(volume->GetImageDataPointer(), nullptr);
        EXPECT_EQ(volume->GetImageDataPointer()[2], 3);
    }
}

TEST_F(ElementTextureTest, StoredPixelsThatDoNotMatchTheDescriptionAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(Texture3D&)> volumeEdit;
    };
    Texture3D* volume = Make<Texture3D>();
    // The stored pixels take 4 x 4 x 4 x 4 = 256 bytes.
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kFormatRGBA8_UNorm, 0, 1));
    // A description that claims more bytes than the file holds.
    BinaryWrite writer;
    volume->VirtualTransfer(writer);
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    volume->VirtualTransfer(generate);
    // A copy that can be changed, so one stored number can be altered while the type tree stays as
    // it is.
    std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    // m_Depth sits after the name (4 + 4 bytes padded), fallback, downscale (aligned), colour
    // space, format, width, height: find it by its value run instead of counting.
    const int32_t pattern[] = {int32_t(kFormatRGBA8_UNorm), 4, 4, 4};
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(pattern),
                          reinterpret_cast<const uint8_t*>(pattern) + sizeof(pattern));
    // Without a match the write below would go to the end of the vector, so the test stops here.
    ASSERT_NE(at, bytes.end());
    const int32_t depth = 8;
    // Depth is the fourth value, 12 bytes into the run. A depth of 8 describes 512 bytes of pixels
    // where the data holds 256. Copying the bytes avoids writing an int through a pointer that may
    // not be aligned for it.
    std::memcpy(&*(at + 12), &depth, 4);

    Texture3D* loaded = Make<Texture3D>();
    LogCapture log;
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    loaded->VirtualTransfer(reader);
    EXPECT_TRUE(log.Contains("Texture3D stored data is refused")) << log.Text();
    EXPECT_EQ(loaded->GetImageDataPointer(), nullptr);
    EXPECT_EQ(loaded->GetDataDepth(), 0) << "no description of pixels it does not hold";
    // The load step after reading must cope with a refused texture: it has no pixels, so nothing
    // may be sent to the device.
    loaded->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(LastUpload("3D"), nullptr);

    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(4, 4, 2, kFormatRGBA8_UNorm, 0, 1));
    BinaryWrite arrayWriter;
    array->VirtualTransfer(arrayWriter);
    TypeTree arrayTree;
    TypeTreeGenerate arrayGenerate(arrayTree);
    array->VirtualTransfer(arrayGenerate);
    // Cut the last pixels and the stream information off.
    Texture2DArray* arrayLoaded = Make<Texture2DArray>();
    LogCapture arrayLog;
    // The type tree is complete and only the bytes end early, by 40, so the read runs out of data
    // instead of meeting a wrong description.
    SafeBinaryRead arrayReader(arrayTree, arrayWriter.GetData(), arrayWriter.GetSize() - 40);
    arrayLoaded->VirtualTransfer(arrayReader);
    // Ends in the same state as the refused volume: no pixels, and no depth that claims some.
    EXPECT_EQ(arrayLoaded->GetImageDataPointer(), nullptr);
    EXPECT_EQ(arrayLoaded->GetDataDepth(), 0);
}

// A texture that is not readable gives its pixels up at the upload; asking it to update again
// must not send a pixel-less buffer to the device.
TEST_F(ElementTextureTest, EveryKindSendsNothingOnceItGaveUpItsPixels)
{
    struct Case
    {
        const char* kind;
        // The shared base type lets one loop put all three kinds through the same steps.
        ElementTexture* texture;
    };
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, kFormatRGBA8_UNorm, 0, 1));
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(2, 2, 3, kFormatRGBA8_UNorm, 0, 1));
    CubemapArray* cubes = Make<CubemapArray>();
    ASSERT_TRUE(cubes->InitTexture(2, 2, 1, kFormatRGBA8_UNorm, 0, 1));
    const Case cases[] = {{"3D", volume}, {"2DArray", array}, {"CubeArray", cubes}};
    for (const Case& c : cases)
    {
        c.texture->SetIsReadable(false);
        // The first update uploads the pixels and then gives them up; the assert makes sure of
        // that, as the rest of the loop would prove nothing otherwise.
        c.texture->UpdateImageData(false);
        ASSERT_EQ(c.texture->GetImageDataPointer(), nullptr) << c.kind;
        // Counted after the first upload, so any growth comes from the second update alone.
        const size_t uploads = m_Device->kindUploads.size();
        // Passing true also asks for the mips to be rebuilt, which must not touch the buffer that
        // is gone.
        c.texture->UpdateImageData(true);
        EXPECT_EQ(m_Device->kindUploads.size(), uploads) << c.kind;
        // The texture still counts as uploaded, since the device has the pixels from the first
        // update even though the object holds none.
        EXPECT_TRUE(c.texture->IsUploadedToGfxDevice()) << c.kind;
        EXPECT_FALSE(c.texture->HasTextureData()) << c.kind;
    }
}
} // namespace volume_and_array_tests
