/*
 * Makes a camera stack temporary the active render target just long enough to copy its pixels into
 * a float vector, then restores the former target.
 */
#include "DataBuilder/Tests/OpenGLES/TemporaryReadbackGLES.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"

void ReadTemporaryBuiltinGLES(int type, int width, int height, std::vector<float>& out)
{
    out.clear();
    CameraStackRenderingState* stack = GetRenderManager().GetCurrentCameraStack();
    RenderTexture* texture = stack != nullptr ? stack->GetTemporaryBuiltin(type) : nullptr;
    if (texture == nullptr)
        return;
    RenderTexture* previous = RenderTexture::GetActive(0);
    RenderTexture::SetActive(texture);
    // Sized before the image refers to its memory; a row takes width * 16 bytes, four 4-byte
    // floats per pixel. A failed read empties it again.
    out.assign(size_t(width) * size_t(height) * 4, 0.0f);
    ImageReference image(width, height, width * 16, kTexFormatRGBAFloat, out.data());
    if (!GetGfxDevice().ReadbackImage(0, 0, width, height, image))
        out.clear();
    RenderTexture::SetActive(previous);
}
