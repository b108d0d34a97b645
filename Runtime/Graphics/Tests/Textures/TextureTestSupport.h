/*
 * Lets a test set what the graphics side reports and then look at what reached it. The device
 * overrides note their arguments first and then call NullGfxDevice, so the null behaviour stays
 * and the test reads plain vectors and counters. The base fixture saves the capabilities before
 * anything changes them, installs the device and notes the id of each texture it makes; its
 * teardown destroys the textures, then the device, and then puts the capabilities back. The
 * colour-space fixture wraps these steps and answers the global query from a static value.
 */
#pragma once
// What the texture tests share: a null device that keeps the sampler records and uploads it is
// handed, installed for the test and removed after it (with the capabilities record restored),
// and a texture class whose size, dimension and mip count a test sets.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

// Records pile up over a whole test, so a test that looks at entry 0 after several uploads has to
// clear the vector in between.
class TextureRecordingDevice : public NullGfxDevice
{
public:
    struct Sampler
    {
        TextureID id;
        GfxTextureSamplerSettings settings;
    };
    struct Upload
    {
        TextureID id;
        // An own copy of the pixels, so a test can compare them after the source buffer has
        // changed or gone.
        std::vector<uint8_t> bytes;
        int width, height;
        GraphicsFormat format;
        int mipCount;
        uint32_t flags;
    };

    void SetTextureParams(TextureID texture, const GfxTextureSamplerSettings& settings) override
    {
        samplers.push_back({texture, settings});
        NullGfxDevice::SetTextureParams(texture, settings);
    }
    void UploadTexture2D(TextureID id, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         GraphicsFormat format, int mipCount, uint32_t flags) override
    {
        // Reads dataSize bytes straight from data, without the null check that Bytes makes for the
        // other kinds. The dimension argument is passed on but not kept.
        uploads.push_back({id, std::vector<uint8_t>(data, data + dataSize), width, height, format, mipCount, flags});
        NullGfxDevice::UploadTexture2D(id, dimension, data, dataSize, width, height, format, mipCount, flags);
    }

