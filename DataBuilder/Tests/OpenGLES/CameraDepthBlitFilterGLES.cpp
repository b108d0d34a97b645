/*
 * Draws one of a camera's textures into an image filter's destination and counts the draws. The
 * material, the texture kind and the count are file-wide state, which a test sets before it
 * renders.
 */
#include "DataBuilder/Tests/OpenGLES/CameraDepthBlitFilterGLES.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
Material* s_CameraDepthBlitMaterial = nullptr;
int s_CameraDepthBlitKind = 3;
int s_CameraDepthBlitRuns = 0;
} // namespace

void SetCameraDepthBlitMaterialGLES(Material* material, int kind)
{
    s_CameraDepthBlitMaterial = material;
    s_CameraDepthBlitKind = kind;
    s_CameraDepthBlitRuns = 0;
}

int GetCameraDepthBlitRunsGLES()
{
    return s_CameraDepthBlitRuns;
}

void CameraDepthBlitFilterGLES(Behaviour* behaviour, RenderTexture*, RenderTexture* destination)
{
    Texture* depth =
        behaviour != nullptr ? static_cast<Camera*>(behaviour)->GetCameraTexture(s_CameraDepthBlitKind) : nullptr;
    // Leaving before the increment keeps the destination untouched and the count unchanged, so a
    // count of 0 shows that no texture was found.
    if (depth == nullptr)
        return;
    ++s_CameraDepthBlitRuns;
    ImageFilters::BlitMaterial(*GetGlobalShaderPassContextPtr(), depth, destination, 0, s_CameraDepthBlitMaterial, 0,
                               kBlitSetRenderTarget | kBlitSetMainTexture);
}
