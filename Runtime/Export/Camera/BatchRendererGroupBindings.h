#pragma once
// Internal-call bodies of TevraEngine.Rendering.BatchRendererGroup: the engine group that a
// script group makes, which holds the script object through a strong handle so that culling can
// call its delegate, and its destruction by Dispose.
namespace osk
{
struct Object;
}

// A new engine group whose culling goes through the script object's "InvokeOnPerformCulling";
// its address. A null group raises ArgumentNullException, a call off the main thread
// InvalidOperationException (the groups' slot list belongs to the main thread).
void* BatchRendererGroup_Create(osk::Object* group);
// Destroys the group behind the address (on the main thread: a call from another thread waits
// for it), which releases the script object; null is ignored. Inside a group's culling callback
// it raises InvalidOperationException and the group stays.
void BatchRendererGroup_Destroy(void* group);
