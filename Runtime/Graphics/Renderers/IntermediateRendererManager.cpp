/*
 * Keeps one heap-allocated list of intermediate renderers per camera instance ID and owns them
 * all. GetOrCreate allocates a list on first use, clearing empties lists but leaves them in the
 * map, and just Remove and the destructor free them. The single manager is reached through the
 * accessor at the end.
 */
#include "Runtime/Graphics/Renderers/IntermediateRendererManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<IntermediateRendererManager> s_IntermediateRendererManager(kMemRenderer, 16, "", "");
} // namespace

IntermediateRendererManager::IntermediateRendererManager(MemLabelId label) : m_Label(label), m_Lists(label)
{
}

IntermediateRendererManager::~IntermediateRendererManager()
{
    for (auto& entry : m_Lists)
        TEVRA_DELETE(entry.second, m_Label);
    m_Lists.clear();
}

IntermediateRenderers& IntermediateRendererManager::GetOrCreate(int32_t cameraID)
{
    // A reference to the map slot: a new camera's slot reads as null, and the assignment below
    // stores the new list straight into the map.
    IntermediateRenderers*& list = m_Lists[cameraID];
    if (list == nullptr)
        list = TEVRA_NEW(IntermediateRenderers, m_Label)();
    return *list;
}

IntermediateRenderers* IntermediateRendererManager::Find(int32_t cameraID) const
{
    auto it = m_Lists.find(cameraID);
    return it != m_Lists.end() ? it->second : nullptr;
}

void IntermediateRendererManager::Clear(int32_t cameraID, size_t fromIndex)
{
    if (IntermediateRenderers* list = Find(cameraID))
        list->Clear(fromIndex);
}

void IntermediateRendererManager::ClearAll()
{
    for (auto& entry : m_Lists)
        entry.second->Clear(0);
}

void IntermediateRendererManager::Remove(int32_t cameraID)
{
    auto it = m_Lists.find(cameraID);
    if (it == m_Lists.end())
        return;
    IntermediateRenderers* list = it->second;
    // The entry goes first, so the map never holds a pointer to a freed list.
    m_Lists.erase(it);
    TEVRA_DELETE(list, m_Label);
}

IntermediateRendererManager& GetIntermediateRendererManager()
{
    return *s_IntermediateRendererManager;
}

bool HasIntermediateRendererManager()
{
    return s_IntermediateRendererManager.IsCreated();
}
