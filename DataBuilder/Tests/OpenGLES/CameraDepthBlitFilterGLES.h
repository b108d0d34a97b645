#pragma once
// Test support: an image filter callback that draws its camera's depth texture (the camera is the
// filter's behaviour) into the filter's destination with the material given, so that a picture
// test reads the depth texture back; kept apart from the OpenGL ES back end's headers (their
// names clash with the render texture's).
class Behaviour;
class Material;
class RenderTexture;

void SetCameraDepthBlitMaterialGLES(Material* material);
// How many times the filter found a depth texture to draw.
int GetCameraDepthBlitRunsGLES();
void CameraDepthBlitFilterGLES(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);
