#pragma once
// Handles of playables, graphs and outputs: a pointer to a pooled handle record and a version.
// A handle is valid while the record's version equals the handle's with bit 0 cleared (bit 0 is
// ignored by every validity test); releasing a record adds 2 to its version, so every handle
// given out before becomes invalid at once. Records are pooled by the director manager and never
// freed while it lives, so a stale handle still points at readable memory.
//
//   HPlayable handle = playable.GetHandle();
//   if (Playable* p = handle.Resolve()) ...
#include <cstdint>
#include "Runtime/Threads/AtomicNode.h"

struct DirectorHandleRecord
{
    AtomicNode node; // link in the manager's pool
    int32_t version;
    void* target;
};

template <class T>
struct DirectorHandle
{
    DirectorHandleRecord* m_Handle;
    uint32_t m_Version;

    static DirectorHandle Null() { return DirectorHandle{nullptr, 0}; }
    bool IsNull() const { return m_Handle == nullptr; }
    bool IsValid() const
    {
        return m_Handle != nullptr && m_Handle->version == static_cast<int32_t>(m_Version & ~1u);
    }
    // The target while the handle is valid, else null.
    T* Resolve() const { return IsValid() ? static_cast<T*>(m_Handle->target) : nullptr; }
    bool operator==(const DirectorHandle& other) const
    {
        return m_Handle == other.m_Handle && m_Version == other.m_Version;
    }
    bool operator!=(const DirectorHandle& other) const { return !(*this == other); }
};

class Playable;
class PlayableGraph;
class PlayableOutput;

// The script values TevraEngine.Playables.PlayableHandle / PlayableOutputHandle and the graph's
// handle have this layout: the record's address, then the version.
typedef DirectorHandle<Playable> HPlayable;
typedef DirectorHandle<PlayableGraph> HPlayableGraph;
typedef DirectorHandle<PlayableOutput> HPlayableOutput;
static_assert(sizeof(HPlayable) == 16, "a handle is a pointer and a version");
