#pragma once
// A sprite atlas as the sprites and the atlas manager need it: a tag that sprites name, and the
// region it holds for each packed sprite, keyed by the sprite's render-data key.
//
//   atlas->SetTag("ui");
//   atlas->AddRenderData(sprite->GetRenderDataKey(), region);
//   GetSpriteAtlasManager().Register(atlas->GetInstanceID());
#include <utility>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"

class SpriteAtlas : public NamedObject
{
    DECLARE_OBJECT_CLASS(SpriteAtlas, NamedObject)

    SpriteAtlas(MemLabelId label, ObjectCreationMode mode);
    ~SpriteAtlas() override;

    const core::string& GetTag() const { return m_Tag; }
    void SetTag(const char* tag) { m_Tag = tag; }
    // Adds or replaces the region of a key.
    void AddRenderData(const SpriteRenderDataKey& key, const SpriteAtlasRenderData& data);
    // The region held for the sprite's key; null when the atlas does not pack it.
    const SpriteAtlasRenderData* GetRenderData(const Sprite& sprite) const;

private:
    core::string m_Tag;
    dynamic_array<std::pair<SpriteRenderDataKey, SpriteAtlasRenderData>> m_RenderData;
};
