#pragma once
// Grab passes: a pass that draws nothing but copies what the camera rendered so far into a
// temporary render texture and publishes it under a texture property ("_GrabTexture" or the
// pass's own name), so that later passes can sample the scene behind them. A named texture is
// grabbed once per camera loop and shared by every grab pass naming it; the default name grabs
// anew each time. Grabs happen when the pass is applied, or are prepared by the forward render
// loop in its table and performed at the first draw.
//
// The camera, the active render texture and the temporary render-texture pool are reached
// through GrabPassServices; the device set-up installs the engine's (GrabPassesEngineServices.h).
//
//   GrabTextureTable* table = CreateGrabTextureTable(kMemRenderer);   // per forward loop
//   if (PrepareGrabPass(*table, *pass))  ... mark the draw grab-dependent
//   pass->ApplyPass(key, sheet, context, shader, 0, table, nullptr);  // grabs at the first draw
//   ReleaseGrabTextures();                                            // camera loop ends
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Rect.h"

class RenderTexture;
class ShaderPass;
class RenderSurfaceBase;
struct ShaderPassContext;
struct GrabTextureTable;
typedef uint32_t TextureID;

// The 48-byte render-texture descriptor (twelve words): width, height, then the words the pool
// reads; the colour format is word 5, the dimension word 7, the flag word 10.
struct GrabTextureDescriptor
{
    static constexpr int kWidth = 0, kHeight = 1, kFourth = 3, kColorFormat = 5, kDimension = 7, kFlags = 10;
    int32_t words[12] = {256, 256, 1, 1, -1, 8, 0, 2, 2, 0, 0x82, 0};
};
static_assert(sizeof(GrabTextureDescriptor) == 48, "the render-texture descriptor is 48 bytes");

// What a grab needs of a render texture.
struct GrabRenderTextureInfo
{
    TextureID textureID = 0;
    int width = 0;
    int height = 0;
    int32_t descriptorFourth = 1;
    int32_t dimension = 2;
    int32_t colorFormat = 8;
    bool sRGB = false;
    bool memoryless = false;
    // Null until the surfaces are created; the resolve surface only for a multisampled texture.
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* resolveSurface = nullptr;
};

class GrabPassServices
{
public:
    virtual ~GrabPassServices() = default;
    // The camera rendering now, if any.
    virtual bool HasCurrentCamera() const = 0;
    // The current camera's screen viewport rounded to whole pixels.
    virtual Rectf GetCameraPixelRect() const = 0;
    // The size of the camera's target texture; false when it renders to the screen.
    virtual bool GetCameraTargetTextureSize(int& width, int& height) const = 0;
    // The default colour format for the camera's HDR setting, and the low-dynamic-range default.
    virtual int32_t GetCameraDefaultColorFormat() const = 0;
    virtual int32_t GetDefaultLDRColorFormat() const = 0;
    // The camera's sRGB-related setting (the device must also read and write sRGB).
    virtual bool IsCameraSRGB() const = 0;
    // The render texture bound as colour target 0, or null for the screen.
    virtual RenderTexture* GetActiveRenderTexture() const = 0;
    virtual GrabRenderTextureInfo Describe(RenderTexture* texture) const = 0;
    // The pool: a temporary render texture for the descriptor (or null) and its return.
    virtual RenderTexture* GetTempBuffer(const GrabTextureDescriptor& descriptor) = 0;
    virtual void ReleaseTempBuffer(RenderTexture* texture) = 0;
    virtual void SetName(RenderTexture* texture, const char* name) = 0;
    // Creates its colour (and resolve) surfaces.
    virtual void Create(RenderTexture* texture) = 0;
    // The vertical-flip marker: the texel height made negative.
    virtual void FlipTexelHeight(RenderTexture* texture) = 0;
    // 1: bilinear.
    virtual void SetFilterMode(RenderTexture* texture, int mode) = 0;
};

// The services grab passes use (null: none installed, grabs do nothing). Not owned.
void SetGrabPassServices(GrabPassServices* services);
GrabPassServices* GetGrabPassServices();

// The descriptor of a grab texture for the current camera and target.
GrabTextureDescriptor ComputeGrabTextureDescriptor(const GrabPassServices& services);
// A grab texture for the name: the default one anew (the previous returned to the pool), a named
// one from this camera loop's list (reused) or new. A new texture gets its surfaces, the flip
// marker when texture coordinates start at the top, the grab when grabNow, and bilinear filtering.
RenderTexture* GetGrabTexture(int32_t name, bool defaultName, bool grabNow, bool& reused);
// The immediate form: with a camera, grab (a named texture reused this loop is not grabbed
// again) and bind the texture in the context's sheet under the grab name with scale (1, 1).
void ApplyGrabPass(const ShaderPass& pass, ShaderPassContext& context);

GrabTextureTable* CreateGrabTextureTable(MemLabelId label);
void DestroyGrabTextureTable(GrabTextureTable* table);
// For a grab pass the forward loop will draw: makes the table's entry (the texture is bound in
// the global context's sheet) without grabbing; false when there is no texture to grab into.
bool PrepareGrabPass(GrabTextureTable& table, const ShaderPass& pass);
// At a draw of a prepared grab pass: grabs unless the entry is a named one already grabbed, then
// binds the texture in the context's sheet.
void ApplyPreparedGrabPass(const ShaderPass& pass, ShaderPassContext& context, GrabTextureTable& table);
// The camera loop ends: the default and the named grab textures go back to the pool.
void ReleaseGrabTextures();
// The pool was reset: the textures are forgotten without being returned.
void ForgetGrabTextures();
