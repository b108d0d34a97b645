#pragma once
// Draw-call and fixed-function values of render command encoders, with Metal's own values.
#include <cstdint>

enum MTLPrimitiveType : uint32_t
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4,
};

enum MTLIndexType : uint32_t
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};

enum MTLCullMode : uint32_t
{
    MTLCullModeNone = 0,
    MTLCullModeFront = 1,
    MTLCullModeBack = 2,
};

enum MTLWinding : uint32_t
{
    MTLWindingClockwise = 0,
    MTLWindingCounterClockwise = 1,
};

enum MTLTriangleFillMode : uint32_t
{
    MTLTriangleFillModeFill = 0,
    MTLTriangleFillModeLines = 1,
};

enum MTLDepthClipMode : uint32_t
{
    MTLDepthClipModeClip = 0,
    MTLDepthClipModeClamp = 1,
};

enum MTLVisibilityResultMode : uint32_t
{
    MTLVisibilityResultModeDisabled = 0,
    MTLVisibilityResultModeBoolean = 1,
    MTLVisibilityResultModeCounting = 2,
};

// A bit set of pipeline stages (fence waits and updates).
enum MTLRenderStages : uint32_t
{
    MTLRenderStageVertex = 1u << 0,
    MTLRenderStageFragment = 1u << 1,
};

enum MTLBlendFactor : uint32_t
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
    MTLBlendFactorSourceColor = 2,
    MTLBlendFactorOneMinusSourceColor = 3,
    MTLBlendFactorSourceAlpha = 4,
    MTLBlendFactorOneMinusSourceAlpha = 5,
    MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7,
    MTLBlendFactorDestinationAlpha = 8,
    MTLBlendFactorOneMinusDestinationAlpha = 9,
    MTLBlendFactorSourceAlphaSaturated = 10,
    MTLBlendFactorBlendColor = 11,
    MTLBlendFactorOneMinusBlendColor = 12,
    MTLBlendFactorBlendAlpha = 13,
    MTLBlendFactorOneMinusBlendAlpha = 14,
};

enum MTLBlendOperation : uint32_t
{
    MTLBlendOperationAdd = 0,
    MTLBlendOperationSubtract = 1,
    MTLBlendOperationReverseSubtract = 2,
    MTLBlendOperationMin = 3,
    MTLBlendOperationMax = 4,
};

// A bit set.
enum MTLColorWriteMask : uint32_t
{
    MTLColorWriteMaskNone = 0,
    MTLColorWriteMaskAlpha = 0x1,
    MTLColorWriteMaskBlue = 0x2,
    MTLColorWriteMaskGreen = 0x4,
    MTLColorWriteMaskRed = 0x8,
    MTLColorWriteMaskAll = 0xF,
};

enum MTLPrimitiveTopologyClass : uint32_t
{
    MTLPrimitiveTopologyClassUnspecified = 0,
    MTLPrimitiveTopologyClassPoint = 1,
    MTLPrimitiveTopologyClassLine = 2,
    MTLPrimitiveTopologyClassTriangle = 3,
};

struct MTLViewport
{
    double originX = 0.0;
    double originY = 0.0;
    double width = 0.0;
    double height = 0.0;
    double znear = 0.0;
    double zfar = 1.0;
};

struct MTLScissorRect
{
    uint64_t x = 0;
    uint64_t y = 0;
    uint64_t width = 0;
    uint64_t height = 0;
};
