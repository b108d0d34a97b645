#pragma once
// A batched draw on the OpenGL ES device (GfxDeviceGLES::DrawBuffersBatched): items drawn one
// after another with the current program, each with its block of per-item constants (a range of
// one shared uniform buffer), optionally a GPU buffer and vertex-stage textures of its own, and
// geometry whose per-instance array is drawn in chunks that each fit one uniform block.
//
//   BatchGeometryGLES mesh{indices, 2, vertices, declaration, range, 300, 64, instanceData};
//   BatchItemGLES item;
//   item.geometry = &mesh;
//   BatchDrawGLES batch;
//   batch.items = &item;
//   batch.itemCount = 1;
//   batch.instanceArrayBinding = BatchDrawGLES::MakeBinding(1);
//   device.DrawBuffersBatched(batch);
#include <cstdint>
#include "Runtime/GfxDevice/DrawBuffersRange.h"

class GfxBuffer;
class VertexDeclaration;
struct GfxTextureParam;

// What an item draws: one range of one vertex stream (and index buffer), and its per-instance
// array (arrayCount elements of arrayElementSize bytes; none when arrayCount is 0).
struct BatchGeometryGLES
{
    GfxBuffer* indexBuffer = nullptr;
    int indexStride = 2;
    GfxBuffer* vertexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
    DrawBuffersRange range;
    uint32_t arrayCount = 0;
    uint32_t arrayElementSize = 0;
    const void* arrayData = nullptr;
};

struct BatchItemGLES
{
    // Bit 0: the item's own buffer and vertex-stage textures are bound; bit 2: the item's
    // winding is flipped (an odd number of negative scale axes).
    static constexpr uint32_t kOwnResources = 1;
    static constexpr uint32_t kFlipped = 4;

    uint32_t flags = 0;
    const BatchGeometryGLES* geometry = nullptr;
    const GfxTextureParam* fragmentTextures = nullptr;
    int fragmentTextureCount = 0;
    const GfxTextureParam* vertexTextures = nullptr;
    int vertexTextureCount = 0;
    GfxBuffer* ownBuffer = nullptr;
};

struct BatchDrawGLES
{
    // A binding word: bit 25 enables it, bits 4 to 7 give the uniform-buffer binding slot.
    static constexpr uint32_t kBindingEnabled = 0x2000000u;
    static constexpr uint32_t MakeBinding(uint32_t slot) { return kBindingEnabled | ((slot & 0xFu) << 4); }
    static bool IsEnabled(uint32_t binding) { return (binding & kBindingEnabled) != 0; }
    static int SlotOf(uint32_t binding) { return int((binding >> 4) & 0xFu); }

    const BatchItemGLES* items = nullptr;
    uint32_t itemCount = 0;
    // itemCount blocks of constantSize bytes, one after another.
    const void* constants = nullptr;
    uint32_t constantSize = 0;
    // Each item's own buffer; the per-item constants; the per-instance arrays.
    uint32_t itemBufferBinding = 0;
    uint32_t itemConstantBinding = 0;
    uint32_t instanceArrayBinding = 0;
};
