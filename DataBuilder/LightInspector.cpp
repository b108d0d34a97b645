/*
 * Loads stored bytes into a temporary Light through its own transfer code and prints the result as
 * one line. The stored type is noted before CheckConsistency runs, so the line can show both what
 * was stored and what the engine would use. The light is destroyed on the failure path as well.
 */
#include "DataBuilder/LightInspector.h"
#include <cstdio>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
const char* LightTypeName(int32_t type)
{
    static const char* const kNames[] = {"spot", "directional", "point", "rectangle", "disc"};
    // The range test guards the array index, as the type comes straight from stored data.
    return type >= 0 && type <= 4 ? kNames[type] : "unknown";
}
} // namespace

std::string DescribeStoredLight(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    Light* light = NewObjectUnregistered<Light>();
    Object::AllocateInstanceIDAndRegister(light);
    // Reset before the transfer, so a field the read leaves alone holds its reset value.
    light->Reset();
    SafeBinaryRead reader(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
    light->VirtualTransfer(reader);
    std::string account;
    if (reader.HasError())
        account = "light: its data could not be read";
    else
    {
        const SharedLightData& stored = light->GetLightData();
        // Copied, not referred to, because the check below may change the field in place.
        const int32_t storedType = stored.m_Type;
        light->CheckConsistency();
        const SharedLightData& d = light->GetLightData();
        char line[512];
        // Text past 511 characters is cut off.
        std::snprintf(line, sizeof(line),
                      "light: %s, colour (%g, %g, %g, %g), intensity %g, range %g, spot angle %g, render mode %d, "
                      "shadows %d (strength %g), halo %s, bake type %d%s",
                      LightTypeName(storedType), d.m_Color.r, d.m_Color.g, d.m_Color.b, d.m_Color.a, d.m_Intensity,
                      d.m_Range, d.m_SpotAngle, d.m_RenderMode, d.m_Shadows.m_Type, d.m_Shadows.m_Strength,
                      d.m_DrawHalo ? "on" : "off", d.m_Lightmapping, d.m_BakingOutput.isBaked ? ", baked" : "");
        account = line;
        if (storedType != d.m_Type)
            account += " (type out of range: loads as " + std::string(LightTypeName(d.m_Type)) + ")";
    }
    DestroySingleObject(light);
    return account;
}
