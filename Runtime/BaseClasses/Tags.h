#pragma once
// Tag numbers and layer indices that the engine itself names. Game objects store a tag as a
// number and a layer as an index 0..31; the tag manager (TagManager.h) translates between
// numbers and names.
#include <cstdint>

enum BuiltinTag : uint32_t
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    // 4 has no built-in name.
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    // Tags a project defines are numbered from here in the order of its tag list.
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
};

// The engine's own tags by name, as the tag manager registers them.
struct BuiltinTagName
{
    BuiltinTag tag;
    const char* name;
};
inline constexpr BuiltinTagName kBuiltinTagNames[] = {
    {kUntagged, "Untagged"},           {kRespawnTag, "Respawn"},       {kFinishTag, "Finish"},
    {kEditorOnlyTag, "EditorOnly"},    {kMainCameraTag, "MainCamera"}, {kGameControllerTag, "GameController"},
    {kPlayerTag, "Player"},
};

enum BuiltinLayer : uint32_t
{
    kDefaultLayer = 0,
    kTransparentFXLayer = 1,
    kIgnoreRaycastLayer = 2,
    // 3 has no built-in name.
    kWaterLayer = 4,
    kUILayer = 5,
    // 6 and 7 have no built-in names; 8..31 are the project's.
    kFirstUserLayer = 8,
    kLayerCount = 32,
};
