#pragma once
// The queue of GUI input events of the current frame: the input code queues them as input
// arrives and the player loop empties the queue at the end of the frame.
//
//   GetGUIEventManager().QueueEvent(event);
//
// Main thread only.
#include <cstddef>
#include <deque>
#include "Runtime/Input/GUIInputEvent.h"

class GUIEventManager
{
public:
    // Appends a copy, except events of the types the GUI never handles here (9, 10, 11, 15, 16,
    // 20 and 21).
    void QueueEvent(const GUIInputEvent& event);
    size_t GetEventCount() const { return m_Events.size(); }
    const GUIInputEvent& GetEvent(size_t index) const { return m_Events[index]; }
    void Clear();

private:
    std::deque<GUIInputEvent> m_Events;
};

GUIEventManager& GetGUIEventManager();
