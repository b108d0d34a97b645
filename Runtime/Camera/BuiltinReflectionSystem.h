#pragma once
// The engine's own runtime reflection system: each update refreshes the reflection probes that
// render in real time and answers whether any probe changed. This build has no reflection
// probes, so an update finds nothing to refresh.
//
//   bool changed = GetBuiltinReflectionSystem().Update();

class BuiltinReflectionSystem
{
public:
    // One update inside the profiler sample "BuiltinReflectionSystem.Update"; false: no probe
    // changed (always, while there are no probes).
    bool Update();
};

// The one system of the process.
BuiltinReflectionSystem& GetBuiltinReflectionSystem();
