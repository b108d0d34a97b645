#pragma once
// A runtime handle that keeps a script object alive (strong, and pinned: the collector never
// moves objects) or follows it until the collector reclaims it (weak). The record is
// {handle (-1 = none), kind, cached target}; a strong handle caches its target so that resolving
// it needs no call into the runtime. The handles are the scripting runtime's (osk::NewStrongHandle).
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

enum ScriptingGCHandleKind : int32_t
{
    kGCHandleNone = 0,
    kGCHandleWeak = 1,
    kGCHandleStrong = 2,
};

class ScriptingGCHandle
{
public:
    static constexpr int64_t kInvalidHandle = -1;

    ScriptingGCHandle() = default;
    // Handles are owned: copying one would release it twice.
    ScriptingGCHandle(const ScriptingGCHandle&) = delete;
    ScriptingGCHandle& operator=(const ScriptingGCHandle&) = delete;

    // Takes a handle on the object; a null object leaves the record empty. A handle already
    // held is released first.
    void Acquire(ScriptingObjectPtr object, ScriptingGCHandleKind kind);
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, kGCHandleStrong); }
    void AcquireWeak(ScriptingObjectPtr object) { Acquire(object, kGCHandleWeak); }
    // Frees the runtime handle when it is set; the record keeps its kind but no longer names the
    // handle or its object.
    void Release();
    // Frees the handle when it is set and resets the record to {-1, none, null}.
    void ReleaseAndClear();

    bool HasTarget() const { return m_Handle != kInvalidHandle; }
    int64_t GetHandle() const { return m_Handle; }
    ScriptingGCHandleKind GetKind() const { return m_Kind; }
    // The script object: the cached one for a strong handle, else the runtime's answer.
    ScriptingObjectPtr Resolve() const;

    // The script object a handle refers to; null for -1, a handle that is not live, or a weak
    // handle whose target was collected.
    static ScriptingObjectPtr ResolveTarget(int64_t handle);
    // Live handles of the runtime (for tests and leak checks).
    static uint32_t GetLiveHandleCount();

private:
    int64_t m_Handle = kInvalidHandle;
    ScriptingGCHandleKind m_Kind = kGCHandleNone;
    ScriptingObjectPtr m_Cached = nullptr;
};
static_assert(sizeof(ScriptingGCHandle) == 24, "the object base keeps the handle record in 24 bytes");
