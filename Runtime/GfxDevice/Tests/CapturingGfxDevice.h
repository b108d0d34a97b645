/*
 * Records the arguments of selected device calls, then passes each call on to NullGfxDevice so
 * that the base class still does its own work. Pointed-to arrays are copied into vectors, so a
 * test can compare them after the caller's memory is gone. The vectors grow in call order and are
 * not cleared here, so a test reads them by index or starts with a fresh device. A small scope
 * type swaps the global main-thread device, which lets code that looks the device up globally
 * reach the recorder.
 */
#pragma once
// A null device that keeps what batch and instanced drawing hand it: constant-buffer bindings and
// uploads, the "tevra_BaseInstanceID" of every applied sheet (-1 when absent), draw ranges and
// world matrices with their transform types, and the length of every run of draws for several
// worlds.
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class CapturingDevice : public NullGfxDevice
{
public:
    struct Binding
    {
        std::vector<uint64_t> keys;
        std::vector<uint64_t> previous;
        int instances;
    };
    struct Upload
    {
        uint64_t key;
        std::vector<uint8_t> bytes;
    };

    void SetConstantBufferBindings(const uint64_t* keys, const uint64_t* previousKeys, uint64_t count,
                                   int instances) override
    {
        // Both arrays are read for count entries, so the two vectors of a binding have equal
        // length and entry i of one belongs to entry i of the other.
        bindings.push_back(Binding{std::vector<uint64_t>(keys, keys + count),
                                   std::vector<uint64_t>(previousKeys, previousKeys + count), instances});
        NullGfxDevice::SetConstantBufferBindings(keys, previousKeys, count, instances);
    }
    void UpdateConstantBuffer(uint64_t key, const void* data, uint64_t size) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        uploads.push_back(Upload{key, std::vector<uint8_t>(bytes, bytes + size)});
        NullGfxDevice::UpdateConstantBuffer(key, data, size);
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        const uint32_t offset =
            properties.FindPropertyOffset(FastPropertyName::FromName("tevra_BaseInstanceID").index, kShaderPropFloat);
        float value = -1.0f;
        // GetValueBytes is indexed by a byte offset, and memcpy reads the float there without
        // asking for alignment.
        if (offset != ShaderPropertySheet::kNotFound)
            std::memcpy(&value, properties.GetValueBytes() + offset, 4);
        baseInstanceIDs.push_back(value);
        NullGfxDevice::SetShaderPropertiesCopied(properties);
    }
    void SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType) override
    {
        // The two vectors are pushed together: entry i of worldMatrices belongs to entry i of
        // transformTypes, but not to entry i of draws.
        worldMatrices.push_back(world);
        transformTypes.push_back(transformType);
        NullGfxDevice::SetWorldMatrixAndType(world, transformType);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        // Ranges of successive calls are flattened into one list, while drawStreams gains one
        // entry a call. A call with two ranges adds two draws and one stream list, so their
        // indices match only while calls have one range each.
        draws.insert(draws.end(), ranges, ranges + rangeCount);
        drawStreams.emplace_back(vertexBuffers, vertexBuffers + streamCount);
        NullGfxDevice::DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }

    void DrawBuffersForWorlds(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers,
                              const uint32_t* strides, int streamCount, const DrawBuffersRange& range,
                              VertexDeclaration* declaration, const Matrix4x4f* const* worlds,
                              const uint32_t* transformTypes, int count) override
    {
        worldRuns.push_back(count);
        NullGfxDevice::DrawBuffersForWorlds(indexBuffer, indexStride, vertexBuffers, strides, streamCount, range,
                                            declaration, worlds, transformTypes, count);
    }

    std::vector<Binding> bindings;
    std::vector<Upload> uploads;
    std::vector<float> baseInstanceIDs;
    std::vector<DrawBuffersRange> draws;
    // The vertex streams of each DrawBuffers call.
    std::vector<std::vector<GfxBuffer*>> drawStreams;
    std::vector<Matrix4x4f> worldMatrices;
    std::vector<uint32_t> transformTypes;
    // The number of worlds of each DrawBuffersForWorlds call.
    std::vector<int> worldRuns;
};

// Installs a device as the main-thread device for a test and puts the previous one back.
class MainDeviceScope
{
public:
    // The initializer reads the global before the body overwrites it; the other way round the
    // destructor would reinstall the test's device.
    explicit MainDeviceScope(GfxDevice& device) : m_Previous(gfx_device_detail::g_MainGfxDevice)
    {
        SetGfxDevice(&device);
    }
    ~MainDeviceScope() { SetGfxDevice(m_Previous); }
    MainDeviceScope(const MainDeviceScope&) = delete;
    MainDeviceScope& operator=(const MainDeviceScope&) = delete;

private:
    // Not owned. It has to outlive the scope, as does the device passed in, because the global
    // points at it again afterwards.
    GfxDevice* m_Previous;
};
