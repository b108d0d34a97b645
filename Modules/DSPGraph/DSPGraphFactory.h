#pragma once
// The process's DSP graphs, named by versioned handles: made and destroyed on the main thread.
// The factory is created on first use; destroying it with graphs left destroys them and says so.
//
//   DSPHandle handle = DSPGraphFactory::Get().CreateGraph();
//   DSPGraph* graph = DSPGraphFactory::Get().GetGraph(handle);   // null once destroyed
//   DSPGraphFactory::Get().DestroyGraph(handle);
#include "Modules/DSPGraph/DSPHandle.h"
#include "Runtime/Containers/DynamicArray.h"

class DSPGraph;

class DSPGraphFactory
{
public:
    DSPGraphFactory();
    // Graphs left: "One or more DSPGraph's still exists on shutdown, destroy all graphs before
    // program shutdown", then each is destroyed.
    ~DSPGraphFactory();
    DSPGraphFactory(const DSPGraphFactory&) = delete;
    DSPGraphFactory& operator=(const DSPGraphFactory&) = delete;

    DSPHandle CreateGraph();
    // Null for a stale handle.
    DSPGraph* GetGraph(const DSPHandle& graph) const;
    bool DestroyGraph(const DSPHandle& graph);
    size_t GetGraphCount() const;
    // Every graph handles the events its mixing side sent.
    void HandleAllEvents();

    // The process's factory, created on first use.
    static DSPGraphFactory& Get();
    // The process's factory when something made it, else null.
    static DSPGraphFactory* GetIfCreated();

private:
    DSPHandleAllocator m_Handles;
    dynamic_array<DSPGraph*> m_Graphs{kMemAudio}; // by handle index; null where freed
};
