/*
 * Adapts the collection's ScriptLivenessInterface to the liveness walk of the scripting API.
 * Create allocates a walk record and begins the runtime walk, the two root functions feed it, and
 * FinishAndFree ends it and deletes the record. Reachable objects come back in batches through
 * ForwardBatch, which recovers the record from the user data and calls the collection's callback.
 */
#include "Runtime/ScriptingBackend/Oskrel/ScriptLiveness_Oskrel.h"
#include <climits>
#include "Platform/ScriptRuntime/Liveness.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// One walk: the runtime's state and where its batches go.
struct LivenessWalk
{
    osk::LivenessState* state;
    ScriptLivenessInterface::LiveObjectsCallback callback;
    void* userData;
};

void ForwardBatch(ScriptingObjectPtr* objects, int32_t count, void* data)
{
    const LivenessWalk* walk = static_cast<const LivenessWalk*>(data);
    walk->callback(walk->userData, objects, static_cast<size_t>(count));
}

void* Create(size_t capacity, ScriptLivenessInterface::LiveObjectsCallback callback, void* userData)
{
    // The record is on the heap because its address is the runtime's user data until
    // FinishAndFree. Both members are filled before LivenessBegin receives that address.
    LivenessWalk* walk = TEVRA_NEW(LivenessWalk, kMemScripting)();
    walk->callback = callback;
    walk->userData = userData;
    // Only objects that stand for engine objects name something the collection can keep; without
    // their class nothing is reported (a walk over every object would read engine pointers out of
    // objects that have none).
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    // The runtime takes a signed 32-bit batch size, so the capacity is clamped to 1 through
    // INT_MAX: 0 becomes 1, 500 stays 500 and 5,000,000,000 becomes 2,147,483,647.
    const int32_t batch = capacity == 0 ? 1 : capacity > INT_MAX ? INT_MAX : static_cast<int32_t>(capacity);
    walk->state = engineObject != nullptr
                      ? Scripting::LivenessBegin(engineObject, batch, &ForwardBatch, walk, nullptr, nullptr)
                      : nullptr;
    return walk;
}

void StartFromRoots(void* walk)
{
    Scripting::LivenessFromStatics(static_cast<LivenessWalk*>(walk)->state);
}

void RegisterObject(void* walk, ScriptingObjectPtr object)
{
    Scripting::LivenessFromRoot(object, static_cast<LivenessWalk*>(walk)->state);
}

void FinishAndFree(void* data)
{
    LivenessWalk* walk = static_cast<LivenessWalk*>(data);
    // The walk ends before the record is deleted, since ForwardBatch reads the record for as long
    // as batches can arrive.
    Scripting::LivenessEnd(walk->state);
    TEVRA_DELETE(walk, kMemScripting);
}

int32_t InstanceIDFromWrapper(ScriptingObjectPtr object)
{
    return Scripting::GetInstanceIDFromScriptingWrapper(object);
}

const ScriptLivenessInterface kScriptLiveness = {&Create, &StartFromRoots, &RegisterObject, &FinishAndFree,
                                                 &InstanceIDFromWrapper};
} // namespace

void InstallScriptLiveness()
{
    SetScriptLivenessInterface(&kScriptLiveness);
}

void RemoveScriptLiveness()
{
    SetScriptLivenessInterface(nullptr);
}