    // The uploads of the other kinds: the call, the sizes it was given and the bytes.
    struct KindUpload
    {
        std::string kind;
        TextureID id;
        std::vector<uint8_t> bytes;
        // The meaning of elementSize depends on the kind: the bytes of one face for cubes and cube
        // arrays, of one element for 2D arrays, and 0 for volumes. For arrays depth is the number
        // of elements, and for cube arrays the number of cubes, not faces.
        int dataSize, elementSize, width, height, depth;
        GraphicsFormat format;
        int mipCount;
        uint32_t flags;
    };
    void UploadTextureCube(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           GraphicsFormat format, int mipCount, uint32_t flags) override
    {
        // A cube call carries a single size, which is noted as width and height, with the six
        // faces as depth.
        kindUploads.push_back({"cube", id, Bytes(data, dataSize), dataSize, faceDataSize, size, size, 6, format,
                               mipCount, flags});
        NullGfxDevice::UploadTextureCube(id, data, dataSize, faceDataSize, size, format, mipCount, flags);
    }
    void UploadTexture3D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                         GraphicsFormat format, int mipCount, uint32_t flags) override
    {
        kindUploads.push_back(
            {"3D", id, Bytes(data, dataSize), dataSize, 0, width, height, depth, format, mipCount, flags});
        NullGfxDevice::UploadTexture3D(id, data, dataSize, width, height, depth, format, mipCount, flags);
    }
    void UploadTexture2DArray(TextureID id, const uint8_t* data, int dataSize, int width, int height, int depth,
                              GraphicsFormat format, int mipCount, uint32_t flags) override
    {
        // Here dataSize covers one element only, so the copy takes dataSize times depth bytes. The
        // product is widened first because it can pass the int range: 4096 x 4096 texels of 4
        // bytes are 67108864 bytes, and 32 such elements reach 2^31.
        kindUploads.push_back({"2DArray", id, Bytes(data, int64_t(dataSize) * depth), dataSize, dataSize, width,
                               height, depth, format, mipCount, flags});
        NullGfxDevice::UploadTexture2DArray(id, data, dataSize, width, height, depth, format, mipCount, flags);
    }
    void UploadTextureCubeArray(TextureID id, const uint8_t* data, int dataSize, int faceDataSize, int size, int count,
                                GraphicsFormat format, int mipCount, uint32_t flags) override
    {
        // Unlike the 2D array call, dataSize is taken as the size of the whole data and is not
        // multiplied by the count.
        kindUploads.push_back({"CubeArray", id, Bytes(data, dataSize), dataSize, faceDataSize, size, size, count,
                               format, mipCount, flags});
        NullGfxDevice::UploadTextureCubeArray(id, data, dataSize, faceDataSize, size, count, format, mipCount, flags);
    }
    void CopyTexture(TextureID src, TextureID dst) override
    {
        // The zeros fill the places a whole copy has no value for; their order is that of the
        // members of Copy, so a new member there shifts the values in all three copy records.
        copies.push_back({"whole", src, dst, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        NullGfxDevice::CopyTexture(src, dst);
    }
    void CopyTextureRegion(TextureID src, int srcElement, int srcMip, int srcMipCount, TextureID dst, int dstElement,
                           int dstMip) override
    {
        copies.push_back({"element", src, dst, srcElement, srcMip, srcMipCount, dstElement, dstMip, 0, 0, 0, 0, 0});
        NullGfxDevice::CopyTextureRegion(src, srcElement, srcMip, srcMipCount, dst, dstElement, dstMip);
    }
    void CopyTextureRect(TextureID src, int srcElement, int srcMip, int x, int y, int width, int height, TextureID dst,
                         int dstElement, int dstMip, int dstX, int dstY) override
    {
        // The 0 after srcMip stands in the place of srcMipCount, which this call does not have.
        // The height is passed on but not recorded, so a test cannot check it here.
        copies.push_back({"rect", src, dst, srcElement, srcMip, 0, dstElement, dstMip, x, y, width, dstX, dstY});
        NullGfxDevice::CopyTextureRect(src, srcElement, srcMip, x, y, width, height, dst, dstElement, dstMip, dstX,
                                       dstY);
    }
    struct Copy
    {
        std::string kind;
        TextureID src, dst;
        int srcElement, srcMip, srcMipCount, dstElement, dstMip, x, y, width, dstX, dstY;
    };
    std::vector<KindUpload> kindUploads;
    std::vector<Copy> copies;

    static std::vector<uint8_t> Bytes(const uint8_t* data, int64_t size)
    {
        // A null pointer or a size of zero or less gives an empty vector, so an upload without
        // pixels can still be recorded.
        return data != nullptr && size > 0 ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
    }

    void* AsyncUploadCreate(TextureID id, GraphicsFormat format, int width, int height, int mipCount,
                            uint32_t flags) override
    {
        // Counts the requests, not the successes: a call for which the null device returns null is
        // counted too.
        ++asyncCreates;
        return NullGfxDevice::AsyncUploadCreate(id, format, width, height, mipCount, flags);
    }

    bool ReadbackImage(int left, int bottom, int right, int top, ImageReference& image) override
    {
        // Noted before the read, so the values are there even when it fails. The width is the
        // difference of the edges: left 8 and right 24 give 16.
        lastReadLeft = left;
        lastReadWidth = right - left;
        return NullGfxDevice::ReadbackImage(left, bottom, right, top, image);
    }

    // The value -1 means that no read has been asked for yet.
    int lastReadLeft = -1;
    int lastReadWidth = -1;
    std::vector<Sampler> samplers;
    std::vector<Upload> uploads;
    int asyncCreates = 0;
};

// A texture of a size, dimension and mip count the test chooses; it notes the reloads asked of
// it.
class SizedTestTexture : public Texture
{
    DECLARE_OBJECT_CLASS(SizedTestTexture, Texture)

public:
    SizedTestTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}
    ~SizedTestTexture() override = default;

    // Size, dimension and the flags below come from public fields, so a test can change what the
    // texture reports at any time without a pixel buffer.
    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    int GetDimension() const override { return dimension; }
    bool IsReadable() const override { return readable; }
    bool GetIgnoreMasterTextureLimit() const override { return ignoreLimit; }
    bool IsReloadable() const override { return reloadable; }
    // Neither this nor the upload calls the base or the device. They only append to steps, so a
    // reload reads there as an unload entry followed by "upload".
    void UnloadFromGfxDevice(bool force) override { steps.push_back(force ? "unload forced" : "unload"); }
    void UploadToGfxDevice() override { steps.push_back("upload"); }
    // The mip count is kept by the base, unlike the size, so it needs a call instead of a field.
    void SetMips(int count) { SetMipCount(count); }

    int width = 64;
    int height = 64;
    int dimension = 2;
    bool readable = true;
    bool ignoreLimit = false;
    bool reloadable = true;
    std::vector<std::string> steps;
};

