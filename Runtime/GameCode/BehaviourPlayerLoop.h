#pragma once
// The player-loop systems that drive behaviours and delayed calls: the Update, FixedUpdate and
// LateUpdate passes of the behaviour managers and the passes of the delayed-call manager
// (start-up frame, fixed step, dynamic frame rate). The fixed-step passes run only in frames
// that started with the world playing.
//
//   InstallBehaviourPlayerLoopSystems();   // once the engine is initialised, before the first frame
void InstallBehaviourPlayerLoopSystems();

// Called right after the behaviours' Update pass and right after their LateUpdate pass (null:
// nothing). The graphics device installs them to sync at its frame sync point.
void SetBehaviourUpdateHooks(void (*afterUpdate)(), void (*afterLateUpdate)());
