#pragma once
// The animation module's mark on every script class cache built while it runs: whether the
// class is a state-machine behaviour (derives from the script class StateMachineBehaviour) and
// whether it is shared between animators (carries SharedBetweenAnimatorsAttribute). Behaviours
// read the two flags when they awake. The module listens from its initialisation to its cleanup.
struct ScriptAssetCache;

void MarkStateMachineScriptCache(ScriptAssetCache* cache);
void StartMarkingStateMachineScriptCaches();
void StopMarkingStateMachineScriptCaches();
