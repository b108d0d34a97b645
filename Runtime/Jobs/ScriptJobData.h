#pragma once
// Data that script jobs keep alive for the scripting runtime: each record holds three handles to
// script objects. Before the scripting domain unloads, the process-wide batch is kicked and
// every record's handles are released and the record is freed.
#include <cstddef>
#include <cstdint>

// A handle of the scripting runtime with its kind; -1 means none.
struct ScriptingGCHandleRecord
{
    int64_t handle;
    int32_t type;
};

struct ScriptJobData
{
    ScriptingGCHandleRecord handles[3];
};

// A new record (label "NativeArray") with no handles, in the list.
ScriptJobData* CreateScriptJobData();
size_t GetScriptJobDataCount();

// How a handle is given back to the scripting runtime; installed by the scripting host. Without
// one the records are only reset.
typedef void (*ScriptingGCHandleReleaseFunc)(int64_t handle);
void SetScriptingGCHandleReleaseFunc(ScriptingGCHandleReleaseFunc function);

// The before-domain-unload step: releases and frees every record.
void ReleaseScriptJobDataBeforeDomainUnload();

// Hooks the step onto the engine-wide before-domain-unload event (job system start and stop).
void RegisterScriptJobDataCleanup();
void UnregisterScriptJobDataCleanup();
