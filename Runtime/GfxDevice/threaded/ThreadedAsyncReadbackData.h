#pragma once
// The threaded client's record of one asynchronous readback. The caller holds it and reads its
// status; the render thread holds the real device's record behind it and, after each request or
// update it carries out, publishes the real status and the number of the request it was for.
// The client takes the published status only when that number is its latest request's, so an
// answer to an older request never passes for the newest one.
#include <atomic>
#include <cstdint>
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

class ThreadedAsyncReadbackData : public GfxAsyncReadbackData
{
public:
    // The real device's record: set at creation without a render thread, else by the render
    // thread when it carries out the creation.
    GfxAsyncReadbackData* deviceRecord = nullptr;
    // Requests the client has sent for this record (the client's thread only).
    int32_t requestCount = 0;
    // Written by the render thread: the real status (first) and then the request it answers.
    std::atomic<int32_t> statusCopy{kStatusFailed};
    std::atomic<int32_t> lastRequestDone{-1};

    // Called by the render thread after an operation on the real record for request `number`.
    void Publish(int32_t number)
    {
        statusCopy.store(deviceRecord != nullptr ? deviceRecord->status : int32_t(kStatusFailed),
                         std::memory_order_release);
        lastRequestDone.store(number, std::memory_order_release);
    }
    // Takes the published status when it answers the latest request.
    void TakePublishedStatus()
    {
        if (lastRequestDone.load(std::memory_order_acquire) == requestCount)
            status = statusCopy.load(std::memory_order_acquire);
    }
};
