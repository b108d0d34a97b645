/*
 * Turns the stored bytes of graphics or quality settings into a one-line account. Both functions
 * work alike: ReadSettings loads the bytes through their stored type tree into a real settings
 * object, the text is put together from that object's getters, and the object is destroyed again.
 * When the read reports an error, the account is a short message saying so and no field is shown.
 */
#include "DataBuilder/SettingsInspector.h"
#include <cstdarg>
#include <cstdio>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
template <class T>
T* ReadSettings(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian, bool& ok)
{
    // The caller owns the result and must pass it to DestroySingleObject, also when ok comes back
    // false.
    T* settings = NewObjectUnregistered<T>();
    Object::AllocateInstanceIDAndRegister(settings);
    // The reader is given the tree stored with the data, so bytes whose layout differs from the
    // current class can still be matched to its fields. Swapping is asked for only when the data
    // is big-endian.
    SafeBinaryRead reader(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
    settings->VirtualTransfer(reader);
    ok = !reader.HasError();
    return settings;
}

// Declared apart from the definition to carry the attribute, which lets the compiler check the
// arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // One call yields at most 511 characters and cuts off the rest, which is why the accounts are
    // appended piece by piece. A very long level name would push the numbers after it out of its
    // piece.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    return line;
}
} // namespace

std::string DescribeStoredGraphicsSettings(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    bool ok = false;
    GraphicsSettings* settings = ReadSettings<GraphicsSettings>(tree, bytes, size, bigEndian, ok);
    std::string account;
    if (!ok)
        account = "graphics settings: their data could not be read";
    else
    {
        // Indexed by the built-in shader type, so the names must stay in the order of that enum. A
        // missing name would leave a null pointer at the end.
        static const char* const kJobs[GraphicsSettings::kBuiltinShaderTypeCount] = {
            "deferred",      "deferred reflections", "legacy deferred", "screen-space shadows",
            "depth-normals", "motion vectors",       "light halo",      "lens flare"};
        account = "graphics settings: built-in";
        for (int type = 0; type < GraphicsSettings::kBuiltinShaderTypeCount; ++type)
        {
            const BuiltinShaderSettings& job = settings->GetBuiltinShaderSettings(static_cast<BuiltinShaderType>(type));
            // The first entry follows "built-in" after a space, later ones after a comma: "
            // deferred (mode 1, shader), deferred reflections (mode 0, no shader)". Only a nonzero
            // instance ID is tested; the shader itself is not loaded or looked at.
            account += Format("%s%s (mode %d, %s)", type == 0 ? " " : ", ", kJobs[type], job.m_Mode,
                              job.m_Shader.GetInstanceID() != 0 ? "shader" : "no shader");
        }
        const Vector3f& axis = settings->GetTransparencySortAxis();
        account += Format("; %zu always-included shaders, %zu preloaded collections, sprite material %s, pipeline %s; "
                          "sort mode %d, axis (%g, %g, %g)",
                          settings->GetAlwaysIncludedShaders().size(), settings->GetPreloadedShaders().size(),
                          settings->GetSpritesDefaultMaterial().GetInstanceID() != 0 ? "set" : "none",
                          settings->GetCustomRenderPipeline() != 0 ? "set" : "none",
                          settings->GetTransparencySortMode(), axis.x, axis.y, axis.z);
        for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        {
            const TierGraphicsSettings& t = settings->GetTierSettings(tier);
            // Tiers are counted from 0 in the settings but shown from 1.
            account += Format("; tier %d: path %d, HDR mode %d, GI CPU %d%%, cascades %s, 32-bit shadows %s, LPPV %s, "
                              "HDR %s",
                              tier + 1, t.renderingPath, t.hdrMode, t.realtimeGICPUUsage,
                              t.useCascadedShadowMaps ? "on" : "off", t.prefer32BitShadowMaps ? "on" : "off",
                              t.enableLPPV ? "on" : "off", t.useHDR ? "on" : "off");
        }
        account += Format("; %zu define sets", settings->GetShaderDefinesPerShaderCompiler().size());
        for (const PlatformShaderDefines& defines : settings->GetShaderDefinesPerShaderCompiler())
            account += Format(" (platform %d: 0x%x 0x%x 0x%x)", defines.shaderPlatform, defines.defines_Tier1,
                              defines.defines_Tier2, defines.defines_Tier3);
        account += Format("; linear intensity %s, colour temperature %s, log compiles %s",
                          settings->GetLightsUseLinearIntensity() ? "on" : "off",
                          settings->GetLightsUseColorTemperature() ? "on" : "off",
                          settings->GetLogWhenShaderIsCompiled() ? "on" : "off");
    }
    // Must wait until the text is complete, as the references used above point into the settings.
    DestroySingleObject(settings);
    return account;
}

std::string DescribeStoredQualitySettings(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    bool ok = false;
    QualitySettings* settings = ReadSettings<QualitySettings>(tree, bytes, size, bigEndian, ok);
    std::string account;
    if (!ok)
        account = "quality settings: their data could not be read";
    else
    {
        // Taken before CheckConsistency, which may change the list, so the account gives the
        // number of levels in the data and not the number after repair.
        const int stored = settings->GetQualitySettingsCount();
        settings->CheckConsistency();
        const std::vector<QualitySettings::QualitySetting>& levels = settings->GetQualityLevels();
        account = Format("quality settings: %d levels", stored);
        // Lists the levels as they stand after the check, so with none stored the line can say "0
        // levels" and still name one.
        for (size_t i = 0; i < levels.size(); ++i)
        {
            const QualitySettings::QualitySetting& l = levels[i];
            account += Format("%s\"%s\" (%d pixel lights, shadows %d at %g, anti-aliasing %d, vsync %d, LOD bias %g)",
                              i == 0 ? " " : ", ", l.name.c_str(), l.pixelLightCount, l.shadows, l.shadowDistance,
                              l.antiAliasing, l.vSyncCount, l.lodBias);
        }
        // The current index is used directly on the list, so this needs the check above to have
        // run first.
        account +=
            Format("; current %d \"%s\", stripped maximum LOD %d", settings->GetCurrentIndex(),
                   levels[size_t(settings->GetCurrentIndex())].name.c_str(), settings->GetStrippedMaximumLODLevel());
        if (stored == 0)
            account += " (no stored level: loads with one \"High\")";
    }
    DestroySingleObject(settings);
    return account;
}
