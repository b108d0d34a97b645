/*
 * Walks one process-wide list of hook records, either to pass an eye phase to each or to fold the
 * query answers into one bool, skipping null callbacks.
 */
#include "Runtime/PluginInterface/RenderHooks.h"
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
typedef std::vector<RenderHookRecord, stl_allocator<RenderHookRecord, kMemRendererId>> HookList;

// Nothing in the engine files hooks yet.
RuntimeStatic<HookList> s_Hooks(kMemRenderer, alignof(HookList), "Renderer", "RenderHooks");
} // namespace

void NotifyRenderHooks(int32_t phase, int32_t eye)
{
    for (const RenderHookRecord& hook : *s_Hooks)
    {
        if (hook.eyePhase != nullptr)
            hook.eyePhase(phase, eye);
    }
}

bool QueryRenderHooks(int32_t feature, int32_t mode)
{
    if (mode < 0 || mode > 2)
        return false;
    bool anyTrue = false;
    for (const RenderHookRecord& hook : *s_Hooks)
    {
        if (hook.query != nullptr && hook.query(feature, mode))
        {
            anyTrue = true;
            // One true settles modes 0 and 1, so the remaining hooks are not asked; mode 2 goes on
            // so that every query runs.
            if (mode != 2)
                break;
        }
    }
    if (mode == 0)
        return !anyTrue;
    if (mode == 1)
        return anyTrue;
    return false;
}
