#pragma once
// What a native plug-in's custom texture update carries: the event, the texture, the frame, the
// format and size the plug-in fills, and its own data. Copied whole into a command when the
// render thread makes the call.
#include <cstdint>

struct PluginCustomTextureUpdateParams
{
    uint32_t eventId = 0;
    uint32_t format = 0;
    void* texture = nullptr;
    uint32_t frameCount = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    void* userData = nullptr;
    void* texData = nullptr;
};
static_assert(sizeof(PluginCustomTextureUpdateParams) == 48, "the update record is 48 bytes");
