#pragma once
// Code that keeps files open through file system handlers between uses (the asynchronous read
// manager's caches of open files) hears here when a handler stops serving paths: after the
// virtual file system unmounted it, and for each handler of a virtual file system being
// destroyed, before any of them is freed. A listener closes, before it returns, every file it
// holds open through that handler, so the handler's owner may destroy it as soon as
// UnmountHandler has returned.
//
// Any thread. Listeners run one at a time, with no lock of the virtual file system held; a
// listener must not add or remove listeners.

class FileSystemHandler;

typedef void (*HandlerReleasedListener)(FileSystemHandler* handler, void* userData);

enum
{
    kMaxHandlerReleasedListeners = 16
};

// False (logged) when kMaxHandlerReleasedListeners are registered already.
bool AddHandlerReleasedListener(HandlerReleasedListener listener, void* userData);
// Once it returns (it waits for a notification in progress) the pair is not called again.
void RemoveHandlerReleasedListener(HandlerReleasedListener listener, void* userData);
// Calls every registered listener with the handler.
void NotifyHandlerReleased(FileSystemHandler* handler);
