#pragma once
// The global maximum shader level of detail: shaders use their first subshader whose level is at
// most this. The engine's graphics start-up sets the default, the largest int, unless a value was
// set since the last graphics clean-up (scripts may set it before graphics start). Main thread.
//
//   SetGlobalMaximumShaderLOD(300);
//   const int lod = GetGlobalMaximumShaderLOD();

constexpr int kDefaultGlobalMaximumShaderLOD = 2147483647;

int GetGlobalMaximumShaderLOD();
// Stores the value and remembers that it was set.
void SetGlobalMaximumShaderLOD(int lod);
// The graphics start-up's step: the default, unless a value was set since the last clean-up.
void ApplyDefaultGlobalMaximumShaderLOD();
// The graphics clean-up's step: the next start-up sets the default again.
void ForgetGlobalMaximumShaderLODWasSet();
