#pragma once
// The shader subsystem's process-wide state: a start-up callback (before the property names'
// default order) makes the label cell, the global keyword map with the built-in keywords and the
// shader tag table; the cleanup destroys them in reverse order.
#include "Runtime/Allocator/MemoryLabels.h"

// The label shader data is allocated with ("Shader"); kMemShader outside the subsystem's lifetime.
MemLabelId GetShaderAllocationLabel();

// Run by the static start-up walk; tests that need a fresh subsystem may call them in pairs.
void InitializeShaderSubsystem();
void CleanupShaderSubsystem();
