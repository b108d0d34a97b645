#pragma once
// The scripting runtime's profiler hook: its state is made once when the runtime starts, and
// collection events of the runtime begin (event 6) and end (event 9) the marker "GC.Collect".
// This runtime reports no collection events, so only direct calls reach the handler.
#include <cstdint>

class ProfilerMarker;

inline constexpr int32_t kScriptingCollectionBegin = 6;
inline constexpr int32_t kScriptingCollectionEnd = 9;

void StartScriptingProfiler();
void CleanupScriptingProfiler();
bool IsScriptingProfilerStarted();
// Begins or ends the collection marker; other events are ignored.
void ScriptingProfilerCollectionEvent(int32_t event);
const ProfilerMarker& GetCollectionProfilerMarker();
