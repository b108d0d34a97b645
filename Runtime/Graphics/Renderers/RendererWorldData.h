#pragma once
// What a renderer's cached world data is computed with: the transform type of a world matrix (with
// the odd-negative-scale bits of a mirroring one) and local bounds carried into world space.
#include <cstdint>
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

uint32_t ComputeRendererTransformType(const Matrix4x4f& world);
AABB TransformRendererBounds(const Matrix4x4f& world, const AABB& local);
