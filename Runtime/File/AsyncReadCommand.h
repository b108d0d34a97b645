#pragma once
// One request to the asynchronous read manager: a file, one byte range or a list of ranges, and
// how to learn the result. The caller owns the command and keeps it alive until it completes.
//
//   AsyncReadCommand command;
//   command.path = "Data/level0.resS";
//   command.buffer = destination; command.offset = 4096; command.size = 65536;
//   AsyncReadRequest(command);
//   ...
//   if (command.GetStatus() == AsyncReadCommand::kStatusDone) use(destination);
//
// Without a callback the worker stores the result in the status (release order); GetStatus
// reads it with acquire order, so a done status makes the destination bytes visible. With a
// callback the status is not written: the callback gets the result on the reading thread.
#include <cstdint>
#include "Runtime/Core/CoreString.h"

struct AsyncReadCommand
{
    enum Status : int32_t
    {
        kStatusDone = 0,
        kStatusInProgress = 1, // queued or being read
        kStatusFailed = 2,
    };

    // One range of a multi-range read.
    struct Range
    {
        void* buffer;
        uint64_t offset;
        uint64_t size;
    };

    // Runs on the thread that completed the command; the command may be reused or freed from
    // inside it.
    typedef void (*Callback)(AsyncReadCommand& command, Status status);

    core::string path;      // resolved through the virtual file system when opened
    void* buffer = nullptr; // destination of the single range
    uint64_t size = 0;
    uint64_t offset = 0;
    int32_t status = kStatusDone;
    int32_t cancelled = 0;   // not 0 when the worker takes it: fails without reading
    Range* ranges = nullptr; // used instead of the single range when rangeCount > 0
    uint32_t rangeCount = 0;
    void* userData = nullptr; // for the callback's use
    Callback callback = nullptr;
    int32_t priority = 0; // not 0: overtakes every waiting normal command

    Status GetStatus() const { return static_cast<Status>(__atomic_load_n(&status, __ATOMIC_ACQUIRE)); }
    void SetStatus(Status value) { __atomic_store_n(&status, static_cast<int32_t>(value), __ATOMIC_RELEASE); }
    // May be called from any thread while the command waits.
    void Cancel() { __atomic_store_n(&cancelled, 1, __ATOMIC_RELEASE); }
    bool IsCancelled() const { return __atomic_load_n(&cancelled, __ATOMIC_ACQUIRE) != 0; }
};
