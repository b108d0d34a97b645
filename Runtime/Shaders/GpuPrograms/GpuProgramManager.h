#pragma once
// Variant warm-up: for a shader variant collection, every listed pass variant is applied once and
// draws a triangle, so that the graphics device creates its programs and pipeline states before
// the first real frame needs them. Main thread, at start-up.
//
//   DynamicVBO* geometry = CreateWarmupGeometry();   // null on the null device
//   if (geometry != nullptr)
//       WarmUpShaderVariants(collection, &WarmUpPass, geometry);
//
// The runtime shaders (sub-shaders, passes and their application) reach warm-up through
// ShaderWarmupSource, which the runtime shader build installs; without one no shader has a
// runtime shader, so nothing is drawn.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class DynamicVBO;
class GpuProgramParameters;
class Shader;
class ShaderPass;
class ShaderVariantCollection;
struct ShaderKeywordSet;
struct ShaderPassContext;

// One pass of a runtime shader as warm-up sees it.
struct WarmupPassEntry
{
    int32_t subShaderIndex = 0;
    int32_t subShaderLOD = 0;
    int32_t passType = 0;
    bool isGrabPass = false;
    ShaderPass* pass = nullptr;
};

class ShaderWarmupSource
{
public:
    static constexpr int kStageCount = 6;

    virtual ~ShaderWarmupSource() = default;
    // Every pass of the shader's runtime shader, sub-shader by sub-shader in order; false when the
    // shader has no runtime shader.
    virtual bool GetPasses(Shader& shader, dynamic_array<WarmupPassEntry>& passes) = 0;
    // Applies the pass with the shader's default property sheet and the context's keywords and
    // values: the vertex channels the pass reads, or -1 when it cannot be applied.
    virtual int32_t ApplyPass(Shader& shader, ShaderPass& pass, ShaderPassContext& context) = 0;
    virtual bool HasInstancingVariant(const ShaderPass& pass) = 0;
    // The parameters of the pass's six program stages, null where a stage has no program.
    virtual void GetStageParameters(const ShaderPass& pass, const GpuProgramParameters* stages[kStageCount]) = 0;
};

// Null: none (the default).
void SetShaderWarmupSource(ShaderWarmupSource* source);
ShaderWarmupSource* GetShaderWarmupSource();

// The device's dynamic vertex buffer holding three zeroed vertices of the predefined mesh format
// for channel mask 63 (60 bytes each), or null: on the null device, without a device, and when
// the buffer cannot give the room.
DynamicVBO* CreateWarmupGeometry();

typedef bool WarmUpPassFunction(Shader& shader, int subShaderIndex, ShaderPass& pass, const ShaderKeywordSet& keywords,
                                DynamicVBO& geometry, ShaderPassContext& context);

// Runs perPass for each normal pass of each listed variant's pass type (0 to 14), over the
// sub-shaders within the global maximum LOD, with the variant's keywords in a private copy of the
// global pass context. Shader references that do not resolve, and shaders without a runtime
// shader, are skipped.
void WarmUpShaderVariants(const ShaderVariantCollection& collection, WarmUpPassFunction* perPass, DynamicVBO& geometry);

// Applies the pass and draws the triangle; an instancing variant on a device with instancing
// draws it with 32, 64, ... instances up to the pass's instance limit. False when the pass could
// not be applied.
bool WarmUpPass(Shader& shader, int subShaderIndex, ShaderPass& pass, const ShaderKeywordSet& keywords,
                DynamicVBO& geometry, ShaderPassContext& context);

// The variant warm-up of a collection on the main device (the collections' warm-up draw, which
// graphics start-up installs): the warm-up geometry under an orthographic projection, every
// variant's passes, then the matrices as they were.
void WarmUpCollectionOnMainDevice(const ShaderVariantCollection& collection);
