#pragma once
// The engine side of a script "AsyncOperation" letting go of its operation.
class AsyncOperation;

namespace AsyncOperationScripting
{
// Ignores null (and an operation no script object holds); otherwise releases the operation's
// handle on its script object and drops one reference, destroying the operation at zero. Safe
// from the collector's finaliser thread: there the release is queued for the main thread.
void Release(AsyncOperation* operation);
} // namespace AsyncOperationScripting
