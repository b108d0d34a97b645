/*
 * Looks up renderer display names in a table indexed by identifier.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace
{
// Position is the identifier, so "Vulkan" has to stay at index 21; identifiers without a name hold
// "" to keep later entries in place.
const char* const kRendererNames[kGfxRendererTypeCount] = {
    "",
    "",
    "Direct3D 11",
    "",
    "Null",
    "",
    "",
    "",
    "OpenGL ES 2",
    "",
    "",
    "OpenGL ES 3",
    "PS Vita",
    "PS4",
    "Xbox One",
    "",
    "Metal",
    "OpenGL Core",
    "Direct3D 12",
    "",
    "",
    "Vulkan",
    "Nintendo Switch (NVN)",
    "Xbox One D3D12",
};
} // namespace

const char* GetGfxDeviceTypeName(int renderer)
{
    if (renderer < 0 || renderer >= kGfxRendererTypeCount)
        return "Unknown device type";
    return kRendererNames[renderer];
}
