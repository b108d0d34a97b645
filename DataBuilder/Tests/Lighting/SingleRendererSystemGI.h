#pragma once
// Test support: a scene mapping's first system lit onto one renderer, the mapping's only one,
// whose whole lightmap is the system's.
#include <cstdint>
#include "Runtime/GI/EnlightenSceneMapping.h"

inline void MapSingleRendererToFirstSystemGI(EnlightenSceneMapping& mapping, int32_t rendererInstanceID)
{
    EnlightenRendererInformation record;
    record.renderer = rendererInstanceID;
    record.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
    record.systemId = 0;
    mapping.m_Renderers.push_back(record);
    mapping.m_Systems[0].rendererIndex = 0;
    mapping.m_Systems[0].rendererSize = 1;
    mapping.BuildRendererIdMap();
}
