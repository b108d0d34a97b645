#pragma once
// Small operations that cameras, image effects, render loops and the device back ends share:
// clearing the active target (directly, through a scissor when the viewport covers part of it,
// or by drawing with the clear shader), the blit quad, binding raw render surfaces, the
// memoryless load/store check of every target setup, the surface a back-buffer proxy stands for,
// per-stage program parameters of a pass, and the single-pass stereo mode of a stereo path.
// Main thread (or the thread that owns the device calls).
//
//   GraphicsHelper::Clear(kClearColor | kClearDepth, black, 1.0f, 0, *GetGlobalShaderPassContextPtr());
//   if (GraphicsHelper::WriteBlitQuad(device, flip, Rectf(0, 0, 1, 1)))
//       GraphicsHelper::DrawBlitQuad(device, channelsThePassReads);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class RenderSurfaceBase;
class Shader;
class ShaderWarmupSource;
class ShaderPropertySheet;
struct BuiltinShaderValues;
struct ColorRGBAf;
struct GfxRenderTargetSetup;
struct ShaderPassContext;
struct Rectf;

namespace GraphicsHelper
{
// The built-in clear shader has one pass per combination of the three clear flags.
constexpr int kClearShaderPassCount = 8;
// Blit quad vertices: position and one texture coordinate (channel mask 17), 20 bytes each.
constexpr uint32_t kBlitQuadChannels = 17;
constexpr uint32_t kBlitQuadVertexStride = 20;

// flags: bit 0 colour, bit 1 depth, bit 2 stencil. The device clears directly when the viewport
// covers the target, or through a scissor when the caps allow scissored clears; otherwise (or in
// single-pass stereo other than multiview, or when the caps require shader clears) the clear is
// drawn with the clear shader.
void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, ShaderPassContext& context);
// Whether the viewport starts at the origin and is the active target's size at its mip level.
bool ViewportCoversTarget();
// Draws a quad over the viewport with pass clearFlags & 7 of the clear shader; nothing without
// the clear shader, with a clear shader of another pass count, or when its runtime passes cannot
// be reached or applied.
void ClearWithShader(uint32_t clearFlags, const ColorRGBAf& color, float depth, ShaderPassContext& context);
// The same with a given clear shader and the source of its runtime passes.
void ClearWithShader(Shader* clearShader, ShaderWarmupSource* passes, uint32_t clearFlags, const ColorRGBAf& color,
                     float depth, ShaderPassContext& context);
// The depth at which the clear shader's quad is drawn for a clear depth.
float ClearQuadDepth(float depth);
// Writes the blit quad into a chunk of the device's dynamic buffer: corners (0,0), (0,1), (1,1),
// (1,0) at z 0.1, texture coordinates over the rectangle (v swapped with flip). False when the
// buffer gives no chunk.
bool WriteBlitQuad(GfxDevice& device, bool flipVertically, const Rectf& textureRect);
// Draws the chunk WriteBlitQuad wrote, with the blit format's declaration for the channels.
void DrawBlitQuad(GfxDevice& device, uint32_t shaderChannelMask);
} // namespace GraphicsHelper

// Binds raw surfaces: each surface's pending load and store actions go into the setup (a surface
// that is not memoryless has them reset to 0 afterwards, as they apply once), the memoryless check
// runs, and the device binds the setup.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colorSurfaces,
                                  RenderSurfaceBase* depthSurface, int mipLevel, int cubeFace, int depthSlice,
                                  uint32_t flags);
// Memoryless colour and depth surfaces neither load nor store: load actions 0 become 2 and
// store actions 0 become 3, each with a warning logged once per process.
void CheckMemorylessLoadStoreActions(GfxRenderTargetSetup& setup);
// The surface a proxy of the back buffer stands for; any other surface (or null) itself.
RenderSurfaceBase* ResolveRenderSurface(RenderSurfaceBase* surface);

// The six program stages of a pass as the device binds them (SetShadersThreadable): per stage
// its program, parameters and prepared values, null where the stage has no program.
struct PreparedProgramStages
{
    const GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
};
// Appends each used stage's prepared values (from the two sheets, either may be null, and the
// built-in values) to buffer and fills out; the value pointers are set once every stage is
// written, as the buffer may move while it grows.
void PrepareProgramStageParameters(dynamic_array<uint8_t>& buffer, const GpuProgram* const programs[kShaderTypeCount],
                                   const GpuProgramParameters* const parameters[kShaderTypeCount],
                                   const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                                   const BuiltinShaderValues& builtins, PreparedProgramStages& out);

// Stereo rendering paths and the single-pass mode each gets: path 2 (instancing) gives mode 2
// when the caps support instanced stereo, else 0; path 1 (single pass) the caps' preferred
// single-pass mode; any other path 0.
int GetSinglePassStereoModeForPath(int stereoRenderingPath);
