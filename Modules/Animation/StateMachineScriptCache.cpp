/*
 * Hooks a marking function into the global callback for new script caches and removes it again at
 * the end. Caches made before the start or after the stop are not visited by it.
 */
#include "Modules/Animation/StateMachineScriptCache.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

void MarkStateMachineScriptCache(ScriptAssetCache* cache)
{
    if (cache == nullptr || cache->klass == nullptr)
        return;
    // Where the script assembly has no such classes (no animator is built), nothing is marked.
    const AnimationScriptingClasses& classes = GetAnimationScriptingClasses();
    // The null test comes first so that a missing class gives false and never reaches the query.
    cache->isStateMachineBehaviour =
        classes.stateMachineBehaviour != nullptr && Scripting::IsSubclassOf(cache->klass, classes.stateMachineBehaviour);
    cache->isSharedBetweenAnimators = classes.sharedBetweenAnimatorsAttribute != nullptr &&
                                      Scripting::ClassHasAttribute(cache->klass, classes.sharedBetweenAnimatorsAttribute);
}

void StartMarkingStateMachineScriptCaches()
{
    CallbackArray1<ScriptAssetCache*>& created = GlobalCallbacks::Get().scriptCacheCreated;
    // A second start must not register the function twice, or caches would be marked twice.
    if (!created.Contains(&MarkStateMachineScriptCache))
        created.Register(&MarkStateMachineScriptCache);
}

void StopMarkingStateMachineScriptCaches()
{
    GlobalCallbacks::Get().scriptCacheCreated.Unregister(&MarkStateMachineScriptCache);
}
