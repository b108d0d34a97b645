#include "Runtime/Export/CoroutineBindings.h"
#include "Runtime/Managed/Coroutine.h"

// The record is only reachable from its script object once the engine has let go of that object
// (the record's strong handle on it is released when the coroutine ends), so no other thread
// still uses it here.
void Coroutine_ReleaseCoroutine(void* record)
{
    Coroutine::CleanupCoroutineGC(static_cast<Coroutine*>(record));
}
