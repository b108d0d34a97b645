// The sprite table of the texture sheet's sprite mode: one rectangle, pivot offset and size per
// usable sprite of the list, rebuilt while the renderer prepares its frame.
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include <cstring>
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

namespace
{
// Turns an instance ID into an object of type T, or null when the ID is 0, nothing is found or the
// object has another type. The type test is what makes the static_cast valid.
template <class T>
T* ResolveSheetObject(int32_t id)
{
    if (id == 0)
        return nullptr;
    Object* object = PPtrToObject(id);
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}
} // namespace

TextureID UVModule::UpdateSpriteEntries()
{
    if (!enabled || mode != 1)
        return 0;
    // Geometry jobs of an earlier pass may still read the table: it is built aside and replaced
    // only when it changed, after those jobs have ended.
    dynamic_array<SpriteEntry> table(kMemTempAlloc);
    const TextureID id = BuildSpriteEntries(table);
    // The sizes are compared first so that memcmp cannot read past the shorter table. An unchanged
    // table skips the wait for the geometry jobs.
    if (table.size() != spriteEntries.size() ||
        std::memcmp(table.data(), spriteEntries.data(), table.size() * sizeof(SpriteEntry)) != 0)
    {
        ParticleGeometryJob::SyncAll();
        spriteEntries.resize_uninitialized(table.size());
        std::memcpy(spriteEntries.data(), table.data(), table.size() * sizeof(SpriteEntry));
    }
    return id;
}

TextureID UVModule::BuildSpriteEntries(dynamic_array<SpriteEntry>& out) const
{
    // Room for the largest case, one entry per listed sprite. The contents are uninitialized, so
    // only the first n entries may be read until the table is cut to size.
    out.resize_uninitialized(sprites.size());
    bool allSameTexture = true;
    Texture2D* firstTexture = nullptr;
    // Negative means no usable sprite has been met yet.
    float firstWidth = -1.0f;
    const SpriteRenderData* firstRenderData = nullptr;
    size_t n = 0;
    for (const SpriteData& data : sprites)
    {
        Sprite* sprite = ResolveSheetObject<Sprite>(data.sprite.GetInstanceID());
        if (sprite == nullptr)
            continue;
        const SpriteRenderData& render = sprite->GetRenderData();
        if (firstRenderData == nullptr)
            firstRenderData = &render;
        Texture2D* texture = ResolveSheetObject<Texture2D>(render.texture.GetInstanceID());
        if (texture == nullptr)
        {
            allSameTexture = false;
            continue;
        }
        // Brings the rectangle to the scale of the texture's data. With a multiplier of 0.5 and a
        // texture 256 wide, x 128 and width 64 become 64 and 32, so u runs from 0.25 to 0.375.
        const float m = render.downscaleMultiplier;
        const float x = render.textureRect.x * m, y = render.textureRect.y * m;
        const float w = render.textureRect.width * m, h = render.textureRect.height * m;
        allSameTexture = allSameTexture && (texture == firstTexture || n == 0);
        if (firstWidth < 0.0f)
        {
            firstTexture = texture;
            firstWidth = w;
        }
        const float W = float(texture->GetDataWidth()), H = float(texture->GetDataHeight());
        SpriteEntry& entry = out[n++];
        entry.uvRect = Vector4f(x / W, y / H, (x + w) / W, (y + h) / H);
        const Vector2f& pivot = sprite->GetPivot();
        // A centred pivot (0.5, 0.5) gives no offset; a pivot at (0, 0) gives (0.5, 0.5).
        entry.pivotOffset = Vector2f(0.5f - pivot.x, 0.5f - pivot.y);
        // Height is divided by the first width too, which preserves the proportions: after a first
        // sprite of 64 by 32, stored as (1, 0.5), one of 128 by 128 becomes (2, 2).
        entry.size = Vector2f(w / firstWidth, h / firstWidth);
    }
    if (n == 0)
    {
        out.resize_uninitialized(1);
        out[0] = SpriteEntry{Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f)};
        return 0;
    }
    out.resize_uninitialized(n);
    // Only one texture is returned for the whole table, so rectangles measured on another would
    // show the wrong area. Copying the first entry keeps the frame count at n.
    if (n >= 2 && !allSameTexture)
        for (size_t i = 1; i < n; ++i)
            out[i] = out[0];
    const Texture2D* texture =
        firstRenderData != nullptr ? ResolveSheetObject<Texture2D>(firstRenderData->texture.GetInstanceID()) : nullptr;
    return texture != nullptr ? texture->GetTextureID() : 0;
}
