#pragma once
// Test support: an image filter callback that draws one of its camera's textures (the camera is
// the filter's behaviour; kind 3 the depth texture, 4 the depth-normals texture) into the
// filter's destination with the material given, so that a picture test reads it back; kept apart from the OpenGL ES back end's headers (their
// names clash with the render texture's).
class Behaviour;
class Material;
class RenderTexture;

void SetCameraDepthBlitMaterialGLES(Material* material, int kind = 3);
// How many times the filter found its texture to draw.
int GetCameraDepthBlitRunsGLES();
void CameraDepthBlitFilterGLES(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);
