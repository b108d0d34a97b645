#pragma once
// One entry of the renderer scene (and of an intermediate renderer list): the renderer, its layer,
// its static slot, its LOD group data and the packed word culling reads.
#include <cstdint>

class BaseRenderer;

typedef int32_t SceneHandle;
constexpr SceneHandle kInvalidSceneHandle = -1;

// Bits of an entry's packed word.
enum RendererScenePackedBits : uint32_t
{
    kSceneLODGroupIndexMask = 0x0FFFFFFFu,
    kSceneWantsWillRenderObject = 1u << 28,
    kSceneRemovalPending = 1u << 29,
    kSceneCastShadowsShift = 30,
};

// Bits of an entry's visibility byte.
enum RendererSceneVisibility : uint8_t
{
    kSceneVisibleThisFrame = 1,
    kSceneVisibleLastFrame = 2,
    kSceneBecameVisibleSent = 4,
};

struct RendererSceneEntry
{
    // Null for a placeholder of a static renderer that is not loaded.
    BaseRenderer* renderer;
    int32_t layer;
    // The slot the entry moves to while occlusion data is applied; -1 otherwise.
    int32_t staticSlot;
    int16_t lodDataIndex;
    uint8_t lodMask;
    uint8_t occludee;
    uint32_t packed;
};
