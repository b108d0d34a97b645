#pragma once
// The per-frame report of shader errors: problems found while shaders were prepared on any thread
// are logged once, on the main thread, by "PostLateUpdate/ShaderHandleErrors". This build compiles
// no shader, so no error is ever found; the shader subsystem takes its place with the same entry
// point.
//
//   HandleShaderErrors();   // once per frame

void HandleShaderErrors();