// Installs a TextureRecordingDevice for each test and destroys the textures it made.
class TextureDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // A copy by value, taken before the assert below: gtest runs TearDown even when SetUp
        // stops there, and TearDown writes this copy back.
        m_SavedCaps = GetGraphicsCaps();
        // A device left installed by an earlier test would be mixed up with this one, so the test
        // stops here.
        ASSERT_FALSE(IsGfxDevice());
        SetGfxThreadingMode(0);
        // The fixture keeps the pointer for access to the records but never deletes it;
        // DestroyGfxDevice in TearDown ends its use.
        m_Device = TEVRA_NEW(TextureRecordingDevice, kMemGfxDevice)();
        InstallGfxDevice(*m_Device);
    }
    void TearDown() override
    {
        // Ids are kept instead of pointers, so a texture the test has already destroyed is looked
        // up, not found and skipped. The textures go while the device is still installed, since
        // destroying one may call it.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        DestroyGfxDevice();
        // The function returns a reference to the global record, so this assignment undoes every
        // capability a test changed.
        GetGraphicsCaps() = m_SavedCaps;
    }

    SizedTestTexture* MakeTexture(int width = 64, int height = 64, int mips = 1)
    {
        // Sets the description only: no pixels are made. The noted id hands the texture to
        // TearDown, so the caller need not destroy it.
        SizedTestTexture* texture = CreateObjectFromCode<SizedTestTexture>();
        texture->width = width;
        texture->height = height;
        texture->SetMips(mips);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }

    TextureRecordingDevice& Device() { return *m_Device; }
    // The null device's capabilities: volume textures, 2D arrays and cube arrays of 2048 slices,
    // up to 16384 wide, and its format table.
    static void GiveElementTextureSupport()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // The fill comes first, so the values set after it stand whatever it writes. The shader
        // flags are added to those already there.
        FillNullGfxDeviceCaps(caps);
        caps.has3DTextures = true;
        caps.has2DArrayTextures = true;
        caps.shaderCapsFlags |= kShaderCaps2DArrays | kShaderCapsCubeArrays;
        // A cube takes six slices, so 2048 slices hold at most 341 cubes.
        caps.maxTextureArraySlices = 2048;
        caps.maxTextureSize = 16384;
        caps.npotSupport = 2;
    }

    TextureRecordingDevice* m_Device = nullptr;
    std::vector<int32_t> m_Made;
    GraphicsCaps m_SavedCaps;
};

// The recording device with element-texture support and a project colour space the test sets
// (s_ColorSpace: 0 gamma, 1 linear; 0 at the start of each test); the colour-space query it
// replaced is back after the test.
class ColorSpaceTextureDeviceTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it saves the capabilities that GiveElementTextureSupport
        // changes below; in the other order the changed ones would be restored.
        TextureDeviceTest::SetUp();
        m_SavedQuery = GetActiveColorSpaceQuery();
        SetActiveColorSpaceQuery(&QueryColorSpace);
        // The value is static and would otherwise carry over from the previous test.
        s_ColorSpace = 0;
        GiveElementTextureSupport();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the query first, then the device and capabilities.
        SetActiveColorSpaceQuery(m_SavedQuery);
        TextureDeviceTest::TearDown();
    }
    static int QueryColorSpace() { return s_ColorSpace; }

    // Static because the query takes no arguments and so has no fixture to ask; inline lets the
    // header define it for every test file that includes it.
    inline static int s_ColorSpace = 0;
    ActiveColorSpaceQuery m_SavedQuery = nullptr;
};
