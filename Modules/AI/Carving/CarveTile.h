#pragma once
// Cuts obstacles out of one navigation tile as it was baked and writes a complete new tile in the
// same format: every obstacle's footprints are gathered first and the tile's polygons are cut
// once; untouched polygons keep their detail meshes byte for byte, new ones get the ground
// clipped to their outline (or a fan), heights and border links.
//
//   uint8_t* data; int32_t size;
//   int code = CarveTile(data, size, baked, bakedSize, shapes, count, position, rotation,
//                        agentHeight, agentRadius, cellSize / 64);
#include <cstdint>
#include "Modules/AI/Carving/CarveHull.h"

enum CarveTileResult : int32_t
{
    kCarveTileNewData = 0, // data (possibly none: everything was carved away)
    kCarveTileRestore = 1, // nothing cut: the baked tile stands
    kCarveTileFailed = 2,  // the tile cannot be carved
};

// data is allocated with the AI label, 16-byte aligned; the caller owns it. The shapes are used
// in the order given (sort them with CompareCarveShapes first).
int32_t CarveTile(uint8_t*& outData, int32_t& outSize, const uint8_t* tileData, int32_t tileDataSize,
                  const CarveShape* shapes, int shapeCount, const Vector3f& surfacePosition,
                  const Quaternionf& surfaceRotation, float agentHeight, float agentRadius, float epsilon);
