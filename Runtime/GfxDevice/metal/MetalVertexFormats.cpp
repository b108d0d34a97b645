#include "Runtime/GfxDevice/metal/MetalVertexFormats.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

namespace
{
// Rows: engine vertex formats; columns: component counts 1 to 4.
constexpr MTLVertexFormat kMetalVertexFormats[kVertexFormatCount][4] = {
    {MTLVertexFormatFloat, MTLVertexFormatFloat2, MTLVertexFormatFloat3, MTLVertexFormatFloat4},
    {MTLVertexFormatInvalid, MTLVertexFormatHalf2, MTLVertexFormatHalf3, MTLVertexFormatHalf4},
    {MTLVertexFormatInvalid, MTLVertexFormatUChar2Normalized, MTLVertexFormatUChar3Normalized,
     MTLVertexFormatUChar4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatChar2Normalized, MTLVertexFormatChar3Normalized,
     MTLVertexFormatChar4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatUShort2Normalized, MTLVertexFormatUShort3Normalized,
     MTLVertexFormatUShort4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatShort2Normalized, MTLVertexFormatShort3Normalized,
     MTLVertexFormatShort4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatUChar2, MTLVertexFormatUChar3, MTLVertexFormatUChar4},
    {MTLVertexFormatInvalid, MTLVertexFormatChar2, MTLVertexFormatChar3, MTLVertexFormatChar4},
    {MTLVertexFormatInvalid, MTLVertexFormatUShort2, MTLVertexFormatUShort3, MTLVertexFormatUShort4},
    {MTLVertexFormatInvalid, MTLVertexFormatShort2, MTLVertexFormatShort3, MTLVertexFormatShort4},
    {MTLVertexFormatUInt, MTLVertexFormatUInt2, MTLVertexFormatUInt3, MTLVertexFormatUInt4},
    {MTLVertexFormatInt, MTLVertexFormatInt2, MTLVertexFormatInt3, MTLVertexFormatInt4},
};

struct MetalDataTypeShape
{
    uint32_t componentBytes;
    uint32_t components; // vector length times columns
    MTLVertexFormat vertexFormat;
};

// Scalars and vectors of a component type, in Metal's order (scalar, 2, 3, 4).
constexpr MetalDataTypeShape Vector(uint32_t bytes, uint32_t length, MTLVertexFormat format)
{
    return {bytes, length, format};
}

// Float3 (3) to Bool4 (56).
constexpr MetalDataTypeShape kDataTypeShapes[] = {
    Vector(4, 1, MTLVertexFormatFloat),
    Vector(4, 2, MTLVertexFormatFloat2),
    Vector(4, 3, MTLVertexFormatFloat3),
    Vector(4, 4, MTLVertexFormatFloat4),
    // Float2x2 ... Float4x4: columns x rows
    Vector(4, 4, MTLVertexFormatInvalid),
    Vector(4, 6, MTLVertexFormatInvalid),
    Vector(4, 8, MTLVertexFormatInvalid),
    Vector(4, 6, MTLVertexFormatInvalid),
    Vector(4, 9, MTLVertexFormatInvalid),
    Vector(4, 12, MTLVertexFormatInvalid),
    Vector(4, 8, MTLVertexFormatInvalid),
    Vector(4, 12, MTLVertexFormatInvalid),
    Vector(4, 16, MTLVertexFormatInvalid),
    Vector(2, 1, MTLVertexFormatHalf),
    Vector(2, 2, MTLVertexFormatHalf2),
    Vector(2, 3, MTLVertexFormatHalf3),
    Vector(2, 4, MTLVertexFormatHalf4),
    Vector(2, 4, MTLVertexFormatInvalid),
    Vector(2, 6, MTLVertexFormatInvalid),
    Vector(2, 8, MTLVertexFormatInvalid),
    Vector(2, 6, MTLVertexFormatInvalid),
    Vector(2, 9, MTLVertexFormatInvalid),
    Vector(2, 12, MTLVertexFormatInvalid),
    Vector(2, 8, MTLVertexFormatInvalid),
    Vector(2, 12, MTLVertexFormatInvalid),
    Vector(2, 16, MTLVertexFormatInvalid),
    Vector(4, 1, MTLVertexFormatInt),
    Vector(4, 2, MTLVertexFormatInt2),
    Vector(4, 3, MTLVertexFormatInt3),
    Vector(4, 4, MTLVertexFormatInt4),
    Vector(4, 1, MTLVertexFormatUInt),
    Vector(4, 2, MTLVertexFormatUInt2),
    Vector(4, 3, MTLVertexFormatUInt3),
    Vector(4, 4, MTLVertexFormatUInt4),
    Vector(2, 1, MTLVertexFormatShort),
    Vector(2, 2, MTLVertexFormatShort2),
    Vector(2, 3, MTLVertexFormatShort3),
    Vector(2, 4, MTLVertexFormatShort4),
    Vector(2, 1, MTLVertexFormatUShort),
    Vector(2, 2, MTLVertexFormatUShort2),
    Vector(2, 3, MTLVertexFormatUShort3),
    Vector(2, 4, MTLVertexFormatUShort4),
    Vector(1, 1, MTLVertexFormatChar),
    Vector(1, 2, MTLVertexFormatChar2),
    Vector(1, 3, MTLVertexFormatChar3),
    Vector(1, 4, MTLVertexFormatChar4),
    Vector(1, 1, MTLVertexFormatUChar),
    Vector(1, 2, MTLVertexFormatUChar2),
    Vector(1, 3, MTLVertexFormatUChar3),
    Vector(1, 4, MTLVertexFormatUChar4),
    Vector(1, 1, MTLVertexFormatInvalid),
    Vector(1, 2, MTLVertexFormatInvalid),
    Vector(1, 3, MTLVertexFormatInvalid),
    Vector(1, 4, MTLVertexFormatInvalid),
};
static_assert(sizeof(kDataTypeShapes) / sizeof(kDataTypeShapes[0]) == MTLDataTypeBool4 - MTLDataTypeFloat + 1,
              "one shape per type from Float to Bool4");

uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}
} // namespace

MTLVertexFormat GetMetalVertexFormat(uint32_t vertexFormat, uint32_t dimension)
{
    if (vertexFormat >= kVertexFormatCount || dimension < 1 || dimension > 4)
        return MTLVertexFormatInvalid;
    return kMetalVertexFormats[vertexFormat][dimension - 1];
}

uint32_t GetMetalDataTypeLayout(MTLDataType type, MTLVertexFormat& vertexFormat)
{
    vertexFormat = MTLVertexFormatInvalid;
    if (type < MTLDataTypeFloat || type > MTLDataTypeBool4)
        return 0;
    const MetalDataTypeShape& shape = kDataTypeShapes[type - MTLDataTypeFloat];
    vertexFormat = shape.vertexFormat;
    return RoundUpToPowerOfTwo(shape.componentBytes * shape.components);
}

MTLVertexFormat GetMetalStageInVertexFormat(MTLDataType type)
{
    const bool taken = (type >= MTLDataTypeFloat && type <= MTLDataTypeFloat4) ||
                       (type >= MTLDataTypeHalf2 && type <= MTLDataTypeHalf4) ||
                       (type >= MTLDataTypeInt && type <= MTLDataTypeUInt4) ||
                       (type >= MTLDataTypeUShort2 && type <= MTLDataTypeUShort4) ||
                       (type >= MTLDataTypeUChar2 && type <= MTLDataTypeUChar4);
    if (!taken)
        return MTLVertexFormatInvalid;
    MTLVertexFormat format;
    GetMetalDataTypeLayout(type, format);
    return format;
}
