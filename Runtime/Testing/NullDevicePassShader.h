#pragma once
// Test support: a runtime shader the null device can apply: one sub-shader of passCount plain
// passes, each with a vertex and a fragment program of one variant of the null device's program
// type (4), code of one marker byte, the vertex variant reading position, colour and first uv.
//
//   shader->SetRuntimeShader(MakeNullDevicePassRuntimeShader("Hidden/BlitCopy", 1, 'B'));
#include <cstdint>

class ShaderImpl;

ShaderImpl* MakeNullDevicePassRuntimeShader(const char* name, int passCount, uint8_t codeMarker);
