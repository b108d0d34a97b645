#pragma once
// The fixed records that commands carry, written by the client and read in place by the worker.
// Their sizes are part of the command format.
#include <cstdint>
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Color.h"

struct GfxClearCommand
{
    uint32_t flags;
    ColorRGBAf color;
    float depth;
    uint32_t stencil;
};
static_assert(sizeof(GfxClearCommand) == 28, "command format");

// Surface creation: the native format, the client surface record, and the record's description
// as it was when the command was written. The render thread describes the real surface from this
// copy, never from the client record, which the engine's thread goes on writing.
struct GfxCreateSurfaceCommand
{
    uint32_t format;
    uint64_t surface;
    RenderSurfaceBase description;
};
static_assert(sizeof(GfxCreateSurfaceCommand) == 56, "command format");

// Aliasing a surface to a texture: the client surface record, the texture, and the description
// to copy into the real record (as for creation).
struct GfxAliasSurfaceCommand
{
    uint64_t surface;
    uint32_t texture;
    uint32_t padding;
    RenderSurfaceBase description;
};
static_assert(sizeof(GfxAliasSurfaceCommand) == 56, "command format");

// Usage flags of a surface: the client surface record and the flags.
struct GfxSurfaceUsageCommand
{
    uint64_t surface;
    uint32_t flags;
    uint32_t padding;
};
static_assert(sizeof(GfxSurfaceUsageCommand) == 16, "command format");

struct GfxPresentCommand
{
    uint8_t signal; // bit 0: signal the client when done
    uint8_t padding[3];
    int32_t presentParam; // -1: the default present
    int32_t presentNumber;
};
static_assert(sizeof(GfxPresentCommand) == 12, "command format");

// Texture uploads: the operation's arguments other than the data, in order, then the data block.
struct GfxUploadTexture2DCommand
{
    uint32_t id;
    int32_t dimension;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    uint32_t format;
    int32_t mipCount;
    uint32_t flags;
    uint32_t reserved;
};
static_assert(sizeof(GfxUploadTexture2DCommand) == 36, "command format");

struct GfxUploadTextureSubData2DCommand
{
    uint32_t id;
    int32_t dataSize;
    int32_t mip, x, y, width, height;
    uint32_t format;
    uint32_t flags;
};
static_assert(sizeof(GfxUploadTextureSubData2DCommand) == 36, "command format");

// Cube, volume and array uploads share one record: the size arguments in the operation's order.
struct GfxUploadTextureCommand
{
    uint32_t id;
    int32_t dataSize;
    int32_t sizes[4];
    uint32_t format;
    int32_t mipCount;
    uint32_t flags;
};
static_assert(sizeof(GfxUploadTextureCommand) == 36, "command format");

struct GfxCreateExternalTextureCommand
{
    uint32_t id;
    int32_t format, flags, width, height;
    uint64_t result; // address of the 8-byte result
};
static_assert(sizeof(GfxCreateExternalTextureCommand) == 32, "command format");

// New contents of an external texture: the values in order, with the length of the data block
// that follows when it is not 0.
struct GfxUpdateExternalTextureCommand
{
    uint32_t id;
    uint32_t value1, value2, value3;
    uint32_t dataSize;
    uint32_t value4;
};
static_assert(sizeof(GfxUpdateExternalTextureCommand) == 24, "command format");

// A synchronous image read: the rectangle's edges, the destination image and the byte the render
// thread stores the result in before it acknowledges.
struct alignas(8) GfxReadbackImageCommand
{
    int32_t left, bottom, right, top;
    uint64_t image;
    uint64_t result;
};
static_assert(sizeof(GfxReadbackImageCommand) == 32, "command format");

// The programs of a pass: per shader stage the program and its parameters (0 for none). Each
// present stage's prepared values follow, as a u32 length and the bytes.
struct GfxSetShadersCommand
{
    uint64_t programs[6];
    uint64_t parameters[6];
};
static_assert(sizeof(GfxSetShadersCommand) == 96, "command format");

struct GfxUpdateConstantBufferCommand
{
    uint64_t key;
    uint64_t size;
};

struct GfxUpdateConstantBuffersCommand
{
    JobFence fence;
    uint64_t count;
};
static_assert(sizeof(GfxUpdateConstantBuffersCommand) == 24, "command format");

// Buffer contents: the client's buffer, the flags, whether the data block follows.
struct GfxUploadBufferCommand
{
    uint64_t buffer;
    uint32_t flags;
    uint32_t hasData;
};
static_assert(sizeof(GfxUploadBufferCommand) == 16, "command format");

// A staged write: the buffer, where it starts and how many bytes follow.
struct GfxBufferWriteCommand
{
    uint64_t buffer;
    uint64_t offset;
    uint64_t size;
};
static_assert(sizeof(GfxBufferWriteCommand) == 24, "command format");

struct GfxUpdateBufferSubRangesCommand
{
    uint64_t buffer;
    uint32_t flags;
    uint32_t count;
    uint64_t begin;
    uint64_t end;
};
static_assert(sizeof(GfxUpdateBufferSubRangesCommand) == 32, "command format");

// Size of the global constant-buffer block that SetGlobalConstantBufferData passes.
constexpr uint32_t kGfxGlobalConstantBufferSize = 80;

// ExecutePlatformContexts: the values, then count context addresses.
struct GfxExecutePlatformContextsCommand
{
    uint32_t count;
    uint64_t value1;
    uint64_t value2;
    uint32_t value3;
    uint32_t value4;
    uint64_t value5;
    uint32_t value6;
};
static_assert(sizeof(GfxExecutePlatformContextsCommand) == 48, "the platform-context record is 48 bytes");

// ExecuteCallbackWithData: the callback's record of four 8-byte fields, copied whole; a surface
// in the second field is the client's record until the render thread puts the real one there.
struct GfxCallbackWithDataCommand
{
    uint32_t given; // 0: the callback was given no record
    uint32_t padding;
    uint64_t fields[4];
};
static_assert(sizeof(GfxCallbackWithDataCommand) == 40, "the callback record is 32 bytes after its flag");
