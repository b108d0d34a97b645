#pragma once
// Native records owned by script objects (curves, culling groups, ...) are freed on the main
// thread. Their script finalisers run on the collector's finaliser thread, while the main thread
// may be using engine state the record is tied to (a culling group sits in its manager's list),
// so a release asked for there waits in a queue until the main thread runs it.
//
//   ReleaseOnMainThread(&DestroyCurve, curve);   // now on the main thread, else queued
//   RunPendingNativeReleases();                  // main thread, once per frame and at shutdown
//
// The queue takes a lock; the releases themselves run on the main thread only.
#include <cstddef>

typedef void (*NativeReleaseFunction)(void* record);

// Runs release(record) now when called on the main thread; otherwise queues it. A null record
// is ignored.
void ReleaseOnMainThread(NativeReleaseFunction release, void* record);
// Main thread: runs every queued release in the order they were asked for; returns how many
// ran. Releases queued while it runs wait for the next call.
size_t RunPendingNativeReleases();
size_t GetPendingNativeReleaseCount();
