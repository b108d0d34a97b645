#pragma once
// Test support: reads a camera stack temporary back while the camera renders (apart from the
// OpenGL ES device's own headers, whose texture names clash with the engine's).
#include <vector>

// The current camera stack's built-in temporary of the type, read back as RGBA floats (row 0 the
// bottom row) into out; out is left empty when there is no such temporary or nothing was read.
void ReadTemporaryBuiltinGLES(int type, int width, int height, std::vector<float>& out);
