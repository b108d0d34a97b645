#pragma once
// What the loading code asks of the graphics layer's asynchronous upload manager before the
// graphics layer is up: the pending upload of a loaded texture or mesh, and whether an upload
// has finished. The graphics layer installs its manager's answers at start-up; without them no
// object has an upload pending, so every upload counts as finished at once.
//
//   AsyncUploadCommand* command = nullptr;
//   const uint64_t fence = GetAsyncUploadPendingFence(object, &command);   // 0: none
//   ...
//   if (IsAsyncUploadPending(command, fence)) return false;                // try next frame
#include <atomic>
#include <cstdint>

class Object;

// An upload on its way to the graphics device. Its fence moves on when the upload finishes.
struct AsyncUploadCommand
{
    std::atomic<uint64_t> fence{0};
};

struct AsyncUploadManagerHooks
{
    // Refreshes the time slice and buffer settings from the quality settings.
    void (*refreshSettings)();
    // The pending upload of a texture or mesh: its fence (0 when none) and command.
    uint64_t (*getPendingUpload)(Object& object, AsyncUploadCommand** command);
};

namespace async_upload_detail
{
inline AsyncUploadManagerHooks g_Hooks = {nullptr, nullptr};
}

// Installs the graphics layer's answers ({} removes them). Main thread, at start-up.
inline void SetAsyncUploadManagerHooks(const AsyncUploadManagerHooks& hooks)
{
    async_upload_detail::g_Hooks = hooks;
}

inline void RefreshAsyncUploadSettings()
{
    if (async_upload_detail::g_Hooks.refreshSettings != nullptr)
        async_upload_detail::g_Hooks.refreshSettings();
}

inline uint64_t GetAsyncUploadPendingFence(Object& object, AsyncUploadCommand** command)
{
    *command = nullptr;
    if (async_upload_detail::g_Hooks.getPendingUpload == nullptr)
        return 0;
    return async_upload_detail::g_Hooks.getPendingUpload(object, command);
}

// True while the command's current fence still equals the recorded one (low 32 bits compared).
inline bool IsAsyncUploadPending(const AsyncUploadCommand* command, uint64_t fence)
{
    if (command == nullptr)
        return false;
    return static_cast<uint32_t>(command->fence.load(std::memory_order_acquire)) == static_cast<uint32_t>(fence);
}
