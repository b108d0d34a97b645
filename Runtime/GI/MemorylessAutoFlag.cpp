/*
 * Keeps one lazily made flag that starts raised, can be set by callers and is raised again by each
 * scene unload it hears of. Reading or setting the flag first creates the state, which also
 * registers the unload callback.
 */
#include "Runtime/GI/MemorylessAutoFlag.h"
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Declared ahead because the state's constructor registers it, while its body needs the static
// defined after the type.
void RaiseMemorylessAutoFlagOnSceneUnload(int32_t handle);

// Made on first use: raised, and listening for scene unloads until the shutdown walk frees it.
struct MemorylessAutoFlagState
{
    MemorylessAutoFlagState() { GlobalCallbacks::Get().sceneUnloaded.Register(&RaiseMemorylessAutoFlagOnSceneUnload); }
    ~MemorylessAutoFlagState()
    {
        GlobalCallbacks::Get().sceneUnloaded.Unregister(&RaiseMemorylessAutoFlagOnSceneUnload);
    }
    MemorylessAutoFlagState(const MemorylessAutoFlagState&) = delete;
    MemorylessAutoFlagState& operator=(const MemorylessAutoFlagState&) = delete;

    bool raised = true;
};

RuntimeStatic<MemorylessAutoFlagState> s_MemorylessAutoFlag(kMemDefault, alignof(MemorylessAutoFlagState), "Graphics",
                                                            "MemorylessAutoFlag");

void RaiseMemorylessAutoFlagOnSceneUnload(int32_t)
{
    // Unloads before the first use go unheard, which changes nothing: the state is created raised.
    s_MemorylessAutoFlag->raised = true;
}
} // namespace

bool GetMemorylessAutoFlag()
{
    return s_MemorylessAutoFlag->raised;
}

void SetMemorylessAutoFlag(bool raised)
{
    s_MemorylessAutoFlag->raised = raised;
}
