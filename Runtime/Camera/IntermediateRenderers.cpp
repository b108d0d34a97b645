/*
 * Keeps one frame's requests as two parallel arrays, scene entries and world bounds, where an
 * index means the same request in both. Add appends to both, Clear releases and cuts both, and
 * GetSceneData exposes them to culling.
 */
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Logging/LogAssert.h"

IntermediateRenderers::IntermediateRenderers()
    : m_Entries(kMemDynamicArray), m_Bounds(kMemDynamicArray), m_LockCount(0)
{
}

IntermediateRenderers::~IntermediateRenderers()
{
    // A leftover lock would make Clear refuse and leak the requests.
    m_LockCount = 0;
    Clear(0);
}

bool IntermediateRenderers::Add(IntermediateRenderer* renderer)
{
    if (renderer == nullptr)
        return false;
    RendererSceneEntry entry{};
    entry.renderer = renderer;
    // Layer, occludee, shadow mode and bounds are copied now; later changes to the request do not
    // reach its entry.
    entry.layer = renderer->GetLayer();
    entry.staticSlot = -1;
    entry.occludee = renderer->GetDynamicOccludee();
    entry.packed = uint32_t(renderer->GetCastShadows()) << kSceneCastShadowsShift;
    m_Entries.push_back(entry);
    m_Bounds.push_back(renderer->GetWorldAABB());
    return true;
}

void IntermediateRenderers::Clear(size_t fromIndex)
{
    if (fromIndex >= m_Entries.size())
        return;
    FAIL_IF(IsLocked(), "Intermediate renderers cannot be cleared while culling reads the list");
    for (size_t i = fromIndex; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].renderer != nullptr)
            static_cast<IntermediateRenderer*>(m_Entries[i].renderer)->Release();
    }
    m_Entries.resize_uninitialized(fromIndex);
    m_Bounds.resize_uninitialized(fromIndex);
}

IntermediateRenderer* IntermediateRenderers::GetRenderer(size_t index) const
{
    return index < m_Entries.size() ? static_cast<IntermediateRenderer*>(m_Entries[index].renderer) : nullptr;
}

RenderNodeListSceneData IntermediateRenderers::GetSceneData() const
{
    // Raw pointers into the arrays: fetch them again after an Add, which may reallocate.
    return RenderNodeListSceneData{m_Bounds.data(), m_Entries.data(), int32_t(m_Entries.size())};
}
