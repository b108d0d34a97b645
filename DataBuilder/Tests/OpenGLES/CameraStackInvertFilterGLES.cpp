/*
 * Blits an image filter's source into its destination with one material kept in file-wide state,
 * and counts the calls. The material must be set before rendering. Setting it again, even to null,
 * zeroes the count, so read that first.
 */
#include "DataBuilder/Tests/OpenGLES/CameraStackInvertFilterGLES.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
Material* s_CameraStackInvertMaterial = nullptr;
int s_CameraStackInvertRuns = 0;
} // namespace

void SetCameraStackInvertMaterialGLES(Material* material)
{
    s_CameraStackInvertMaterial = material;
    s_CameraStackInvertRuns = 0;
}

int GetCameraStackInvertRunsGLES()
{
    return s_CameraStackInvertRuns;
}

void CameraStackInvertFilterGLES(Behaviour*, RenderTexture* source, RenderTexture* destination)
{
    ++s_CameraStackInvertRuns;
    ImageFilters::BlitMaterial(*GetGlobalShaderPassContextPtr(), source, destination, 0, s_CameraStackInvertMaterial, 0,
                               kBlitSetRenderTarget | kBlitSetMainTexture);
}
