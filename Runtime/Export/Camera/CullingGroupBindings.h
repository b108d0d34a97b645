#pragma once
// What the script culling group asks of the engine: the report of a group that reached its
// script finaliser without having been disposed.
namespace osk
{
struct Object;
}
class CullingGroup;

namespace CullingGroupScripting
{
// Logs "Culling group was not disposed. ..." and destroys the group (on the main thread: a call
// from the finaliser thread queues the destruction). Null is ignored.
void FinalizerFailure(CullingGroup* group);
} // namespace CullingGroupScripting

// A receiver without a native group raises ArgumentNullException for "_tevra_self".
void CullingGroup_FinalizerFailure(osk::Object* self);
