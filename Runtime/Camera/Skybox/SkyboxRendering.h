#pragma once
// Draws a skybox material around a camera: a six-sided skybox (a shader of six passes, one per
// cube face) from a shared 36-vertex cube buffer, any other skybox shader on a tessellated unit
// sphere with each of its drawable passes. The two vertex buffers are built on first use and kept
// until ReleaseSkyboxBuffers (a device reset); the next draw builds them again.
//
//   RenderSkyboxMaterial(camera.GetSkyboxMaterial(), camera);
//
// Main thread (the thread that owns the device calls).
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class GfxDevice;
class Material;

// Cube vertices: position, colour (4 bytes), texture coordinate 0 (2 floats).
inline constexpr uint32_t kSkyboxCubeVertexStride = 24;
inline constexpr uint32_t kSkyboxCubeVertexCount = 36;
// Sphere vertices: position, colour (4 bytes), texture coordinate 0 (3 floats, the position).
inline constexpr uint32_t kSkyboxSphereVertexStride = 28;

// Nothing for a null material. The device matrices are put back afterwards.
void RenderSkyboxMaterial(Material* material, const Camera& camera);
// The sun's direction and colour for skybox shaders, no per-vertex lights and a zero light probe.
void SetupSkyboxSunValues(const Camera& camera, GfxDevice& device);
// Face 0 to 5 (+z, -z, +x, -x, +y, -y) with pass `face` of the material's active sub-shader.
void DrawSkyboxFace(Material& material, int face);
// Every pass of the active sub-shader that is of type 0, 1 or 4 and not disabled.
void DrawSkyboxSphere(Material& material);
void ReleaseSkyboxBuffers();

// The sphere's triangles (three positions each, on the unit sphere), as the sphere buffer holds them.
void BuildSkyboxSphereVertices(dynamic_array<Vector3f>& out);
