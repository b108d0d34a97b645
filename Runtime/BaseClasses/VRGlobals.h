#pragma once
// The two globals of the VR code, created on first use with the label "VR" and destroyed at
// shutdown: the stack of free nodes that its lock-free lists recycle, and its record of one
// count and a set of instance IDs.
//
//   VRFreeNodeStack& nodes = GetVRFreeNodeStack();
//   nodes.Push(node);                          // a node allocated with nodes.GetLabel()
//   if (AtomicNode* reused = nodes.Pop()) ...
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/HashSet.h"
#include "Runtime/Threads/AtomicStack.h"

// Free nodes, safe from any thread. The nodes belong to the stack: its destruction pops every
// node and frees it with the stack's label.
class VRFreeNodeStack
{
public:
    explicit VRFreeNodeStack(MemLabelId label);
    ~VRFreeNodeStack();
    VRFreeNodeStack(const VRFreeNodeStack&) = delete;
    VRFreeNodeStack& operator=(const VRFreeNodeStack&) = delete;

    MemLabelId GetLabel() const { return m_Label; }
    void Push(AtomicNode* node) { m_Stack.Push(node); }
    AtomicNode* Pop() { return m_Stack.Pop(); }
    bool IsEmpty() const { return m_Stack.IsEmpty(); }

private:
    AtomicStack m_Stack;
    MemLabelId m_Label;
};

struct VRRecord
{
    explicit VRRecord(MemLabelId label) : m_Count(0), m_InstanceIDs(label) {}

    int32_t m_Count;
    core::hash_set<int32_t> m_InstanceIDs;
};

VRFreeNodeStack& GetVRFreeNodeStack();
VRRecord& GetVRRecord();
