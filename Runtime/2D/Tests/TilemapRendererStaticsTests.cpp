// The tilemap renderer's static objects: its profiler markers and its shader properties.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/2D/TilemapRendererStatics.h"

// Checks the seven global markers against their names and counts each one in the static list.
TEST(TilemapRendererMarkersTest, TheSevenMarkersAreRegisteredStaticallyInCategory8)
{
    // The names and the marker pointers below are parallel arrays: entry i of one belongs to entry
    // i of the other, so a new marker needs both and a larger loop bound.
    const char* const names[] = {
        "TilemapRenderer.CameraBoundsJob",    "TilemapRenderer.BuildChunkJob", "TilemapRenderer.DispatchJob",
        "TilemapRenderer.GeometryJob",        "TilemapRenderer.Render",        "TilemapRenderer.IndividualJob",
        "TilemapRenderer.ScheduleIndividual",
    };
    const ProfilerMarker* const markers[] = {
        &gTilemapRendererCameraBoundsJobMarker,
        &gTilemapRendererBuildChunkJobMarker,
        &gTilemapRendererDispatchJobMarker,
        &gTilemapRendererGeometryJobMarker,
        &gTilemapRendererRenderMarker,
        &gTilemapRendererIndividualJobMarker,
        &gTilemapRendererScheduleIndividualMarker,
    };
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(markers[i]->GetName(), names[i]);
        EXPECT_EQ(markers[i]->GetCategory(), 8u) << names[i];
        EXPECT_EQ(markers[i]->GetFlags(), kProfilerMarkerFlagDefault) << names[i];
        int listed = 0;
        // The list is walked to its end and compared by address, so a marker linked twice would
        // count 2 and one never linked 0.
        for (const ProfilerMarker* marker = GetStaticMarkerList(); marker != nullptr; marker = marker->GetNext())
        {
            if (marker == markers[i])
                ++listed;
        }
        EXPECT_EQ(listed, 1) << names[i] << " is in the list of static markers once";
    }
}

// Expects the property names to have started already, as the ids are assigned then.
TEST(TilemapRendererStaticsTest, TheShaderPropertiesHaveTheirIdsOnceThePropertyNamesStarted)
{
    const FastPropertyName* const properties[] = {&gTilemapMainTexProperty, &gTilemapMainTexTexelSizeProperty,
                                                  &gTilemapMaskInteractionProperty};
    const char* const names[] = {"_MainTex", "_MainTex_TexelSize", "_MaskInteraction"};
    for (size_t i = 0; i < 3; ++i)
    {
        // An index still at kNotInitialized would mean that the queued name never got its id.
        EXPECT_NE(properties[i]->index, FastPropertyName::kNotInitialized) << names[i];
        EXPECT_FALSE(properties[i]->IsBuiltin()) << names[i];
        EXPECT_STREQ(properties[i]->GetName(), names[i]);
        // Looking the name up again must give the existing id, not a second one.
        EXPECT_EQ(*properties[i], FastPropertyName::FromName(names[i])) << "the same id when asked again";
    }
    // Different names must not share an id, even when one is a prefix of the other.
    EXPECT_NE(gTilemapMainTexProperty, gTilemapMainTexTexelSizeProperty);
}
