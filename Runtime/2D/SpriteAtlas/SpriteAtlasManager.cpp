/*
 * Answers which atlas packs a sprite and turns misses into requests to script. A lookup that finds
 * no resolving atlas lists the sprite as waiting under each of its tags and marks requests as
 * pending. The update first drops atlases that no longer resolve, then asks script for the
 * requested tags. Script answers through Register, which lists the atlas, links the waiting
 * sprites and notifies listeners last. Sprites and atlases are held as instance IDs and resolved
 * on use, so one destroyed in between reads as null and not as a dangling pointer.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include <algorithm>
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<SpriteAtlasManager, true> s_SpriteAtlasManager(kMemSpriteAtlas, alignof(SpriteAtlasManager), "Managers",
                                                             "SpriteAtlasManager");

// Drives the engine-wide manager only; a manager built separately needs its own Update calls.
void SpriteAtlasManagerUpdate()
{
    GetSpriteAtlasManager().Update();
}

SpriteAtlas* ResolveAtlas(int32_t id)
{
    return PPtr<SpriteAtlas>::FromInstanceID(id);
}

void SortUnique(dynamic_array<int32_t>& ids)
{
    // std::unique drops only adjacent repeats, so the sort must come first: {7, 3, 7} becomes {3,
    // 7, 7}, then {3, 7}. It also puts the lowest ID at index 0, which FindAtlasForSprite relies
    // on.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}
} // namespace

size_t SpriteAtlasTagHash::operator()(const core::string& tag) const
{
    // Equal tags must hash alike, so the seed has to stay the same for the whole life of a map.
    return XXH32(tag.c_str(), tag.size(), 0x8f37154bu);
}

SpriteAtlasManager::SpriteAtlasManager() : m_RequestedTags(kMemSpriteAtlas), m_RequestsPending(0), m_HasDeadAtlases(0)
{
    SetPlayerLoopSystemFunction("EarlyUpdate/SpriteAtlasManagerUpdate", &SpriteAtlasManagerUpdate);
}

SpriteAtlasManager::~SpriteAtlasManager() = default;

SpriteAtlasManager& GetSpriteAtlasManager()
{
    return *s_SpriteAtlasManager;
}

SpriteAtlas* SpriteAtlasManager::FindAtlasForSprite(int32_t spriteInstanceID)
{
    Sprite* sprite = PPtr<Sprite>::FromInstanceID(spriteInstanceID);
    if (sprite == nullptr)
        return nullptr;
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        auto found = m_AtlasesByTag.find(tag);
        if (found == m_AtlasesByTag.end())
            continue;
        // Dead IDs are only flagged here, because erasing one would change the list being walked;
        // the next Update removes them.
        for (int32_t id : found->second)
        {
            if (ResolveAtlas(id) != nullptr)
                candidates.push_back(id);
            else
                m_HasDeadAtlases = 1;
        }
    }
    // A tag repeated on the sprite adds the same atlas twice; merging the repeats keeps that from
    // looking like an ambiguous match.
    SortUnique(candidates);
    if (candidates.empty())
    {
        QueueAtlasRequest(spriteInstanceID);
        return nullptr;
    }
    if (candidates.size() > 1)
    {
        core::string tags;
        for (int32_t id : candidates)
        {
            // Every candidate resolved in the loop above, so this is not null. Two atlases that
            // share the tag \"ui\" are listed as \"ui,ui,\".
            tags += ResolveAtlas(id)->GetTag();
            tags += ",";
        }
        TEVRA_LOG_WARNING("Sprite %s matches more than one atlases (%s). Default to first atlas.", sprite->GetName(),
                          tags.c_str());
    }
    return ResolveAtlas(candidates[0]);
}

void SpriteAtlasManager::QueueAtlasRequest(int32_t spriteInstanceID)
{
    Sprite* sprite = PPtr<Sprite>::FromInstanceID(spriteInstanceID);
    if (sprite == nullptr)
        return;
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        auto waiting = m_SpritesWaitingForTag.find(tag);
        if (waiting != m_SpritesWaitingForTag.end())
        {
            // The tag already has a waiting list and so was queued before: the sprite joins it,
            // repeats included, and no new send is triggered.
            waiting->second.push_back(spriteInstanceID);
            continue;
        }
        dynamic_array<int32_t> ids(kMemDynamicArray);
        ids.push_back(spriteInstanceID);
        m_SpritesWaitingForTag.insert(tag, ids);
        // A tag can still be listed from a send that stopped early, after its waiting list was
        // consumed by Register. It is not added twice, but the pending flag is set again so that
        // the list is resent.
        if (std::find(m_RequestedTags.begin(), m_RequestedTags.end(), tag) == m_RequestedTags.end())
            m_RequestedTags.push_back(tag);
        m_RequestsPending = 1;
    }
}

void SpriteAtlasManager::Register(int32_t atlasInstanceID)
{
    SpriteAtlas* atlas = ResolveAtlas(atlasInstanceID);
    if (atlas == nullptr)
        return;
    const core::string tag = atlas->GetTag();
    dynamic_array<int32_t>& ids = m_AtlasesByTag[tag];
    ids.push_back(atlasInstanceID);
    // Registering the same atlas again leaves one entry.
    SortUnique(ids);

    auto waiting = m_SpritesWaitingForTag.find(tag);
    if (waiting != m_SpritesWaitingForTag.end())
    {
        // The list is moved out and its map entry erased before any sprite is linked, so the loop
        // walks a local array whatever linking does to the map. Sprites destroyed while waiting
        // resolve to null and are skipped.
        dynamic_array<int32_t> sprites(kMemTempAlloc);
        sprites.swap(waiting->second);
        m_SpritesWaitingForTag.erase(waiting);
        for (int32_t id : sprites)
            if (Sprite* sprite = PPtr<Sprite>::FromInstanceID(id))
                sprite->SetSpriteAtlas(atlas);
    }

    // Listeners run last, when the atlas is listed and its sprites are linked, so a callback that
    // looks up or registers again sees finished state.
    ScriptingMethodPtr method = GetCoreScriptingClasses().spriteAtlasManagerPostRegisteredAtlas;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    // The exception is collected and logged below with its context, so the invocation must not log
    // it as well.
    invocation.logException = false;
    invocation.AddObject(Scripting::GetOrCreateScriptingWrapper(atlas));
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
    if (exception != SCRIPTING_NULL)
        Scripting::LogException(exception, 0,
                                "Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.");
}

void SpriteAtlasManager::Update()
{
    if (m_HasDeadAtlases != 0)
    {
        // Purging comes before sending, so listeners are called with the dead IDs already gone
        // from the lists.
        RemoveDeadAtlases();
        m_HasDeadAtlases = 0;
    }
    if (m_RequestsPending != 0)
        SendAtlasRequests();
}

void SpriteAtlasManager::RemoveDeadAtlases()
{
    // Tags left without atlases are gathered first and erased after the loop, since erasing from
    // the map while iterating it could invalidate the iteration.
    dynamic_array<core::string> emptied(kMemTempAlloc);
    for (auto& entry : m_AtlasesByTag)
    {
        dynamic_array<int32_t>& ids = entry.second;
        ids.erase(std::remove_if(ids.begin(), ids.end(), [](int32_t id) { return ResolveAtlas(id) == nullptr; }),
                  ids.end());
        if (ids.empty())
            emptied.push_back(entry.first);
    }
    for (const core::string& tag : emptied)
        m_AtlasesByTag.erase(tag);
}

void SpriteAtlasManager::SendAtlasRequests()
{
    // Cleared before any listener runs, so a tag queued during the sends raises the flag again and
    // is not lost.
    m_RequestsPending = 0;
    if (m_RequestedTags.empty())
        return;
    // Tags go out in text order, whatever order the sprites asked in.
    std::stable_sort(m_RequestedTags.begin(), m_RequestedTags.end());
    m_RequestedTags.erase(std::unique(m_RequestedTags.begin(), m_RequestedTags.end()), m_RequestedTags.end());
    ScriptingMethodPtr method = GetCoreScriptingClasses().spriteAtlasManagerRequestAtlas;
    // The listener may register atlases re-entrantly; registration leaves this list alone.
    for (size_t i = 0; i < m_RequestedTags.size(); ++i)
    {
        // A copy, because a listener that causes a new request appends to the list and may move
        // its elements.
        const core::string tag = m_RequestedTags[i];
        bool listened = false;
        if (method != nullptr)
        {
            ScriptingInvocation invocation(method);
            invocation.logException = false;
            invocation.AddString(tag);
            ScriptingExceptionPtr exception = SCRIPTING_NULL;
            listened = invocation.InvokeBool(&exception);
            if (exception != SCRIPTING_NULL)
            {
                Scripting::LogException(
                    exception, 0, "Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.");
                // Leaving early keeps the whole list, so the next send starts again at its first
                // tag, including tags already answered.
                return;
            }
        }
        if (!listened)
        {
            TEVRA_LOG_WARNING("SpriteAtlasManager.atlasRequested wasn't listened to while %s requested.", tag.c_str());
            return;
        }
    }
    // Reached only when every tag was listened to.
    m_RequestedTags.clear();
}

const dynamic_array<int32_t>* SpriteAtlasManager::FindAtlases(const core::string& tag) const
{
    // The result points into the map: use it before the next registration or purge. Null means
    // that the tag has no entry.
    auto found = m_AtlasesByTag.find(tag);
    return found != m_AtlasesByTag.end() ? &found->second : nullptr;
}

const dynamic_array<int32_t>* SpriteAtlasManager::FindWaitingSprites(const core::string& tag) const
{
    auto found = m_SpritesWaitingForTag.find(tag);
    return found != m_SpritesWaitingForTag.end() ? &found->second : nullptr;
}
