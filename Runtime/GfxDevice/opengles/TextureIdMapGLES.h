#pragma once
// The OpenGL ES device's record of each texture ID: its GL name, target, stored format and size.
// Records live in the process's texture ID map (GetTextureIdMap) from the first upload,
// registration or surface creation of the ID until the texture is deleted or unregistered.
//
//   TextureRecordGLES* record = TextureIdMapGLES::GetOrCreateTexture(api, GL_TEXTURE_2D, id);
//   api.BindTexture(0, record->texture, record->target);
#include <cstdint>
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;
typedef uint32_t TextureID;

struct TextureRecordGLES
{
    GLuint texture = 0;
    // When a program last wrote the texture as an image (the device's barrier clock).
    uint64_t imageWriteTime = 0;
    GLenum target = GL_TEXTURE_2D;
    int32_t format = 8;
    int32_t width = 1;
    int32_t height = 1;
    // Slices of 3D and array textures, 6 for cubes.
    int32_t depth = 1;
    int32_t mipCount = 1;
    // The internal format that binds the texture as an image (render surfaces, buffer textures).
    GLenum imageFormat = 0;
    // A linear view made for image access to an sRGB texture.
    GLuint linearView = 0;
    // Written by a copy since it was last bound as a target: a pending "don't care" load on its
    // surface (a fresh surface has one) must then keep the copied contents.
    bool copiedInto = false;
};

namespace TextureIdMapGLES
{
// The record of an ID; null for none or an ID out of range (reported).
TextureRecordGLES* Get(TextureID id);
// The record, a new empty one stored when there is none; null out of range.
TextureRecordGLES* GetOrCreate(TextureID id);
// The record with a GL name (generated with target when it had none).
TextureRecordGLES* GetOrCreateTexture(ApiGLES& api, GLenum target, TextureID id);
// The destination gets its own copy of the source's record (an alias of the same GL texture).
void CopyEntry(TextureID source, TextureID destination);
// Clears the entry and frees the record; the GL texture is left alone.
void Remove(TextureID id);
// The GL target of a texture dimension (2 to 7); 0 for others.
GLenum GetTargetOfDimension(int dimension);
} // namespace TextureIdMapGLES
