#pragma once
// Internal-call body of TevraEngine.Coroutine: the script object's finalizer hands back the
// coroutine record it names.
void Coroutine_ReleaseCoroutine(void* record);
