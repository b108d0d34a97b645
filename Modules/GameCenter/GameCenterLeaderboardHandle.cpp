/*
 * Keeps a locked table of the leaderboard handles given to scripts, keyed by their addresses. An
 * address coming back is looked up as a number before anything is read through it, so a second
 * dispose finds no entry and is only logged.
 */
#include "Modules/GameCenter/GameCenterLeaderboardHandle.h"
#include <unordered_map>
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct Handles
{
    std::mutex mutex;
    std::unordered_map<intptr_t, std::unique_ptr<GcLeaderboardHandle>> live;
};

Handles& Get()
{
    static Handles s_Handles;
    return s_Handles;
}
} // namespace

GcLeaderboardHandle* NewGcLeaderboardHandle(ScriptingObjectPtr gcLeaderboard)
{
    auto handle = std::make_unique<GcLeaderboardHandle>();
    handle->gcLeaderboard = HoldGameCenterCallback(gcLeaderboard);
    // Read before the move below empties the unique_ptr.
    GcLeaderboardHandle* address = handle.get();
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().live.emplace(reinterpret_cast<intptr_t>(address), std::move(handle));
    return address;
}

GcLeaderboardHandle* FindGcLeaderboardHandle(intptr_t address)
{
    if (address == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(Get().mutex);
    auto found = Get().live.find(address);
    if (found == Get().live.end())
    {
        TEVRA_LOG_ERROR("A Game Center leaderboard handle (%p) is unknown or was disposed",
                        reinterpret_cast<void*>(address));
        return nullptr;
    }
    // The table keeps ownership; the pointer is valid only until the handle is disposed.
    return found->second.get();
}

void DisposeGcLeaderboardHandle(intptr_t address)
{
    if (address == 0)
        return;
    std::unique_ptr<GcLeaderboardHandle> disposed;
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        auto found = Get().live.find(address);
        if (found == Get().live.end())
        {
            TEVRA_LOG_ERROR(
                "A Game Center leaderboard handle (%p) is unknown or was disposed; it is not disposed again",
                reinterpret_cast<void*>(address));
            return;
        }
        // Taken out of the table under the lock, so of two threads disposing the same address only
        // one gets the handle.
        disposed = std::move(found->second);
        Get().live.erase(found);
    }
    // Outside the lock: letting go of the script object releases a handle of the collector.
    std::lock_guard<std::mutex> lock(disposed->slot->mutex);
    // A running load may share the slot, so the leaderboard is cleared under the slot's own mutex.
    // That lock ends before disposed is destroyed, and with it perhaps the slot.
    disposed->slot->leaderboard.reset();
}

size_t GetLiveGcLeaderboardHandleCount()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().live.size();
}
