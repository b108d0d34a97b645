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
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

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
        uploads.push_back({id, std::vector<uint8_t>(data, data + dataSize), width, height, format, mipCount, flags});
        NullGfxDevice::UploadTexture2D(id, dimension, data, dataSize, width, height, format, mipCount, flags);
    }

    void* AsyncUploadCreate(TextureID id, GraphicsFormat format, int width, int height, int mipCount,
                            uint32_t flags) override
    {
        ++asyncCreates;
        return NullGfxDevice::AsyncUploadCreate(id, format, width, height, mipCount, flags);
    }

    bool ReadbackImage(int left, int bottom, int right, int top, ImageReference& image) override
    {
        lastReadLeft = left;
        lastReadWidth = right - left;
        return NullGfxDevice::ReadbackImage(left, bottom, right, top, image);
    }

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

    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    int GetDimension() const override { return dimension; }
    bool IsReadable() const override { return readable; }
    bool GetIgnoreMasterTextureLimit() const override { return ignoreLimit; }
    bool IsReloadable() const override { return reloadable; }
    void UnloadFromGfxDevice(bool force) override { steps.push_back(force ? "unload forced" : "unload"); }
    void UploadToGfxDevice() override { steps.push_back("upload"); }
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
        m_SavedCaps = GetGraphicsCaps();
        ASSERT_FALSE(IsGfxDevice());
        SetGfxThreadingMode(0);
        m_Device = TEVRA_NEW(TextureRecordingDevice, kMemGfxDevice)();
        InstallGfxDevice(*m_Device);
    }
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }

    SizedTestTexture* MakeTexture(int width = 64, int height = 64, int mips = 1)
    {
        SizedTestTexture* texture = CreateObjectFromCode<SizedTestTexture>();
        texture->width = width;
        texture->height = height;
        texture->SetMips(mips);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }

    TextureRecordingDevice& Device() { return *m_Device; }

    TextureRecordingDevice* m_Device = nullptr;
    std::vector<int32_t> m_Made;
    GraphicsCaps m_SavedCaps;
};
