#pragma once
// Render surfaces (one colour or depth image a device draws into), the set of surfaces bound as
// render targets, and render passes: attachments and the sub-passes that write and read them.
// A back end appends its own fields to RenderSurfaceBase (GetRenderSurfaceRecordSize).
#include <cstdint>
#include <cstring>
#include "Runtime/Containers/DynamicArray.h"

typedef uint32_t TextureID;

enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateMipmap = 1u << 1,
    kSurfaceCreateNoTexture = 1u << 6,    // the record stands for no texture (a depth-less target)
    kSurfaceCreateDynamicScale = 1u << 8, // follows the surface scale registry
    kSurfaceCreateNoScaleDepth = 1u << 12,
    kSurfaceCreateNoStore = 1u << 13, // contents need not be kept
    // The device's own mark, never a creation flag: the native surface could not be made.
    kSurfaceCreateFailed = 1u << 31,
};

enum RenderBufferLoadAction : uint8_t
{
    kLoadActionLoad = 0,
    kLoadActionClear = 1,
    kLoadActionDontCare = 2,
};

enum RenderBufferStoreAction : uint8_t
{
    kStoreActionStore = 0,
    kStoreActionResolve = 1,
    kStoreActionStoreAndResolve = 2,
    kStoreActionDontCare = 3,
};

// A plain record (a class because the shell and the platform layer declare it so).
class RenderSurfaceBase
{
public:
    TextureID textureID;
    uint16_t width, height;
    uint16_t scaledWidth, scaledHeight;
    uint16_t depth;
    uint8_t samples;
    uint8_t mipCount;
    uint32_t flags;
    uint32_t dimension; // 3: volume
    uint8_t loadAction;
    uint8_t storeAction;
    uint8_t colorSurface; // 1 colour, 0 depth
    uint8_t backBuffer;
    RenderSurfaceBase* resolveSurface;
};

enum GfxRenderTargetFlags : uint32_t
{
    kRenderTargetFromPassEmulation = 0x20,
    kRenderTargetReadOnlyDepth = 0x40,
};

constexpr int kMaxColorRenderTargets = 8;

struct GfxRenderTargetSetup
{
    RenderSurfaceBase* color[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    uint32_t colorCount = 0;
    int32_t cubeFace = 0;
    int32_t mipLevel = 0;
    int32_t depthSlice = 0;
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxColorRenderTargets] = {};
    uint8_t colorStoreAction[kMaxColorRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

struct RenderPassSetup
{
    struct SubPass
    {
        int inputs[kMaxColorRenderTargets];
        int inputCount;
        int colors[kMaxColorRenderTargets];
        int colorCount;
        bool readOnlyDepth;
    };

    struct Attachment
    {
        RenderSurfaceBase* surface;
        int32_t loadAction;
        int32_t storeAction;
        // A colour for colour attachments; a float depth then a 32-bit stencil for depth.
        uint8_t clearValue[16];
        // Bits 28 to 31 mip level, 20 to 27 cube face (signed byte), 0 to 19 depth slice (signed).
        uint32_t target;

        int MipLevel() const { return static_cast<int>(target >> 28); }
        int CubeFace() const { return static_cast<int8_t>((target >> 20) & 0xFF); }
        int DepthSlice() const { return static_cast<int32_t>(target << 12) >> 12; }
        float ClearDepth() const
        {
            float value;
            memcpy(&value, clearValue, sizeof(value));
            return value;
        }
        uint32_t ClearStencil() const
        {
            uint32_t value;
            memcpy(&value, clearValue + 4, sizeof(value));
            return value;
        }
    };

    RenderPassSetup() : subPasses(kMemGfxDevice), attachments(kMemGfxDevice) {}

    dynamic_array<SubPass> subPasses;
    dynamic_array<Attachment> attachments;
    int depthAttachment = -1;
};
