/*
 * Loads the stored bytes into a temporary wind zone through the engine's own transfer code, then
 * formats the zone's fields as text. The values are printed as read, and those that would be
 * refused are named in a closing bracket. The zone lives only for the length of the call.
 */
#include "DataBuilder/WindZoneInspector.h"
#include <cmath>
#include <cstdio>
#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

std::string DescribeStoredWindZone(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    WindZone* zone = NewObjectUnregistered<WindZone>();
    Object::AllocateInstanceIDAndRegister(zone);
    zone->Reset();
    // The swap flag is added only for big-endian data.
    SafeBinaryRead reader(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
    zone->VirtualTransfer(reader);
    std::string account;
    if (reader.HasError())
        account = "wind zone: its data could not be read";
    else
    {
        const WindZoneData& d = zone->GetData();
        char text[256];
        // Any mode other than directional takes the spherical wording; an unknown one is then
        // named by number among the refusals.
        if (d.mode == WindZone::kDirectional)
            std::snprintf(text, sizeof(text), "wind zone: %s, directional, main %g, turbulence %g, pulse %g at %g",
                          zone->GetEnabled() ? "enabled" : "disabled", d.windMain, d.windTurbulence,
                          d.windPulseMagnitude, d.windPulseFrequency);
        else
            std::snprintf(text, sizeof(text),
                          "wind zone: %s, spherical, radius %g, main %g, turbulence %g, pulse %g at %g",
                          zone->GetEnabled() ? "enabled" : "disabled", d.radius, d.windMain, d.windTurbulence,
                          d.windPulseMagnitude, d.windPulseFrequency);
        account = text;
        std::string refused;
        if (d.mode != WindZone::kDirectional && d.mode != WindZone::kSpherical)
            refused += " mode " + std::to_string(d.mode) + ";";
        const float values[] = {d.radius, d.windMain, d.windTurbulence, d.windPulseMagnitude, d.windPulseFrequency};
        for (float value : values)
            if (!std::isfinite(value))
            {
                refused += " a value that is not a finite number;";
                break;
            }
        if (d.radius < 0.0f)
            refused += " a negative radius;";
        if (!refused.empty())
        {
            // Each reason starts with a space and ends with a semicolon, and the last semicolon is
            // dropped: mode 5 with radius -1 gives "(refused when loaded: mode 5; a negative
            // radius)".
            refused.pop_back();
            account += " (refused when loaded:" + refused + ")";
        }
    }
    // Comes last because d refers to data inside the zone.
    DestroySingleObject(zone);
    return account;
}
