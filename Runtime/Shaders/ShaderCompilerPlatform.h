#pragma once
// The shader compiler platform whose compiled programs a graphics device runs: shaders store one
// program blob per platform, and the graphics settings one set of extra defines per platform.
//
//   const int platform = GetShaderCompilerPlatform(GetGfxDevice().GetRenderer());

// Platform of renderers that have no platform of their own (the null device among them).
constexpr int kShaderCompilerPlatformNone = 21;

// The platform number for a renderer ID: Direct3D 11 and 12 (2, 18) 4, OpenGL ES 2 (8) 5,
// OpenGL ES 3 (11) 9, PS4 (13) 11, Xbox One (14) 12, Metal (16) 14, OpenGL Core (17) 15,
// Vulkan (21) 18, Nintendo Switch (22) 19, Xbox One D3D12 (23) 20; any other renderer
// kShaderCompilerPlatformNone.
int GetShaderCompilerPlatform(int renderer);
