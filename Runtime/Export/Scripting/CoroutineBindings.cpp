#include "Runtime/Export/Scripting/CoroutineBindings.h"
#include "Runtime/Managed/Coroutine.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"

namespace
{
void CleanupCoroutineRecord(void* record)
{
    Coroutine::CleanupCoroutineGC(static_cast<Coroutine*>(record));
}
} // namespace

// Called from the coroutine object's finaliser, on the collector's finaliser thread: the record
// is freed on the main thread like every native record a script object owns, so that it is never
// freed while the main thread's coroutine lists may still be walked.
void Coroutine_ReleaseCoroutine(void* record)
{
    ReleaseOnMainThread(&CleanupCoroutineRecord, record);
}
