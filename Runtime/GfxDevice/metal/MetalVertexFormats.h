#pragma once
// Vertex formats of the Metal device: an engine vertex channel (component format and count) as
// a vertex descriptor attribute, and Metal shader data types as stage-input attributes.
//
//   attribute.format = GetMetalVertexFormat(channel.format, channel.GetDimension());
#include <cstdint>
#include "Platform/Metal/MTLVertexFormat.h"

// Invalid for a format or a component count (1 to 4) Metal has no attribute for, including
// single 8- and 16-bit components other than 32-bit ones.
MTLVertexFormat GetMetalVertexFormat(uint32_t vertexFormat, uint32_t dimension);

// The bytes a value of the type takes in a stage-input layout (its component bytes times its
// components, rounded up to a power of two) and, through `vertexFormat`, the matching attribute
// format (Invalid for matrices and booleans). 0 and Invalid for a type outside Float to Bool4.
uint32_t GetMetalDataTypeLayout(MTLDataType type, MTLVertexFormat& vertexFormat);

// The attribute format a tessellation stage input of the type is read with; Invalid for the
// types stage input does not take.
MTLVertexFormat GetMetalStageInVertexFormat(MTLDataType type);
