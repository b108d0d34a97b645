#pragma once
// The engine-wide registry that links sprites to the atlases that pack them: atlases by tag,
// sprites waiting for a tag, and the tags still to be asked of script listeners, which answer
// by registering atlases. Main thread only.
//
//   GetSpriteAtlasManager().Register(atlasInstanceID);   // from the script call
//   SpriteAtlas* atlas = GetSpriteAtlasManager().FindAtlasForSprite(spriteInstanceID);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Core/CoreString.h"

class SpriteAtlas;

struct SpriteAtlasTagHash
{
    size_t operator()(const core::string& tag) const;
};

class SpriteAtlasManager
{
public:
    SpriteAtlasManager();
    virtual ~SpriteAtlasManager();

    // The lowest-ID resolving atlas of the sprite's tags (warning when several match); none: the
    // sprite waits and its tags are requested at the next update.
    SpriteAtlas* FindAtlasForSprite(int32_t spriteInstanceID);
    void QueueAtlasRequest(int32_t spriteInstanceID);
    // Lists a resolving atlas under its tag, links the sprites waiting for it and tells scripts.
    void Register(int32_t atlasInstanceID);
    // Once per frame: purges dead atlases and sends pending requests.
    void Update();

    // What the tests look at.
    const dynamic_array<core::string>& GetRequestedTags() const { return m_RequestedTags; }
    bool AreRequestsPending() const { return m_RequestsPending != 0; }
    const dynamic_array<int32_t>* FindAtlases(const core::string& tag) const;
    const dynamic_array<int32_t>* FindWaitingSprites(const core::string& tag) const;

private:
    void RemoveDeadAtlases();
    void SendAtlasRequests();

    core::hash_map<core::string, dynamic_array<int32_t>, SpriteAtlasTagHash> m_AtlasesByTag;
    core::hash_map<core::string, dynamic_array<int32_t>, SpriteAtlasTagHash> m_SpritesWaitingForTag;
    dynamic_array<core::string> m_RequestedTags;
    uint8_t m_RequestsPending;
    uint8_t m_HasDeadAtlases;
};

SpriteAtlasManager& GetSpriteAtlasManager();
