#pragma once
// The variant warm-up's view of built runtime shaders: their passes sub-shader by sub-shader, the
// passes' instancing flags and the parameters of their stage programs. Installed with the shader
// class; applying a pass answers -1 (nothing drawn) until passes can be applied.
void InstallRuntimeShaderWarmupSource();
// Uninstalls it when it is the installed source.
void UninstallRuntimeShaderWarmupSource();
