#pragma once
// What the LOD group manager reads of a LOD group: the owner of the group (a component in a game
// that has one) keeps these fields and calls LODGroupManager::UpdateLODGroupParameters whenever
// one of them changes. The manager keeps a pointer to it, so it must outlive its record.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class Transform;

enum LODFadeMode : int32_t
{
    kLODFadeModeNone = 0,
    kLODFadeModeCrossFade = 1,
    // A percentage fade for every LOD but the last one (or two, when the last is a billboard).
    kLODFadeModePercentage = 2,
};

struct LODDescription
{
    // Screen-relative height below which the next LOD takes over (0..1).
    float screenRelativeHeight = 0.0f;
    // Share of the band to the previous LOD over which the two cross-fade.
    float fadeTransitionWidth = 0.0f;
    // Instance IDs of the renderers drawn at this LOD.
    dynamic_array<int32_t> renderers;
};

struct LODGroupDescription
{
    enum
    {
        kMaxLODs = 8
    };

    int32_t instanceID = 0;
    // The transform of the group's game object: its moves and scale changes reach the record.
    Transform* transform = nullptr;
    Vector3f localReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    float size = 1.0f;
    int32_t fadeMode = kLODFadeModeNone;
    bool animateCrossFading = false;
    // The last LOD is drawn as a billboard when it is one mesh renderer and this is set.
    bool lastLODIsBillboard = false;
    LODDescription lods[kMaxLODs];
    uint32_t lodCount = 0;
    // Index of the group's record in the manager; 0 while the group has none.
    uint32_t groupIndex = 0;
};
