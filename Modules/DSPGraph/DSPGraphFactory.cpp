/*
 * Keeps the process's graphs in a table of slots and hands out versioned handles that carry a slot
 * index. Every lookup goes from handle to index to slot, so a stale handle ends in null instead of
 * another graph. Destroying a graph leaves a null slot that a later creation fills again, so the
 * table never shrinks. Nothing here takes a lock on the table.
 */
#include "Modules/DSPGraph/DSPGraphFactory.h"
#include "Modules/DSPGraph/DSPGraph.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<DSPGraphFactory> s_DSPGraphFactory(kMemAudio, alignof(DSPGraphFactory), "Audio", "DSPGraphFactory");
}

DSPGraphFactory::DSPGraphFactory() = default;

DSPGraphFactory::~DSPGraphFactory()
{
    if (GetGraphCount() > 0)
        TEVRA_LOG_ERROR(
            "One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown");
    for (DSPGraph* graph : m_Graphs)
        if (graph != nullptr)
            TEVRA_DELETE(graph, kMemAudio);
}

DSPHandle DSPGraphFactory::CreateGraph()
{
    // The table's size doubles as "no free slot yet", which also ends the search at the first hit.
    // With slots graph, null, graph the new one goes to 1; with three graphs index stays 3 and a
    // slot is appended.
    size_t index = m_Graphs.size();
    for (size_t i = 0; i < m_Graphs.size() && index == m_Graphs.size(); ++i)
        if (m_Graphs[i] == nullptr)
            index = i;
    if (index == m_Graphs.size())
        m_Graphs.push_back(nullptr);
    m_Graphs[index] = TEVRA_NEW(DSPGraph, kMemAudio)();
    return m_Handles.Allocate(static_cast<int32_t>(index));
}

DSPGraph* DSPGraphFactory::GetGraph(const DSPHandle& graph) const
{
    const int32_t index = m_Handles.IndexOf(graph);
    return index >= 0 && static_cast<size_t>(index) < m_Graphs.size() ? m_Graphs[index] : nullptr;
}

bool DSPGraphFactory::DestroyGraph(const DSPHandle& handle)
{
    DSPGraph* graph = GetGraph(handle);
    FAIL_IF_V(graph == nullptr, false, "Invalid DSPGraph handle when trying to destroy it");
    // The index must be read before Free, since a freed handle yields -1. Slot and handle are both
    // cleared before the delete, so a lookup made while the graph is being destroyed finds null.
    m_Graphs[m_Handles.IndexOf(handle)] = nullptr;
    m_Handles.Free(handle);
    TEVRA_DELETE(graph, kMemAudio);
    return true;
}

size_t DSPGraphFactory::GetGraphCount() const
{
    size_t count = 0;
    for (const DSPGraph* graph : m_Graphs)
        count += graph != nullptr ? 1 : 0;
    return count;
}

void DSPGraphFactory::HandleAllEvents()
{
    // By index: an event's script callback may make or destroy graphs.
    for (size_t i = 0; i < m_Graphs.size(); ++i)
        if (m_Graphs[i] != nullptr)
            m_Graphs[i]->HandleEvents();
}

DSPGraphFactory& DSPGraphFactory::Get()
{
    return *s_DSPGraphFactory.Get();
}

DSPGraphFactory* DSPGraphFactory::GetIfCreated()
{
    return s_DSPGraphFactory.GetIfCreated();
}
