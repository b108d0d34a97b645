/*
 * Reads stored bytes into a temporary RenderSettings object with the engine's own transfer and
 * formats its values as one line of text. When the reader reports an error, the values are not
 * looked at and a fixed sentence is returned. Otherwise CheckConsistency runs before the getters,
 * so the text shows repaired values. Both paths meet at the end, where the object is destroyed.
 */
#include "DataBuilder/RenderSettingsInspector.h"
#include <cstdio>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// Fog modes count from 1, hence the shift: 1 gives kNames[0], "linear", and 3 gives "exponential
// squared", while 0 and 4 are "unknown".
const char* FogModeName(int32_t mode)
{
    static const char* const kNames[] = {"linear", "exponential", "exponential squared"};
    return mode >= 1 && mode <= 3 ? kNames[mode - 1] : "unknown";
}

// These numbers have gaps, so a switch takes the place of a table. Any value without its own case,
// 1 and 2 as well as 7, reads as "trilight"; there is no "unknown" here.
const char* AmbientModeName(int32_t mode)
{
    switch (mode)
    {
    case 0:
        return "skybox";
    case 3:
        return "flat";
    case 4:
        return "custom";
    default:
        return "trilight";
    }
}
} // namespace

std::string DescribeStoredRenderSettings(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    RenderSettings* settings = NewObjectUnregistered<RenderSettings>();
    Object::AllocateInstanceIDAndRegister(settings);
    SafeBinaryRead reader(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
    settings->VirtualTransfer(reader);
    std::string account;
    if (reader.HasError())
        account = "render settings: their data could not be read";
    else
    {
        settings->CheckConsistency();
        const RenderSettings& s = *settings;
        const ColorRGBAf& fog = s.GetFogColor();
        const ColorRGBAf& sky = s.GetAmbientSkyColor();
        const ColorRGBAf& equator = s.GetAmbientEquatorColor();
        const ColorRGBAf& ground = s.GetAmbientGroundColor();
        char line[1024];
        // The arguments have to follow the format one for one, as a mismatch is undefined
        // behaviour. The fog colour takes four numbers, the ambient colours three each. The skybox
        // material and the sun are not looked up: an instance ID other than 0 prints as "set".
        std::snprintf(line, sizeof(line),
                      "render settings: fog %s (%s, colour (%g, %g, %g, %g), linear %g..%g, density %g); "
                      "ambient %s, intensity %g, sky (%g, %g, %g), equator (%g, %g, %g), ground (%g, %g, %g)%s; "
                      "halo strength %g, flare strength %g, fade speed %g; reflection %s, resolution %d, "
                      "bounces %d, intensity %g; skybox material %s, sun %s",
                      s.GetUseFog() ? "on" : "off", FogModeName(s.GetFogMode()), fog.r, fog.g, fog.b, fog.a,
                      s.GetLinearFogStart(), s.GetLinearFogEnd(), s.GetFogDensity(), AmbientModeName(s.GetAmbientMode()),
                      s.GetAmbientIntensity(), sky.r, sky.g, sky.b, equator.r, equator.g, equator.b, ground.r, ground.g,
                      ground.b, s.GetUseRadianceAmbientProbe() ? ", analytic probe" : "", s.GetHaloStrength(),
                      s.GetFlareStrength(), s.GetFlareFadeSpeed(),
                      s.GetDefaultReflectionMode() == 0 ? "from the skybox" : "custom",
                      s.GetDefaultReflectionResolution(), s.GetReflectionBounces(), s.GetReflectionIntensity(),
                      s.GetSkyboxMaterialInstanceID() != 0 ? "set" : "none", s.GetSunInstanceID() != 0 ? "set" : "none");
        account = line;
    }
    // Nothing in account refers to the object, since line was copied into it.
    DestroySingleObject(settings);
    return account;
}
