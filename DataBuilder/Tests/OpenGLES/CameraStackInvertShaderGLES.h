#pragma once
// Test support: the inverting pass the camera tests' image filter blits with, as content source
// and as the shader a build makes of its compiled text.
#include <string>

class Shader;

// Content source of "Test/Invert": one pass, "INVERT", that writes one minus the source colour.
extern const char* const kCameraStackInvertShaderSourceGLES;

// The inverting pass as a build makes it, drawn over the whole target.
Shader* MakeCameraStackInvertShaderGLES(const std::string& passText);
