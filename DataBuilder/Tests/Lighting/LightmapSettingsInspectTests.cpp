// DataBuilder's account of stored lightmap settings: the sets, modes and scene mapping as the
// engine loads them, a damaged mapping read as empty, and unreadable bytes named as such.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "DataBuilder/LightmapSettingsInspector.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Returns the inspector's account of settings stored through the engine's own transfer. A cut
// above 0 drops that many bytes from the end, while the type tree stays whole and still describes
// the full layout.
std::string InspectStoredLightmapSettings(void (*configure)(LightmapSettings&), size_t cut = 0)
{
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    settings->Reset();
    configure(*settings);
    TypeTree tree;
    TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
    settings->VirtualTransfer(generate);
    BinaryWrite writer(kTransferNoHierarchyLinks);
    settings->VirtualTransfer(writer);
    DestroySingleObject(settings);
    std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    // The minimum keeps the unsigned subtraction from wrapping: a cut of 30 on 20 bytes leaves 0
    // bytes, not a huge size.
    bytes.resize(bytes.size() - std::min(cut, bytes.size()));
    return DescribeStoredLightmapSettings(tree, bytes.data(), bytes.size(), false);
}

void ConfigureInspectedLightmaps(LightmapSettings& settings)
{
    // The third set stays empty. It counts among the 3 lightmaps but adds no texture, which gives
    // 2 colour (-5 and -6) and 1 directional (-7).
    LightmapData sets[3];
    sets[0].m_Lightmap = PPtr<Texture2D>::FromInstanceID(-5);
    sets[1].m_Lightmap = PPtr<Texture2D>::FromInstanceID(-6);
    sets[1].m_DirLightmap = PPtr<Texture2D>::FromInstanceID(-7);
    settings.SetLightmaps(sets, 3);
    // Mode 0 is reported as Non-Directional even though the second set has a directional texture:
    // the account tells the mode and the textures separately.
    settings.SetLightmapsMode(0);
    EnlightenSceneMapping& m = settings.GetEnlightenSceneMapping();
    // The mapping has to agree with itself to be loaded: two renderers, and one system with a
    // single atlas to refer to. The damage test starts from this state and breaks one index.
    m.m_Renderers.resize_initialized(2, EnlightenRendererInformation());
    m.m_Systems.push_back(EnlightenSystemInformation{0, 2, 0, 0, 0, Hash128(1, 1), Hash128(2, 2)});
    m.m_SystemAtlases.push_back(EnlightenSystemAtlasInformation{64, Hash128(3, 3), 0});
    m.m_Probesets.push_back(Hash128(4, 4));
}
} // namespace

TEST(LightmapSettingsInspect, TheAccountTellsTheLoadedSettings)
{
    StartObjectModelForTests();
    EXPECT_EQ("lightmap settings: 3 lightmaps (2 colour, 1 directional, 0 shadow masks), Non-Directional, shadow "
              "masks on; baked GI on, real-time GI on, bounce 1, indirect 1, albedo boost 1; scene mapping 2 "
              "renderers, 1 systems, 1 atlases, 0 terrains, 1 probe sets; light probes none",
              InspectStoredLightmapSettings(&ConfigureInspectedLightmaps));
}

TEST(LightmapSettingsInspect, DamagedMappingReadsAsEmptyAndCutBytesAreNamed)
{
    StartObjectModelForTests();
    // The capture has to exist before the inspection, because the damage is logged while the
    // stored settings are read.
    LogCapture capture;
    const std::string damaged = InspectStoredLightmapSettings([](LightmapSettings& settings) {
        ConfigureInspectedLightmaps(settings);
        // With one atlas only index 0 exists, so 5 points past the end. That single bad index
        // empties the whole mapping: the 2 renderers are gone from the account along with the
        // system.
        settings.GetEnlightenSceneMapping().m_Systems[0].atlasIndex = 5;
    });
    EXPECT_NE(std::string::npos, damaged.find("scene mapping 0 renderers, 0 systems")) << damaged;
    EXPECT_TRUE(capture.Contains("scene mapping is damaged"));
    // Losing the last 30 bytes gives one refusal line for everything, not an account of the part
    // that could still be read.
    EXPECT_EQ("lightmap settings: their data could not be read",
              InspectStoredLightmapSettings(&ConfigureInspectedLightmaps, 30));
}
