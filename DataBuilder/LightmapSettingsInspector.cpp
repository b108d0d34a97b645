/*
 * Reads stored bytes into a temporary LightmapSettings through its own transfer code, then counts
 * and prints what it holds. The account string carries the outcome between the steps: it stays
 * empty after a good read, and a text already in it skips the description. The object is destroyed
 * on both paths.
 */
#include "DataBuilder/LightmapSettingsInspector.h"
#include <cstdio>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"

std::string DescribeStoredLightmapSettings(const TypeTree& tree, const uint8_t* bytes, size_t size, bool bigEndian)
{
    LightmapSettings* settings = NewObjectUnregistered<LightmapSettings>();
    Object::AllocateInstanceIDAndRegister(settings);
    // Reset before the transfer, so settings the read leaves alone show their reset values.
    settings->Reset();
    std::string account;
    {
        // A damaged scene mapping is dropped by the reader, which logs why.
        SafeBinaryRead reader(tree, bytes, size, kTransferNoHierarchyLinks | (bigEndian ? kTransferSwapEndian : 0u));
        settings->VirtualTransfer(reader);
        if (reader.HasError())
            account = "lightmap settings: their data could not be read";
    }
    // Still empty means the read reported no error.
    if (account.empty())
    {
        const LightmapSettings& s = *settings;
        int colour = 0, directional = 0, shadowMasks = 0;
        for (const LightmapData& set : s.GetLightmaps())
        {
            // Only the stored reference is looked at; no texture is loaded. One set can add to all
            // three counts: two sets with colour, one of them also with a directional map, give 2,
            // 1 and 0.
            colour += set.m_Lightmap.GetInstanceID() != 0 ? 1 : 0;
            directional += set.m_DirLightmap.GetInstanceID() != 0 ? 1 : 0;
            shadowMasks += set.m_ShadowMask.GetInstanceID() != 0 ? 1 : 0;
        }
        const EnlightenSceneMapping& m = s.GetEnlightenSceneMapping();
        const GISettings& gi = s.GetGISettings();
        char line[1024];
        // Text past 1023 characters is cut off.
        std::snprintf(line, sizeof(line),
                      "lightmap settings: %zu lightmaps (%d colour, %d directional, %d shadow masks), %s, shadow "
                      "masks %s; baked GI %s, real-time GI %s, bounce %g, indirect %g, albedo boost %g; scene "
                      "mapping %zu renderers, %zu systems, %zu atlases, %zu terrains, %zu probe sets; light "
                      "probes %s",
                      s.GetLightmaps().size(), colour, directional, shadowMasks, GetLightmapsModeName(s.GetLightmapsMode()),
                      s.GetUseShadowmask() ? "on" : "off", gi.m_EnableBakedLightmaps ? "on" : "off",
                      gi.m_EnableRealtimeLightmaps ? "on" : "off", gi.m_BounceScale, gi.m_IndirectOutputScale,
                      gi.m_AlbedoBoost, m.m_Renderers.size(), m.m_Systems.size(), m.m_SystemAtlases.size(),
                      m.m_TerrainChunks.size(), m.m_Probesets.size(),
                      s.GetLightProbesInstanceID() != 0 ? "set" : "none");
        account = line;
    }
    // Destroyed last, since s, m and gi above refer into it.
    DestroySingleObject(settings);
    return account;
}
