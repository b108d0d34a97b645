/*
 * Both lookups, the texture record by ID and a cast of the installed device to the OpenGL ES type,
 * must succeed before the level is read; if either yields null, the result is empty.
 */
#include "Runtime/GfxDevice/opengles/Tests/DeviceTextureReadGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/ReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"

std::vector<uint8_t> ReadDeviceTextureLevelGLES(uint32_t textureID, int level, int width, int height)
{
    const TextureRecordGLES* record = TextureIdMapGLES::Get(textureID);
    GfxDeviceGLES* device = dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice());
    if (record == nullptr || device == nullptr)
        return {};
    return ReadTextureLevelGLES(device->GetApi(), record->texture, record->target, level, width, height);
}
