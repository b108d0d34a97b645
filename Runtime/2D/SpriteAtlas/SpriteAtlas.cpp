/*
 * Keeps one region per sprite render-data key in a flat array, which both adding and looking up
 * scan from the front, and serializes the tag but not the regions.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions.h"

SpriteAtlas::SpriteAtlas(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Tag(label), m_RenderData(MemLabelId{kMemSpriteAtlasId})
{
}

SpriteAtlas::~SpriteAtlas() = default;

void SpriteAtlas::AddRenderData(const SpriteRenderDataKey& key, const SpriteAtlasRenderData& data)
{
    for (auto& entry : m_RenderData)
    {
        if (entry.first == key)
        {
            // Overwriting in place keeps keys unique, so the first match found by GetRenderData is
            // the only one.
            entry.second = data;
            return;
        }
    }
    m_RenderData.push_back(std::make_pair(key, data));
}

const SpriteAtlasRenderData* SpriteAtlas::GetRenderData(const Sprite& sprite) const
{
    const SpriteRenderDataKey key = sprite.GetRenderDataKey();
    for (const auto& entry : m_RenderData)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

template <class TransferFunction>
void SpriteAtlas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Align();
}

IMPLEMENT_OBJECT_CLASS(SpriteAtlas, 1201, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(SpriteAtlas)
