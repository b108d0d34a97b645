#pragma once
// Test support: an image filter callback that blits its source into its destination with the
// material given, kept apart from the OpenGL ES back end's headers (their names clash with the
// render texture's).
class Behaviour;
class Material;
class RenderTexture;

void SetCameraStackInvertMaterialGLES(Material* material);
int GetCameraStackInvertRunsGLES();
void CameraStackInvertFilterGLES(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);
