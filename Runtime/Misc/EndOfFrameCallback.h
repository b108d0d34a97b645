#pragma once
// Work that must run on the main thread at the end of a frame, queued from any thread.
//
// Two lock-free queues alternate: a producer picks one by the current index when it enqueues,
// the main thread drains the current one and then flips the index, so nothing queued is lost.
// The main users hand replaced cache tables to a delayed deleter, so that readers on other
// threads are done with a table before it is freed.
#include "Runtime/Allocator/MemoryMacros.h"

class EndOfFrameCallback
{
public:
    // Does the work, then destroys the object.
    virtual void Execute() = 0;

protected:
    virtual ~EndOfFrameCallback() = default;
};

// Frees a replaced table at the end of a frame, then itself.
template <typename Table>
class DelayedDeletor final : public EndOfFrameCallback
{
public:
    DelayedDeletor(Table* table, MemLabelId label) : m_Table(table), m_Label(label) {}

    void Execute() override
    {
        TEVRA_DELETE(m_Table, m_Label);
        MemLabelId label = m_Label;
        TEVRA_DELETE(this, label);
    }

private:
    Table* m_Table;
    MemLabelId m_Label;
};

namespace EndOfFrameCallbacks
{
// Any thread. Runs at the first trigger after this call, or at the second one when nextFrame is
// set; a callback queued during a drain runs in that same drain, or at the next trigger with
// nextFrame.
void Enqueue(EndOfFrameCallback* callback, bool nextFrame = false);
// Main thread, at the end of the frame: runs every callback of the current queue, then flips.
void Trigger();
} // namespace EndOfFrameCallbacks
