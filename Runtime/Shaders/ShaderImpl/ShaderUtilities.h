#pragma once
// The shader subsystem's process-wide state: a start-up callback (before the property names'
// default order) makes the label cell, the global keyword map with the built-in keywords and the
// shader tag table; the cleanup destroys them in reverse order.
#include "Runtime/Allocator/MemoryLabels.h"

struct BuiltinShaderValues;
class Matrix4x4f;

// The label shader data is allocated with ("Shader"); kMemShader outside the subsystem's lifetime.
MemLabelId GetShaderAllocationLabel();

// Run by the static start-up walk; tests that need a fresh subsystem may call them in pairs.
void InitializeShaderSubsystem();
void CleanupShaderSubsystem();

// Writes the built-in time vectors of the installed device ("_Time", "_LastTime", "_SinTime",
// "_CosTime", "_PiTime", "tevra_DeltaTime") for time t in seconds, the time manager's current time
// when t is negative, with its delta and smoothed delta time; marks the values changed. Main
// thread, once per frame before rendering.
void SetBuiltinTimeParameters(double t);
// The same into given values, with the frame's times given (what the above hands on).
void WriteBuiltinTimeParameters(BuiltinShaderValues& values, float t, float dt, float smoothDt);
// One built-in vector or matrix property by name (or a vector by slot); nothing for a name that
// is not built in or a slot outside the table. The caller marks the values changed.
void WriteBuiltinVector(BuiltinShaderValues& values, const char* name, float x, float y, float z, float w);
void WriteBuiltinVectorAt(BuiltinShaderValues& values, int slot, float x, float y, float z, float w);
void WriteBuiltinMatrix(BuiltinShaderValues& values, const char* name, const Matrix4x4f& value);
