#pragma once
// Turns a polyline into one camera-facing triangle strip, written straight into a mapped vertex
// buffer. Runs inside geometry jobs: it reads the shared parameters and the positions and writes
// only its own vertex range. Particle trails call the preparation and the two vertex writers to
// build strips of their own.
//
//   const size_t vertices = GetLineVertexCount(count, loop, params.numCornerVertices, params.numCapVertices);
//   LineBuilder::Build(mapped, params, worldToView, viewToWorld, positions, nullptr, count, loop, 0.0f);
#include <cstddef>
#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct LineParameters;

enum LineAlignment : int32_t
{
    kLineAlignmentView = 0,
    kLineAlignmentLocalZ = 1,
};

enum LineTextureMode : int32_t
{
    kLineTextureModeStretch = 0,
    kLineTextureModeTile = 1,
    kLineTextureModeSpreadBySegment = 2,
    kLineTextureModeRepeatBySegment = 3,
};

// Position, colour (r, g, b, a bytes), u, v: 24 bytes.
inline constexpr size_t kLineVertexSize = 24;
// Position, normal, tangent (w 1), colour, u, v: 52 bytes.
inline constexpr size_t kLineVertexLitSize = 52;

// The working arrays of one build, one block from the temporary allocator. M = pointCount.
struct LineBuildData
{
    Vector4f* points;       // M points in build space
    float* segmentLengths;  // M: length of the segment ending at each point (counted ones)
    float* relativeLengths; // M: 2D length of that segment over twice the width multiplier
    Vector2f* sides;        // M: unit side of the segment ending at each point
    Vector2f* miters;       // M - 2: miter of each interior point (index i for point i + 1)
    int32_t cornerVertexCount;
    int32_t capVertexCount;
    uint64_t pointCount;
    int32_t alignment;
    bool loop;

    // Arrays for pointCount points (at least 2) from the temporary allocator; the counts and
    // the flags are left to the caller.
    static LineBuildData* Allocate(size_t pointCount);
    static void Free(LineBuildData* data);
};

namespace LineBuilder
{
// Fills the arrays of data (allocated, with its counts, alignment and loop set) from the
// positions: count = pointCount for an open line, pointCount - 2 for a closed one (whose caller
// passed its positions plus one). Returns the total length, at least 1e-6.
float PreparePoints(LineBuildData& data, const Matrix4x4f& toBuildSpace, const Vector3f* positions,
                    float widthMultiplier);

// Writes the strip of count positions (at least 2; a closed line passes its positions plus one)
// and advances outVertices past it: exactly GetLineVertexCount vertices. widthScales (may be
// null) holds one factor per visited point; depthOffsetFactor moves each point away from the
// viewer by that fraction of its width (shadow-casting passes).
void Build(uint8_t*& outVertices, const LineParameters& params, const Matrix4x4f& toBuildSpace,
           const Matrix4x4f& fromBuildSpace, const Vector3f* positions, const float* widthScales, size_t count,
           bool loop, float depthOffsetFactor);

void WriteVertex(uint8_t*& outVertices, const Matrix4x4f& matrix, const Vector3f& position, ColorRGBA32 color, float u,
                 float v);
// The normal is the matrix's third column; the tangent the matrix applied to (side.y, -side.x, 0).
void WriteLitVertex(uint8_t*& outVertices, const Matrix4x4f& matrix, const Vector3f& position, ColorRGBA32 color,
                    float u, const Vector2f& sideDirection, float v);
} // namespace LineBuilder

// Vertices Build writes for count positions (the closed form's count, positions plus one, when
// loop is set) with the given corner and cap vertex counts.
size_t GetLineVertexCount(size_t count, bool loop, int32_t cornerVertices, int32_t capVertices);
