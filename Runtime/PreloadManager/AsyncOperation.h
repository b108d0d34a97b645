#pragma once
// The shared record of a background operation (scene loads, unused-asset unloading, web
// requests). Reference counted across threads: every holder owns one reference (the creator, the
// preload manager's queue or integration list, the script object, a waiting coroutine).
//
//   op->SetCoroutineCallback(&Resume, owner, coroutine, &ReleaseCoroutine);
//   ...                                       // main thread, once the operation is complete:
//   op->InvokeCompletion();                   // resumes the coroutine, tells the script object
//   op->Release();
#include <atomic>
#include <cstdint>
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/SharedObject.h"

class Object;

class AsyncOperation : public ThreadSharedObject<AsyncOperation>
{
public:
    typedef void (*CoroutineCallback)(Object* owner, void* userData);
    typedef void (*ReleaseCallback)(void* userData);

    explicit AsyncOperation(MemLabelId label);
    // Releases the script object's handle when one is held.
    ~AsyncOperation() override;

    void Retain() const { AddRef(); }

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const;
    virtual void SetPriority(int priority);
    virtual bool GetAllowSceneActivation() const;
    virtual void SetAllowSceneActivation(bool allow);
    // Main thread: resumes the waiting coroutine (when its owner still exists), runs the release
    // callback, then tells the script object ("InvokeCompletionEvent") and lets it go.
    virtual void InvokeCompletion();

    // Stores the callbacks of a coroutine waiting on this operation; the owner is kept as its
    // instance ID (0 for null).
    void SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData,
                              ReleaseCallback releaseCallback);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Drops the waiting coroutine without resuming it: only its release callback runs.
    void ClearCoroutineCallback();

    void SetOwner(Object* owner);
    int32_t GetOwnerInstanceID() const { return m_OwnerInstanceID; }

    // Takes a strong handle on the script-side "AsyncOperation" that wraps this operation.
    void SetScriptObject(ScriptingObjectPtr object);
    void ReleaseScriptObject();
    bool HasScriptObject() const { return m_ScriptObject.HasTarget(); }

    // A script object took one reference on the operation (its creator's): recorded, so that
    // only a reference really held is ever released, once.
    static void HoldForScripts(AsyncOperation* operation);
    // What the script object's release does: lets its handle go and drops the reference it
    // held. An operation no script object holds (null, released already, or released by
    // ReleaseScriptHeldOperations) is ignored. Called off the main thread (by the collector's
    // finaliser), the operation is only queued: destroying it touches main-thread state (its
    // scene, the preload manager's lists), so the main thread finishes the release in
    // ProcessPendingScriptReleases.
    static void ReleaseFromScripts(AsyncOperation* operation);
    // Main thread: finishes every release queued by other threads; the number finished.
    static int ProcessPendingScriptReleases();
    // Main thread, once scripts no longer run: the collector does not finalise the objects still
    // alive when the process ends, so the references they hold are released here, with the
    // queued ones. The number released.
    static int ReleaseScriptHeldOperations();

private:
    CoroutineCallback m_CoroutineCallback = nullptr;
    ReleaseCallback m_ReleaseCallback = nullptr;
    void* m_UserData = nullptr;
    int32_t m_OwnerInstanceID = 0;
    ScriptingGCHandle m_ScriptObject;
    // The next operation of the queue of releases waiting for the main thread.
    AsyncOperation* m_NextPendingRelease = nullptr;
};
