/*
 * Keeps one heap-allocated record per texture ID in a map shared by the process. Lookups hand out
 * the stored pointer itself, so callers change the record in place and must not hold it past
 * Remove. Creation builds up in steps: the lookup comes first, then a default record, then a GL
 * name if the record lacks one.
 */
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

namespace TextureIdMapGLES
{
TextureRecordGLES* Get(TextureID id)
{
    return static_cast<TextureRecordGLES*>(GetTextureIdMap().GetResource(id));
}

TextureRecordGLES* GetOrCreate(TextureID id)
{
    if (id > GfxResourceIDMap::kMaxID)
    {
        GetTextureIdMap().SetResource(id, nullptr); // reports the ID
        return nullptr;
    }
    TextureRecordGLES* record = Get(id);
    if (record == nullptr)
    {
        record = TEVRA_NEW(TextureRecordGLES, kMemGfxDevice)();
        GetTextureIdMap().SetResource(id, record);
    }
    return record;
}

TextureRecordGLES* GetOrCreateTexture(ApiGLES& api, GLenum target, TextureID id)
{
    TextureRecordGLES* record = GetOrCreate(id);
    // Both 0 and all ones count as having no name. A record that already has one keeps its old
    // target, whatever target is passed.
    if (record != nullptr && (record->texture == 0 || record->texture == static_cast<GLuint>(-1)))
    {
        record->texture = api.GenTexture();
        record->target = target;
    }
    return record;
}

void CopyEntry(TextureID source, TextureID destination)
{
    const TextureRecordGLES* from = Get(source);
    TextureRecordGLES* to = GetOrCreate(destination);
    if (from != nullptr && to != nullptr)
        *to = *from;
}

void Remove(TextureID id)
{
    TextureRecordGLES* record = Get(id);
    if (record == nullptr)
        return;
    // The entry is cleared before the record is freed, so the map never points at freed memory.
    GetTextureIdMap().SetResource(id, nullptr);
    TEVRA_DELETE(record, kMemGfxDevice);
}

GLenum GetTargetOfDimension(int dimension)
{
    switch (dimension)
    {
    case 2: return GL_TEXTURE_2D;
    case 3: return GL_TEXTURE_3D;
    case 4: return GL_TEXTURE_CUBE_MAP;
    case 5: return GL_TEXTURE_2D_ARRAY;
    case 6: return GL_TEXTURE_CUBE_MAP_ARRAY;
    case 7: return GL_TEXTURE_BUFFER;
    default: return 0;
    }
}
} // namespace TextureIdMapGLES
